// Member diagrams, displacement functions, joined parts and stations.

#include "corvalith/analysis/member_stations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis_models.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "member_results.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;

// Checks member results at two levels: whole analyses of a beam and a truss against closed
// formulas, and the helper functions called directly on small hand-made inputs. The direct calls
// cover integrating deflections from curvature, shaping them from end displacements, joining the
// functions of parts, placing stations and collecting values by node. This helper reads a function
// at one position and takes the value unchecked, so its callers keep x between zero and the
// function's length.
double at(const fem::PiecewisePolynomial& p, double x) {
  return fem::polynomial_value_at(p, x).value();
}

TEST(MemberResults, SimplySupportedBeamUnderUniformLoad) {
  const double l = 5.0, q = -8000.0;
  core::Model model = continuous_beam({l});
  add_member_load(model, 1, 1, 1, core::UniformLoad{0.0, q});
  const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  ASSERT_TRUE(outcome.has_value());
  const CaseResult& r = outcome->results.at(1);
  const MemberDiagrams& d = r.member_diagrams.at(1);
  EXPECT_NEAR(at(d.n, 2.0), 0.0, 1e-9);
  // With q = -8000 and l = 5 the shear runs from 20000 at the start to -20000 at the end, and the
  // mid-span moment is 25000: a downward load gives a positive moment.
  EXPECT_NEAR(at(d.v, 0.0), -q * l / 2.0, 1e-6);
  EXPECT_NEAR(at(d.v, l / 2.0), 0.0, 1e-6);
  EXPECT_NEAR(at(d.v, l), q * l / 2.0, 1e-6);
  EXPECT_NEAR(at(d.m, l / 2.0), -q * l * l / 8.0, 1e-6);
  EXPECT_NEAR(at(d.m, 0.0), 0.0, 1e-6);
  const MemberResult& m = r.member_results.at(1);
  EXPECT_FALSE(m.axial_bar);
  EXPECT_EQ(m.start, (core::Point2{0.0, 0.0}));
  EXPECT_DOUBLE_EQ(m.length, l);
  // Mid-span deflection 5qL⁴/(384EI), returning to zero at the far support.
  EXPECT_NEAR(at(m.deflection, l / 2.0), 5.0 * q * l * l * l * l / (384.0 * kE * kInertia), 1e-12);
  EXPECT_NEAR(at(m.deflection, l), 0.0, 1e-12);
  const MemberEndForces& f = r.member_end_forces.at(1);
  // Compared exactly, since the start shear is the local end force itself with neither sign change
  // nor arithmetic.
  EXPECT_EQ(f.start.v, f.local[1]);
  EXPECT_NEAR(f.end.m, 0.0, 1e-6);
}

TEST(MemberResults, TrussBarHasAStraightDeflectionAndUniformStrain) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 4.0, 0.0);
  add_node(model, 3, 2.0, 2.0);
  add_member(model, 1, 1, 3, core::MemberKind::Truss2d);
  add_member(model, 2, 3, 2, core::MemberKind::Truss2d);
  add_member(model, 3, 1, 2, core::MemberKind::Truss2d);
  add_support(model, 1, true, true, false);
  add_support(model, 2, false, true, false);
  add_nodal_load(model, 1, 1, 3, 0.0, -10000.0);
  const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  ASSERT_TRUE(outcome.has_value()) << fmt_analysis_error(outcome.error());
  const CaseResult& r = outcome->results.at(1);
  const MemberResult& bar = r.member_results.at(1);
  EXPECT_TRUE(bar.axial_bar);
  // A truss bar does not bend, so its deflection is one straight piece: a constant and at most a
  // slope. A third coefficient would mean curvature had crept in.
  ASSERT_EQ(bar.deflection.pieces.size(), 1u);
  EXPECT_LE(bar.deflection.pieces[0].coefficients.size(), 2u);
  const double n = at(r.member_diagrams.at(1).n, 1.0);
  // The two inclined bars stand at 45° and share the load equally: 2·N·sin 45° = -10000 gives N of
  // about -7071, negative for compression.
  EXPECT_NEAR(n, -10000.0 / std::sqrt(2.0), 1e-6);
  // Only the difference between the ends is the bar's elongation N·L/(EA); the start value alone
  // is the movement of the joint.
  EXPECT_NEAR(at(bar.axial_displacement, bar.length) - at(bar.axial_displacement, 0.0), n * bar.length / (kE * kArea),
              1e-15);
  EXPECT_FALSE(r.displacements.at(3).rz.has_value()) << "a truss joint has no rotation";
}

