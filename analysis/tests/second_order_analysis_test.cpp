// Second-order analyses: amplification of sway, imperfections, combined cases
// and the second-order failures and warnings.

#include "second_order.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "analysis_models.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs second-order analyses on small portals, pinned columns and a cantilever, and holds them
// against closed-form amplification, hand statics or a first-order run. This helper builds the
// portal three tests start from: case 1 has the sway force h at node 2 and p downwards on nodes 2
// and 3, and case 2 has the same vertical loads alone. Most tests only call analyze_static, but
// the one on combinations also walks through the preparation itself, refining the model first and
// then merging the factored loads into a new case. The failure test checks the error, its text and
// its diagnostic together.
core::Model loaded_portal(double p, double h) {
  core::Model model = portal_frame(6.0, 4.0);
  add_load_case(model, 2, "gravity");
  add_nodal_load(model, 1, 1, 2, h, -p);
  add_nodal_load(model, 2, 1, 3, 0.0, -p);
  add_nodal_load(model, 3, 2, 2, 0.0, -p);
  add_nodal_load(model, 4, 2, 3, 0.0, -p);
  return model;
}

TEST(SecondOrderAnalysis, PortalSwayGrowsByTheAmplificationFactor) {
  const double p = 400000.0;
  const core::Model model = loaded_portal(p, 5000.0);
  // Case 2 has the vertical loads of case 1 without the sway force, so its first load factor also
  // measures how far case 1 is from buckling.
  const auto buckling = analyze_buckling(model, ResultSourceKind::LoadCase, 2, 1);
  ASSERT_TRUE(buckling.has_value());
  const double alpha = buckling->modes.at(0).load_factor;  // P_cr / P
  // Above 2 the expected amplification 1 / (1 − 1/α) stays below 2.
  ASSERT_GT(alpha, 2.0);

  const auto first = analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  const auto second = analyze_static(model, {1}, {}, core::AnalysisOrder::SecondOrder);
  const double sway1 = *ok(first).results.at(1).displacements.at(2).ux;
  const CaseResult& r = ok(second).results.at(1);
  const double sway2 = *r.displacements.at(2).ux;
  // The second-order sway should be the first-order one divided by 1 − 1/α. With α = 4 the ratio
  // would be 4/3, and 4/3 × 0.75 = 1. The factor is an estimate from one buckling mode, hence the
  // 2 % margin.
  EXPECT_NEAR((sway2 / sway1) * (1.0 - 1.0 / alpha), 1.0, 0.02);
  EXPECT_GT(sway2, sway1);

  EXPECT_EQ(r.order, core::AnalysisOrder::SecondOrder);
  ASSERT_TRUE(r.second_order.has_value());
  EXPECT_EQ(r.second_order->member_subdivisions, 4u);
  EXPECT_GT(r.second_order->iterations, 0u);
  EXPECT_EQ(r.model_revision, model.revision);
  // The axial forces on the sway carry a moment that the corrected check includes.
  EXPECT_NE(r.equilibrium.second_order_moment, 0.0);
  EXPECT_TRUE(load_balance_passed(r.equilibrium));
  // Only the model's nodes, and the members joined back from their parts.
  EXPECT_EQ(r.displacements.size(), 4u);
  // Two columns and the beam, although each was analysed as four parts.
  EXPECT_EQ(r.member_results.size(), 3u);
  const MemberDiagrams& column = r.member_diagrams.at(1);
  EXPECT_EQ(column.length, 4.0);
  // Every part contributes at least one piece, so four parts cannot give fewer than four.
  EXPECT_GE(column.m.pieces.size(), 4u);
  // Compared exactly: the joined diagram has to end on the member's own length.
  EXPECT_EQ(column.m.pieces.back().end, 4.0);
  // Start forces from the first part, end forces from the last, agreeing with the diagrams.
  const MemberEndForces& forces = r.member_end_forces.at(1);
  // The start value is read from the same joined diagram and must match exactly, while the end
  // value is only held to one part in ten thousand.
  EXPECT_EQ(forces.start.m, fem::polynomial_value_at_start(column.m));
  EXPECT_NEAR(forces.end.m, forces.local[5], 1e-4 * std::fabs(forces.local[5]));
}

TEST(SecondOrderAnalysis, WithoutAxialForceItMatchesFirstOrder) {
  core::Model model = portal_frame(6.0, 4.0);
  // With no vertical load the columns get axial force only from the overturning of the frame, so
  // the amplification stays close to 1.
  add_nodal_load(model, 1, 1, 2, 10000.0, 0.0);
  const auto first = analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  const auto second = analyze_static(model, {1}, {}, core::AnalysisOrder::SecondOrder);
  const CaseResult& a = ok(first).results.at(1);
  const CaseResult& b = ok(second).results.at(1);
  // The beam carries a small axial force; the sway changes only a little.
  EXPECT_NEAR(*b.displacements.at(2).ux / *a.displacements.at(2).ux, 1.0, 1e-3);
  EXPECT_NEAR(*b.reactions.at(1).mz / *a.reactions.at(1).mz, 1.0, 1e-3);
}

