// Linearised buckling of columns and frames against closed-form loads.

#include "corvalith/analysis/buckling_analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis_models.hpp"
#include "buckling.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;

// Solves small columns and a portal whose critical loads are known in closed form, and compares
// load factor times applied load with π²EI/L². Further tests compare results with each other:
// modes with and without member shapes, and combinations with the cases they are made of. Others
// cover tension, a single part per member and failures. The last test takes the steps one by one,
// from refine_model through linear_buckling to build_buckling_result, to check how values of the
// subdivided model are brought back to the project's nodes and members.
constexpr double kPi = std::numbers::pi;
const double kEuler = kPi * kPi * kE * kInertia;  // π²EI, divided by L² per column

// Returns a reference into the outcome, so a caller that keeps it must hold the outcome in a
// variable. A failure is recorded without stopping the test and yields an empty result, which is
// why callers assert on the modes or use at(0) before reading one.
const BucklingResult& ok(const core::Expected<BucklingResult, AnalysisError>& outcome) {
  EXPECT_TRUE(outcome.has_value()) << (outcome.has_value() ? "" : fmt_analysis_error(outcome.error()));
  static const BucklingResult empty;
  return outcome.has_value() ? outcome.value() : empty;
}

TEST(BucklingAnalysis, PinnedColumnBucklesAtTheEulerLoad) {
  const double height = 5.0, p = 100000.0;
  core::Model model = pinned_column(height);
  add_nodal_load(model, 1, 1, 2, 0.0, -p);
  // Read after the last edit, as this is the revision the result has to carry.
  const std::uint64_t revision = model.revision;
  const auto outcome = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 3);
  const BucklingResult& r = ok(outcome);
  ASSERT_FALSE(r.modes.empty());
  // The factor multiplies the applied load, so factor · p is the critical load, here compared with
  // π²EI/25. The tolerance leaves room for the error of four elements per column.
  EXPECT_NEAR(r.modes[0].load_factor * p / (kEuler / (height * height)), 1.0, 1e-3);
  for (std::size_t i = 1; i < r.modes.size(); ++i) EXPECT_GE(r.modes[i].load_factor, r.modes[i - 1].load_factor);
  EXPECT_EQ(r.source, (ResultSource{ResultSourceKind::LoadCase, 1}));
  EXPECT_EQ(r.model_revision, revision) << "the subdivided copy's revision is never stored";
  EXPECT_EQ(r.member_subdivisions, 4u);
  // Compression is negative.
  EXPECT_NEAR(r.reference_axial_forces.at(1), -p, 1e-6);

  const BucklingMode& mode = r.modes[0];
  // Four parts add three internal nodes; of the five nodes, just the two of the project may
  // appear.
  ASSERT_EQ(mode.displacements.size(), 2u) << "only the model's own nodes";
  ASSERT_EQ(mode.member_shapes.size(), 1u);
  const MemberResult& shape = mode.member_shapes.at(1);
  EXPECT_DOUBLE_EQ(shape.length, height);
  // One polynomial piece per part, strung together over the whole member, with the last piece
  // ending at exactly 5.0.
  EXPECT_EQ(shape.deflection.pieces.size(), 4u);
  EXPECT_EQ(shape.deflection.pieces.back().end, height);
  // A half sine wave: the largest deflection is at mid-height, the ends stay put.
  const double mid = *fem::polynomial_value_at(shape.deflection, height / 2.0);
  EXPECT_NEAR(*fem::polynomial_value_at(shape.deflection, 0.0), 0.0, 1e-12);
  EXPECT_NEAR(*fem::polynomial_value_at(shape.deflection, height), 0.0, 1e-12);
  // Dividing by the value at mid-height cancels the scale of the mode. A half sine has sin(π/4) ≈
  // 0.707 of its peak at a quarter of the height.
  EXPECT_NEAR(std::fabs(*fem::polynomial_value_at(shape.deflection, height / 4.0) / mid), std::sin(kPi / 4.0), 1e-3);
}