TEST(MemberResults, ThermalStrainAndCurvatureEnterTheIntegration) {
  // Only the start values 0.001 and 0.002 are non-zero. The end values stay zero although the
  // results at x = 2 are not, which shows that the integration runs from the start and is not
  // pulled back to the far end.
  const std::array<double, 6> ends{0.001, 0.002, 0.0, 0.0, 0.0, 0.0};
  const fem::PiecewisePolynomial zero = fem::polynomial_single_piece({0.0}, 2.0);
  const fem::PiecewisePolynomial shear = fem::polynomial_single_piece({100.0}, 2.0);
  const DeflectionSection section{1e6, 1e4, 1e-5, 3e-4, 2e-3, false};
  const MemberDisplacements d = member_deflection_from_curvature(zero, shear, zero, section, ends, 2.0);
  // 0.001 + 0.0006 = 0.0016: with no axial force the thermal strain is the whole elongation.
  EXPECT_DOUBLE_EQ(at(d.u, 2.0), 0.001 + 3e-4 * 2.0);
  // w' = κ_T·x − r·V, so w(2) = v_s + κ_T·2 − r·V·2.
  EXPECT_NEAR(at(d.w, 2.0), 0.002 + 2e-3 * 2.0 - 1e-5 * 100.0 * 2.0, 1e-15);
}

TEST(MemberResults, HermiteShapeMatchesItsEndValues) {
  const std::array<double, 6> ends{0.1, 0.2, 0.3, 0.4, -0.5, 0.6};
  const double l = 3.0;
  const MemberDisplacements d = member_hermite_displacements(ends, false, l);
  EXPECT_DOUBLE_EQ(at(d.u, 0.0), 0.1);
  EXPECT_NEAR(at(d.u, l), 0.4, 1e-15);
  EXPECT_DOUBLE_EQ(at(d.w, 0.0), 0.2);
  EXPECT_NEAR(at(d.w, l), -0.5, 1e-14);
  // The end rotations are the slopes of w with the same sign, so the cubic meets two values and
  // two slopes.
  EXPECT_NEAR(at(fem::polynomial_derivative(d.w), 0.0), 0.3, 1e-14);
  EXPECT_NEAR(at(fem::polynomial_derivative(d.w), l), 0.6, 1e-14);
  // An axial bar ignores the rotations and runs straight from 0.2 to -0.5, so its middle is at
  // -0.15. The cubic through the same ends would pass through -0.2625 there.
  const MemberDisplacements bar = member_hermite_displacements(ends, true, l);
  EXPECT_NEAR(at(bar.w, 1.5), (0.2 - 0.5) / 2.0, 1e-15);
}

TEST(MemberResults, JoinedPartsCoverTheMember) {
  const double l = 1.0;
  std::vector<fem::PiecewisePolynomial> parts;
  parts.reserve(4);
  for (int i = 0; i < 4; ++i) parts.push_back(fem::polynomial_single_piece({static_cast<double>(i), 1.0}, l / 4.0));
  // The second part has two pieces of its own, which makes five in all. Its bounds count from the
  // start of the part, so 0.1 becomes 0.35 in the member.
  parts[1].pieces = {{{1.0}, 0.0, 0.1}, {{2.0}, 0.1, 0.25}};
  const fem::PiecewisePolynomial joined = join_part_functions(parts, l);
  ASSERT_EQ(joined.pieces.size(), 5u);
  EXPECT_EQ(joined.pieces[0].start, 0.0);
  EXPECT_EQ(joined.pieces[1].start, 0.25);
  EXPECT_EQ(joined.pieces[1].end, 0.35);
  EXPECT_EQ(joined.pieces[2].end, 0.5);
  // Compared exactly: the last bound has to be the member length itself, with no rounding left
  // over from adding up part lengths.
  EXPECT_EQ(joined.pieces[4].end, l);
  // Coefficients are measured from the start of their own piece, so moving a piece along the
  // member changes its bounds and leaves them as they are.
  EXPECT_EQ(joined.pieces[3].coefficients, parts[2].pieces[0].coefficients);
  // The length of 7.0 has no effect here: a single part keeps its end at 0.25.
  EXPECT_EQ(join_part_functions({parts[0]}, 7.0), parts[0]) << "one part is copied";
}