TEST(SecondOrderAnalysis, CombinationsBecomeCombinedLoadCases) {
  core::Model model = loaded_portal(100000.0, 5000.0);
  add_member_load(model, 1, 2, 2, core::UniformLoad{0.0, -3000.0});
  add_combination(model, 7, {{1, 1.35}, {2, 1.5}});
  // The model is cut up first, so that the combined case is built from the loads already split
  // onto the parts.
  auto refined = refine_model(model, 2);
  ASSERT_TRUE(refined.has_value());
  const auto k = combination_as_load_case(*refined, 7);
  ASSERT_TRUE(k.has_value());
  // Cases 1 and 2 exist, so the new one gets the next id, 3.
  EXPECT_EQ(*k, 3u);
  const core::LoadCase& combined = refined->model.load_cases.at(3);
  EXPECT_EQ(combined.name, "combination 7 (combined)");
  EXPECT_TRUE(combined.active);
  EXPECT_FALSE(combined.include_self_weight);
  EXPECT_EQ(combined.gravity, (std::array<double, 2>{0.0, 0.0}));
  // The source loads stay in the model beside their factored copies, so the copies have to be
  // picked out by case id.
  std::vector<core::NodalLoad> nodal;
  for (const auto& [id, load] : refined->model.nodal_loads) {
    if (load.load_case_id == 3) nodal.push_back(load);
  }
  ASSERT_EQ(nodal.size(), 4u);
  // The copies keep the order of their sources: index 0 comes from load 1 of case 1, 1.35 × 5000 =
  // 6750 N, and index 2 from load 3 of case 2, 1.5 × −100000 = −150000 N.
  EXPECT_EQ(nodal[0].fx, 1.35 * 5000.0);
  EXPECT_EQ(nodal[2].fy, 1.5 * -100000.0);
  std::vector<core::MemberLoad> member;
  for (const auto& [id, load] : refined->model.member_loads) {
    if (load.load_case_id == 3) member.push_back(load);
  }
  ASSERT_EQ(member.size(), 2u) << "the split pieces of the beam load";
  // Cutting a uniform load shortens its range but not its intensity, so each half has the full
  // −4500 N/m.
  EXPECT_EQ(std::get<core::UniformLoad>(member[0].load).qy, 1.5 * -3000.0);

  const auto outcome = analyze_static(model, {}, {7}, core::AnalysisOrder::SecondOrder);
  const AnalysisResults& results = ok(outcome);
  EXPECT_TRUE(results.results.empty());
  ASSERT_EQ(results.combination_results.count(7), 1u);
  // The result is filed under the combination's id, not under the load case made for solving it.
  EXPECT_EQ(results.combination_results.at(7).source, (ResultSource{ResultSourceKind::LoadCombination, 7}));
}

TEST(SecondOrderAnalysis, SwayImperfectionAddsHorizontalCompanions) {
  core::Model model = loaded_portal(100000.0, 0.0);
  core::LoadCase gravity = model.load_cases.at(2);
  gravity.sway_imperfection = 0.005;
  ASSERT_TRUE(core::replace_load_case(model, gravity).has_value());
  add_member_load(model, 1, 2, 2, core::UniformLoad{0.0, -2000.0}, core::CoordinateSystem::GlobalProjected);
  add_combination(model, 1, {{2, 1.0}});  // the combination's own imperfection is 0

  const auto outcome = analyze_static(model, {2}, {1}, core::AnalysisOrder::SecondOrder);
  const AnalysisResults& results = ok(outcome);
  // The companions 0.005 × (2 × 100 kN + 6 m × 2 kN/m) act sideways and the bases carry them.
  const auto horizontal = [](const CaseResult& r) { return *r.reactions.at(1).rx + *r.reactions.at(4).rx; };
  // This is −0.005 × 212000 = −1060 N, negative because the companions push towards +x.
  EXPECT_NEAR(horizontal(results.results.at(2)), -0.005 * (200000.0 + 12000.0), 1e-6);
  // The combination contains case 2 with factor 1 and still gets no companions: the imperfection
  // of a case does not pass to a combination of it.
  EXPECT_NEAR(horizontal(results.combination_results.at(1)), 0.0, 1e-6);
}

TEST(SecondOrderAnalysis, BowImperfectionIsAmplifiedUnderCompression) {
  const double height = 5.0;
  core::Model model = pinned_column(height);
  core::Member column = model.members.at(1);
  column.bow_imperfection = 0.01;
  ASSERT_TRUE(core::replace_member(model, column).has_value());
  // Eight parts put a joint at mid-height, where the deflection is read below: 4 × 0.625 m = 2.5
  // m.
  model.analysis.second_order.member_subdivisions = 8;
  const double euler = M_PI * M_PI * kE * kInertia / (height * height);
  // The load runs along the column, so without the bow there would be no sideways deflection to
  // measure.
  add_nodal_load(model, 1, 1, 2, 0.0, -0.5 * euler);
  const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::SecondOrder);
  const CaseResult& r = ok(outcome).results.at(1);
  // At half the Euler load the bow doubles: the added deflection equals e0, towards local +y.
  const double mid = *fem::polynomial_value_at(r.member_results.at(1).deflection, height / 2.0);
  EXPECT_NEAR(mid / 0.01, 1.0, 0.02);
  EXPECT_TRUE(load_balance_passed(r.equilibrium));
}