TEST(BucklingAnalysis, SwayPortalWithAStiffBeamBucklesLikeFixedSwayColumns) {
  const double height = 4.0, p = 200000.0;
  core::Model model = portal_frame(6.0, height);
  core::Section stiff;
  stiff.id = 2;
  stiff.name = "stiff";
  // The beam is 100000 times as stiff in bending as the columns, so it holds their tops
  // practically without rotation. With the columns' own section the tops would turn and the
  // critical load would fall below the closed form.
  stiff.shape = core::GenericShape{kArea, kInertia * 1e5};
  must(core::insert_section(model, stiff));
  core::Member beam = model.members.at(2);
  beam.section_id = 2;
  ASSERT_TRUE(core::replace_member(model, beam).has_value());
  // Each column gets its own load p, so factor · p is the critical load of one column, not of the
  // frame.
  add_nodal_load(model, 1, 1, 2, 0.0, -p);
  add_nodal_load(model, 2, 1, 3, 0.0, -p);
  const auto outcome = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 1);
  const BucklingResult& r = ok(outcome);
  ASSERT_EQ(r.modes.size(), 1u);
  // Each column: fixed at its base, sliding without rotation at its top: π²EI/L².
  EXPECT_NEAR(r.modes[0].load_factor * p / (kEuler / (height * height)), 1.0, 2e-3);
  const BucklingMode& mode = r.modes[0];
  // The sway mode: both top nodes move sideways together, the larger component being 1.
  EXPECT_NEAR(*mode.displacements.at(2).ux, 1.0, 1e-4);
  // The beam's axial stiffness ties the two top nodes together, so their sideways movements agree
  // far more closely than either matches 1.
  EXPECT_NEAR(*mode.displacements.at(3).ux, *mode.displacements.at(2).ux, 1e-9);
  // The mode is scaled by its largest translation, so no component may exceed 1, not even by
  // rounding. A displacement without a value counts as zero.
  for (const auto& [node, d] : mode.displacements) {
    EXPECT_LE(std::fabs(d.ux.value_or(0.0)), 1.0);
    EXPECT_LE(std::fabs(d.uy.value_or(0.0)), 1.0);
  }
  EXPECT_EQ(mode.member_shapes.size(), 3u);
  EXPECT_LT(mode.residual, 1e-6);
}

TEST(BucklingAnalysis, ModesWithoutMemberShapesAreTheSameModes) {
  // A result without member shapes leaves them out and nothing else: the factors, the nodal
  // displacements, the residuals and the reference forces are those of the full result, bit for bit.
  core::Model model = portal_frame(6.0, 4.0);
  add_nodal_load(model, 1, 1, 2, 0.0, -200000.0);
  // The sideways load breaks the symmetry, so the two columns carry different axial forces and a
  // swap between members would show.
  add_nodal_load(model, 2, 1, 3, 20000.0, -200000.0);
  const auto full = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 3);
  const auto nodes = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 3, BucklingModeContents::NodesOnly);
  const BucklingResult& a = ok(full);
  const BucklingResult& b = ok(nodes);
  ASSERT_EQ(a.modes.size(), 3u);
  ASSERT_EQ(b.modes.size(), a.modes.size());
  // Compared without a tolerance, as are the values in the loop: leaving out the shapes must not
  // change the arithmetic of the rest.
  EXPECT_EQ(b.reference_axial_forces, a.reference_axial_forces);
  for (std::size_t m = 0; m < a.modes.size(); ++m) {
    EXPECT_EQ(a.modes[m].member_shapes.size(), 3u) << m;
    EXPECT_TRUE(b.modes[m].member_shapes.empty()) << m;
    EXPECT_EQ(b.modes[m].load_factor, a.modes[m].load_factor) << m;
    EXPECT_EQ(b.modes[m].residual, a.modes[m].residual) << m;
    EXPECT_EQ(b.modes[m].displacements, a.modes[m].displacements) << m;
  }
}

