// Linearised buckling of columns and frames against closed-form loads.

#include "corvalith/analysis/buckling_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis_models.hpp"
#include "buckling.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;

constexpr double kPi = std::numbers::pi;
const double kEuler = kPi * kPi * kE * kInertia;  // π²EI, divided by L² per column

const BucklingResult& ok(const core::Expected<BucklingResult, AnalysisError>& outcome) {
  EXPECT_TRUE(outcome.has_value()) << (outcome.has_value() ? "" : fmt_analysis_error(outcome.error()));
  static const BucklingResult empty;
  return outcome.has_value() ? outcome.value() : empty;
}

TEST(BucklingAnalysis, PinnedColumnBucklesAtTheEulerLoad) {
  const double height = 5.0, p = 100000.0;
  core::Model model = pinned_column(height);
  add_nodal_load(model, 1, 1, 2, 0.0, -p);
  const std::uint64_t revision = model.revision;
  const auto outcome = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 3);
  const BucklingResult& r = ok(outcome);
  ASSERT_FALSE(r.modes.empty());
  EXPECT_NEAR(r.modes[0].load_factor * p / (kEuler / (height * height)), 1.0, 1e-3);
  for (std::size_t i = 1; i < r.modes.size(); ++i) EXPECT_GE(r.modes[i].load_factor, r.modes[i - 1].load_factor);
  EXPECT_EQ(r.source, (ResultSource{ResultSourceKind::LoadCase, 1}));
  EXPECT_EQ(r.model_revision, revision) << "the subdivided copy's revision is never stored";
  EXPECT_EQ(r.member_subdivisions, 4u);
  EXPECT_EQ(r.state, ResultState::Complete);
  EXPECT_NEAR(r.reference_axial_forces.at(1), -p, 1e-6);

  const BucklingMode& mode = r.modes[0];
  ASSERT_EQ(mode.displacements.size(), 2u) << "only the model's own nodes";
  ASSERT_EQ(mode.member_shapes.size(), 1u);
  const MemberResult& shape = mode.member_shapes.at(1);
  EXPECT_DOUBLE_EQ(shape.length, height);
  EXPECT_EQ(shape.deflection.pieces.size(), 4u);
  EXPECT_EQ(shape.deflection.pieces.back().end, height);
  // A half sine wave: the largest deflection is at mid-height, the ends stay put.
  const double mid = *fem::polynomial_value_at(shape.deflection, height / 2.0);
  EXPECT_NEAR(*fem::polynomial_value_at(shape.deflection, 0.0), 0.0, 1e-12);
  EXPECT_NEAR(*fem::polynomial_value_at(shape.deflection, height), 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(*fem::polynomial_value_at(shape.deflection, height / 4.0) / mid), std::sin(kPi / 4.0), 1e-3);
}

TEST(BucklingAnalysis, SwayPortalWithAStiffBeamBucklesLikeFixedSwayColumns) {
  const double height = 4.0, p = 200000.0;
  core::Model model = portal_frame(6.0, height);
  core::Section stiff;
  stiff.id = 2;
  stiff.name = "stiff";
  stiff.shape = core::GenericShape{kArea, kInertia * 1e5};
  must(core::insert_section(model, stiff));
  core::Member beam = model.members.at(2);
  beam.section_id = 2;
  ASSERT_TRUE(core::replace_member(model, beam).has_value());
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
  EXPECT_NEAR(*mode.displacements.at(3).ux, *mode.displacements.at(2).ux, 1e-9);
  for (const auto& [node, d] : mode.displacements) {
    EXPECT_LE(std::fabs(d.ux.value_or(0.0)), 1.0);
    EXPECT_LE(std::fabs(d.uy.value_or(0.0)), 1.0);
  }
  EXPECT_EQ(mode.member_shapes.size(), 3u);
  EXPECT_LT(mode.residual, 1e-6);
}

TEST(BucklingAnalysis, CombinationsScaleTheReferenceState) {
  core::Model model = pinned_column(5.0);
  add_nodal_load(model, 1, 1, 2, 0.0, -100000.0);
  add_combination(model, 1, {{1, 1.0}});
  add_combination(model, 2, {{1, 0.5}});
  add_load_case(model, 2, "copy");
  add_nodal_load(model, 2, 2, 2, 0.0, -100000.0);
  add_combination(model, 3, {{1, 0.25}, {2, 0.25}});
  const auto single = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 2);
  const auto same = analyze_buckling(model, ResultSourceKind::LoadCombination, 1, 2);
  const auto half = analyze_buckling(model, ResultSourceKind::LoadCombination, 2, 2);
  const auto two = analyze_buckling(model, ResultSourceKind::LoadCombination, 3, 2);
  const double lambda = ok(single).modes.at(0).load_factor;
  EXPECT_EQ(ok(same).modes.at(0).load_factor, lambda);
  EXPECT_EQ(ok(same).source, (ResultSource{ResultSourceKind::LoadCombination, 1}));
  EXPECT_NEAR(ok(half).modes.at(0).load_factor / lambda, 2.0, 1e-9);
  EXPECT_NEAR(ok(two).modes.at(0).load_factor / lambda, 2.0, 1e-9) << "superposed from two cases";
  EXPECT_NEAR(ok(half).reference_axial_forces.at(1), -50000.0, 1e-6);
}

TEST(BucklingAnalysis, NoCompressionGivesNoModes) {
  core::Model model = pinned_column(5.0);
  add_nodal_load(model, 1, 1, 2, 0.0, 100000.0);
  const auto outcome = analyze_buckling(model, ResultSourceKind::LoadCase, 1, 3);
  const BucklingResult& r = ok(outcome);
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
  EXPECT_GT(r.modes[0].load_factor * 1000.0, kEuler / 25.0);
}

TEST(BucklingAnalysis, FailuresNameTheirSource) {
  core::Model model = pinned_column(5.0);
  add_nodal_load(model, 1, 1, 2, 0.0, -1000.0);
  const auto missing = analyze_buckling(model, ResultSourceKind::LoadCombination, 9, 1);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(std::holds_alternative<AnalysisError::ValidationFailed>(missing.error().kind));

  // A roller at the top that slides sideways leaves the column free to sway.
  core::Support roller;
  roller.uy = true;
  core::put_support(model, 2, roller);
  add_combination(model, 1, {{1, 2.0}});
  const auto unstable = analyze_buckling(model, ResultSourceKind::LoadCombination, 1, 1);
  ASSERT_FALSE(unstable.has_value());
  const auto* fem = std::get_if<AnalysisError::Fem>(&unstable.error().kind);
  ASSERT_NE(fem, nullptr) << fmt_analysis_error(unstable.error());
  EXPECT_EQ(fem->subject, (ResultSource{ResultSourceKind::LoadCombination, 1}));
  EXPECT_EQ(analysis_error_diagnostics(unstable.error())[0].code, core::DiagnosticCode::Fem002);
}

}  // namespace
}  // namespace corvalith::analysis