TEST(MemberResults, StationsAndPositions) {
  MemberResult r;
  r.length = 0.3;  // 3·(0.3/3) is not 0.3 in the last bit
  r.cos = 0.6;
  r.sin = 0.8;
  r.start = core::Point2{1.0, 2.0};
  r.axial_displacement = fem::polynomial_single_piece({0.0, 1.0}, r.length);
  r.deflection = fem::polynomial_single_piece({0.5}, r.length);
  // Zero intervals count as one, so 0 and 1 both give two stations, and 3 gives four.
  for (const std::size_t n : {0u, 1u, 3u}) {
    const auto stations = member_stations(r, n);
    ASSERT_EQ(stations.size(), std::max<std::size_t>(n, 1) + 1);
    EXPECT_EQ(stations.front().x, 0.0);
    EXPECT_EQ(stations.back().x, r.length);
    EXPECT_DOUBLE_EQ(stations.back().position.x, 1.0 + 0.3 * 0.6);
    // Local u = 0.3 and w = 0.5 are turned into global axes: dx = 0.18 - 0.4 = -0.22 and dy = 0.24
    // + 0.3 = 0.54.
    EXPECT_DOUBLE_EQ(stations.back().dx, 0.6 * 0.3 - 0.8 * 0.5);
    EXPECT_DOUBLE_EQ(stations.back().dy, 0.8 * 0.3 + 0.6 * 0.5);
  }
  // Positions outside the member are clamped to its ends: -1 reads x = 0 and 5 reads x = 0.3.
  EXPECT_EQ(member_displacement_local_at(r, -1.0), (std::pair<double, double>{0.0, 0.5}));
  EXPECT_EQ(member_displacement_local_at(r, 5.0).first, 0.3);
  MemberResult empty = r;
  empty.deflection = {};
  // A function without pieces reads as NaN rather than as a zero that could pass for a real
  // deflection.
  EXPECT_TRUE(std::isnan(member_displacement_local_at(empty, 0.1).second));
}

TEST(MemberResults, NodeMapsFollowTheUnknowns) {
  fem::CaseSolution s;
  s.dof_map =
      fem::dof_map_from_sorted({{1, fem::DofComponent::Ux}, {1, fem::DofComponent::Rz}, {2, fem::DofComponent::Uy}});
  s.reactions = {
      {5.0, {1, fem::DofComponent::Ux}}, {6.0, {1, fem::DofComponent::Ux}}, {7.0, {2, fem::DofComponent::Rz}}};
  // Two values for three unknowns: node 1 takes both, and node 2 gets no entry at all.
  const std::vector<double> values{0.1, 0.2};
  const auto nodes = displacements_by_node(s, values);
  ASSERT_EQ(nodes.size(), 1u) << "paired up to the shorter list";
  EXPECT_EQ(nodes.at(1), (NodalDisplacement{0.1, std::nullopt, 0.2}));
  // A node whose unknowns do not follow one another still gets one entry with all of them.
  fem::CaseSolution apart;
  // Set directly because these unknowns are not in sorted order.
  apart.dof_map.dofs = {{1, fem::DofComponent::Ux}, {2, fem::DofComponent::Uy}, {1, fem::DofComponent::Rz}};
  const std::vector<double> three{0.1, 0.2, 0.3};
  const auto joined = displacements_by_node(apart, three);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined.at(1), (NodalDisplacement{0.1, std::nullopt, 0.3}));
  EXPECT_EQ(joined.at(2), (NodalDisplacement{std::nullopt, 0.2, std::nullopt}));
  const auto reactions = reactions_by_node(s);
  // Node 1 has two reactions in the same direction, 5 and 6. The later one replaces the earlier,
  // so the result is 6 and not 11, and directions without a reaction stay unset rather than zero.
  EXPECT_EQ(reactions.at(1), (NodalReaction{6.0, std::nullopt, std::nullopt}));
  EXPECT_EQ(reactions.at(2), (NodalReaction{std::nullopt, std::nullopt, 7.0}));
}

}  // namespace
}  // namespace corvalith::analysis