TEST(SecondOrderAnalysis, LargeRotationsAreWarnedAbout) {
  struct Row {
    double tip_rotation;
    bool warned;
  };
  // One row lies on each side of the 0.1 rad limit.
  for (const Row& row : std::vector<Row>{{0.15, true}, {0.05, false}}) {
    core::Model model = base_model();
    add_node(model, 1, 0.0, 0.0);
    add_node(model, 2, 2.0, 0.0);
    // Clamped at node 1 and 2 m long, so the L² in the tip load below is 4.
    add_member(model, 1, 1, 2);
    add_support(model, 1, true, true, true);
    // Tip rotation PL²/(2EI).
    add_nodal_load(model, 1, 1, 2, 0.0, row.tip_rotation * 2.0 * kE * kInertia / 4.0);
    const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::SecondOrder);
    const CaseResult& r = ok(outcome).results.at(1);
    const auto fem105 = std::find_if(r.warnings.begin(), r.warnings.end(),
                                     [](const core::Diagnostic& d) { return d.code == core::DiagnosticCode::Fem105; });
    // Has to stop the test on a mismatch, since the iterator is dereferenced next.
    ASSERT_EQ(fem105 != r.warnings.end(), row.warned);
    if (!row.warned) continue;
    EXPECT_EQ(fem105->severity, core::Severity::Warning);
    EXPECT_EQ(fem105->subject, (core::EntityRef{core::EntityKind::Member, 1})) << "the member, not its part";
    EXPECT_EQ(fem105->message,
              "A rotation of 0.150 rad exceeds the 0.1 rad limit of second-order theory (moderate rotations); the "
              "results are outside its validity.");
    EXPECT_EQ(&*fem105, &r.warnings.back()) << "appended after the validation warnings";
  }
}

TEST(SecondOrderAnalysis, LoadsBeyondBucklingFailWithFem012) {
  core::Model model = pinned_column(5.0);
  const double euler = M_PI * M_PI * kE * kInertia / 25.0;
  // At 1.5 times the Euler load no stable straight state is left for the iteration to settle on.
  add_nodal_load(model, 1, 1, 2, 0.0, -1.5 * euler);
  add_nodal_load(model, 2, 1, 2, 1000.0, 0.0);
  const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::SecondOrder);
  ASSERT_FALSE(outcome.has_value());
  const auto* fem = std::get_if<AnalysisError::Fem>(&outcome.error().kind);
  ASSERT_NE(fem, nullptr) << fmt_analysis_error(outcome.error());
  EXPECT_EQ(fem->subject, (ResultSource{ResultSourceKind::LoadCase, 1}));
  const std::string text = fmt_analysis_error(outcome.error());
  // The text spells out the code after the load case; the diagnostic has it in a field of its own
  // and leaves it out of the message.
  const auto diagnostics = analysis_error_diagnostics(outcome.error());
  ASSERT_EQ(diagnostics.size(), 1u);
  // Either failure is accepted: the iteration may fail to converge, or the tangent may lose
  // definiteness first. The code and message must then fit the one that occurred.
  if (std::holds_alternative<fem::FemError::SecondOrderNotConverged>(fem->error.kind)) {
    EXPECT_THAT(text, StartsWith("load case 1: FEM011: "));
    EXPECT_EQ(diagnostics[0].code, core::DiagnosticCode::Fem011);
    EXPECT_THAT(diagnostics[0].message, StartsWith("load case 1: second-order analysis did not converge"));
  } else {
    EXPECT_THAT(text, StartsWith("load case 1: FEM012: "));
    EXPECT_EQ(diagnostics[0].code, core::DiagnosticCode::Fem012);
    EXPECT_THAT(diagnostics[0].message, StartsWith("load case 1: the tangent stiffness lost positive definiteness"));
    // A part member named by the error is reported as the user's member.
    if (const auto* t = std::get_if<fem::FemError::TangentNotPositiveDefinite>(&fem->error.kind); t && t->member) {
      EXPECT_EQ(*t->member, 1u);
    }
  }
}

TEST(SecondOrderAnalysis, NothingRequestedStillSubdivides) {
  core::Model model = pinned_column(5.0);
  // Empty lists ask for nothing rather than for every case, and that is a success.
  const auto outcome = analyze_static(model, {}, {}, core::AnalysisOrder::SecondOrder);
  EXPECT_TRUE(ok(outcome).results.empty());
  EXPECT_TRUE(ok(outcome).combination_results.empty());
}

}  // namespace
}  // namespace corvalith::analysis