TEST(BucklingAnalysis, CombinationsScaleTheReferenceState) {
  core::Model model = pinned_column(5.0);
  add_nodal_load(model, 1, 1, 2, 0.0, -100000.0);
  add_combination(model, 1, {{1, 1.0}});
  add_combination(model, 2, {{1, 0.5}});
  add_load_case(model, 2, "copy");
  add_nodal_load(model, 2, 2, 2, 0.0, -100000.0);
  // Two equal cases at 0.25 each add up to half of case 1, the same state as combination 2 but
  // superposed from two solutions.
  add_combination(model, 3, {{1, 0.25}, {2, 0.25}});
  const auto single = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 2);
  const auto same = analyze_buckling(model, ResultSourceKind::LoadCombination, 1, 2);
  const auto half = analyze_buckling(model, ResultSourceKind::LoadCombination, 2, 2);
  const auto two = analyze_buckling(model, ResultSourceKind::LoadCombination, 3, 2);
  const double lambda = ok(single).modes.at(0).load_factor;
  // A factor of 1.0 must give exactly the load case's value. Half the load doubles the factor,
  // since the critical load itself stays the same; there a small tolerance allows for rounding.
  EXPECT_EQ(ok(same).modes.at(0).load_factor, lambda);
  EXPECT_EQ(ok(same).source, (ResultSource{ResultSourceKind::LoadCombination, 1}));
  EXPECT_NEAR(ok(half).modes.at(0).load_factor / lambda, 2.0, 1e-9);
  EXPECT_NEAR(ok(two).modes.at(0).load_factor / lambda, 2.0, 1e-9) << "superposed from two cases";
  EXPECT_NEAR(ok(half).reference_axial_forces.at(1), -50000.0, 1e-6);
}

TEST(BucklingAnalysis, NoCompressionGivesNoModes) {
  core::Model model = pinned_column(5.0);
  // Pulls the top upwards, so the column is in tension.
  add_nodal_load(model, 1, 1, 2, 0.0, 100000.0);
  const auto outcome = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 3);
  const BucklingResult& r = ok(outcome);
  // Having nothing to buckle is a success with an empty mode list, not an error, and the axial
  // forces are still reported.
  EXPECT_TRUE(r.modes.empty());
  ASSERT_EQ(r.reference_axial_forces.count(1), 1u);
  EXPECT_NEAR(r.reference_axial_forces.at(1), 100000.0, 1e-6);
}

TEST(BucklingAnalysis, OnePartPerMemberUsesTheElementShapes) {
  core::Model model = pinned_column(5.0);
  add_nodal_load(model, 1, 1, 2, 0.0, -1000.0);
  // One element per column can still find a (too high) critical load.
  const auto outcome = analyze_buckling_with(model, ResultSourceKind::LoadCase, 1, 1, 1);
  const BucklingResult& r = ok(outcome);
  EXPECT_EQ(r.member_subdivisions, 1u);
  ASSERT_EQ(r.modes.size(), 1u);
  EXPECT_EQ(r.modes[0].member_shapes.at(1).deflection.pieces.size(), 1u);
  // The divisor 25 is the squared height. One element cannot follow the half sine and acts too
  // stiff, so the critical load lies above the exact one.
  EXPECT_GT(r.modes[0].load_factor * 1000.0, kEuler / 25.0);
}

TEST(BucklingAnalysis, FailuresNameTheirSource) {
  core::Model model = pinned_column(5.0);
  add_nodal_load(model, 1, 1, 2, 0.0, -1000.0);
  // Combination 9 does not exist, and this is reported as a validation failure rather than a fem
  // error.
  const auto missing = analyze_buckling(model, ResultSourceKind::LoadCombination, 9, 1);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(std::holds_alternative<AnalysisError::ValidationFailed>(missing.error().kind));

  // A roller at the top that slides sideways leaves the column free to sway.
  core::Support roller;
  roller.uy = true;
  // Takes the place of the top support from pinned_column, which held x. With x free there, the
  // column can turn about its bottom pin and the stiffness matrix is singular.
  core::put_support(model, 2, roller);
  add_combination(model, 1, {{1, 2.0}});
  const auto unstable = analyze_buckling(model, ResultSourceKind::LoadCombination, 1, 1);
  ASSERT_FALSE(unstable.has_value());
  const auto* fem = std::get_if<AnalysisError::Fem>(&unstable.error().kind);
  ASSERT_NE(fem, nullptr) << fmt_analysis_error(unstable.error());
  // The subject is the requested combination, not load case 1 from which it is built.
  EXPECT_EQ(fem->subject, (ResultSource{ResultSourceKind::LoadCombination, 1}));
  EXPECT_EQ(analysis_error_diagnostics(unstable.error())[0].code, core::DiagnosticCode::Fem002);
}

TEST(BuildBucklingResult, ShowsTheModelsOwnNodesAndAveragesThePartForcesInAnyOrder) {
  core::Model model = portal_frame(6.0, 4.0);
  add_nodal_load(model, 1, 1, 2, 3000.0, -200000.0);
  add_nodal_load(model, 2, 1, 3, 0.0, -150000.0);
  // Split into three parts, and the same 3 is handed to build_buckling_result below. The refined
  // model then has 4 + 3 · 2 = 10 nodes, of which the modes may show 4.
  const auto refined = refine_model(model, 3);
  ASSERT_TRUE(refined);
  const auto problem = fem::prepare_problem(refined->model);
  ASSERT_TRUE(problem);
  const auto reference = fem::solve_load_case(*problem, refined->model, 1);
  ASSERT_TRUE(reference);
  const auto buckling = fem::linear_buckling(*problem, *reference, 2);
  ASSERT_TRUE(buckling);
  ASSERT_FALSE(buckling->eigenpairs.empty());
  const ResultSource source{ResultSourceKind::LoadCase, 1};
  const auto result = build_buckling_result(model, *refined, *problem, source, 3, *buckling, {});
  ASSERT_TRUE(result);

  const fem::DofMap& map = buckling->dof_map;
  for (std::size_t m = 0; m < result->modes.size(); ++m) {
    const BucklingMode& mode = result->modes[m];
    ASSERT_EQ(mode.displacements.size(), model.nodes.size());
    for (const auto& [node, d] : mode.displacements) {
      ASSERT_TRUE(model.nodes.contains(node));
      // Mode values are looked up by equation number and compared exactly, so the result must take
      // them over without rescaling. The fixed nodes 1 and 4 are looked up as well.
      EXPECT_EQ(*d.ux, buckling->eigenpairs[m].mode_vector[*map.equation({node, fem::DofComponent::Ux})]);
      EXPECT_EQ(*d.uy, buckling->eigenpairs[m].mode_vector[*map.equation({node, fem::DofComponent::Uy})]);
    }
  }
  // The axial forces are listed in record order.
  const auto force_of = [&](core::Id part) {
    // The record's offset in the element array is also the index of its axial force. The pointer
    // is used unchecked, so the part must exist in the problem.
    const fem::ElementRecord* record = fem::find_element(problem->elements, part);
    return buckling->axial_forces[static_cast<std::size_t>(record - problem->elements.data())].force;
  };
  for (const auto& [member, parts] : refined->parts) {
    double sum = 0.0;
    // Added in the order of the part list and then divided by the count, (a + b + c) / 3. The
    // comparison is exact, so another order of summation could differ in the last bit.
    for (const core::Id part : parts) sum += force_of(part);
    EXPECT_EQ(result->reference_axial_forces.at(member), sum / static_cast<double>(parts.size()));
  }

  // The forces listed backwards, a part also earlier with another force: the later one counts.
  fem::BucklingSolution shuffled = *buckling;
  std::reverse(shuffled.axial_forces.begin(), shuffled.axial_forces.end());
  fem::MemberAxialForce stale = buckling->axial_forces.front();
  stale.force = 1e9;
  // The list now starts with the false 1e9 for a part whose true force comes last after the
  // reversal. Keeping the first entry instead of the later one would shift that member's mean by
  // about 1e9 / 3.
  shuffled.axial_forces.insert(shuffled.axial_forces.begin(), stale);
  const auto same = build_buckling_result(model, *refined, *problem, source, 3, shuffled, {});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->reference_axial_forces, result->reference_axial_forces);
}

}  // namespace
}  // namespace corvalith::analysis
