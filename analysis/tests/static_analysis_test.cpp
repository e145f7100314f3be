// End-to-end first-order analyses of small structures against hand and
// matrix calculations, and the failures of the first-order road.

#include "corvalith/analysis/static_analysis.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>

#include "analysis_models.hpp"
#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/validator.hpp"
#include "static_analysis_internal.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Builds small beams and frames, runs analyze_static in first order and compares displacements,
// reactions and moments with closed formulas, with an independent dense solve or with factored
// sums of other results. Later tests cover what surrounds the solve: warnings copied to results,
// models refused by validation, mechanisms, empty requests and the choice of order. The
// comparisons mostly use rel, the error relative to its second argument, which must therefore be
// the reference. Its floor of 1e-300 avoids 0 / 0 for a zero reference, but anything nonzero then
// gives a huge error, so expected zeros are checked with absolute tolerances instead.
double rel(double a, double b) {
  return std::fabs(a - b) / std::max(std::fabs(b), 1e-300);
}

TEST(StaticAnalysis, TwoSpanBeamHasSupportMomentWLSquaredOverEight) {
  const double span = 6.0;
  const double q = -10000.0;
  core::Model model = continuous_beam({span, span});
  add_member_load(model, 1, 1, 1, core::UniformLoad{0.0, q});
  add_member_load(model, 2, 1, 2, core::UniformLoad{0.0, q});

  const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  const AnalysisResults& results = ok(outcome);
  ASSERT_EQ(results.results.size(), 1u);
  const CaseResult& r = results.results.at(1);
  EXPECT_EQ(r.source, (ResultSource{ResultSourceKind::LoadCase, 1}));
  EXPECT_EQ(r.order, core::AnalysisOrder::FirstOrder);
  EXPECT_FALSE(r.second_order.has_value());
  EXPECT_EQ(r.model_revision, model.revision);
  EXPECT_TRUE(load_balance_passed(r.equilibrium));

  const double support_moment = -q * span * span / 8.0;  // 45 kN·m, hogging
  // Only the size is compared here, for both sides of the inner support; the sign is checked
  // separately below.
  EXPECT_LT(rel(std::fabs(r.member_end_forces.at(1).end.m), support_moment), 1e-9);
  EXPECT_LT(rel(std::fabs(r.member_end_forces.at(2).start.m), support_moment), 1e-9);
  // Hogging at the inner support compresses the lower side: negative in this convention.
  EXPECT_LT(r.member_end_forces.at(1).end.m, 0.0);
  // Reactions 3/8, 10/8 and 3/8 of qL.
  EXPECT_LT(rel(*r.reactions.at(1).ry, -q * span * 3.0 / 8.0), 1e-9);
  // With qL = 60 kN the reactions are 22.5, 75 and 22.5 kN, which add up to the 120 kN on both
  // spans.
  EXPECT_LT(rel(*r.reactions.at(2).ry, -q * span * 10.0 / 8.0), 1e-9);
  EXPECT_LT(rel(*r.reactions.at(3).ry, -q * span * 3.0 / 8.0), 1e-9);
  // The inner support does not hold the x direction, so its reaction there is absent rather than
  // zero.
  EXPECT_FALSE(r.reactions.at(2).rx.has_value());
  // The diagram agrees with the end forces, and the span moment peaks at 9/128 qL².
  const MemberDiagrams& d = r.member_diagrams.at(1);
  EXPECT_DOUBLE_EQ(d.length, span);
  EXPECT_NEAR(fem::polynomial_value_at_end(d.m), r.member_end_forces.at(1).end.m, 1e-6);
  // 9/128 × 10000 × 36 = 25312.5 N·m, found as the maximum because sagging is positive.
  EXPECT_LT(rel(fem::polynomial_maximum(d.m).value, -q * span * span * 9.0 / 128.0), 1e-9);
  // The deflection returns to the support at the far end.
  EXPECT_NEAR(fem::polynomial_value_at_end(r.member_results.at(1).deflection), 0.0, 1e-12);
}

/// The 12×12 global stiffness of three Euler–Bernoulli frame members, assembled by hand.
Eigen::Matrix<double, 12, 12> portal_stiffness(double width, double height) {
  Eigen::Matrix<double, 12, 12> k = Eigen::Matrix<double, 12, 12>::Zero();
  // Zero-based node pairs, from start to end. The right column runs from its base upwards, like
  // the left one.
  const std::array<std::array<int, 2>, 3> members{{{0, 1}, {1, 2}, {3, 2}}};
  const std::array<std::array<double, 2>, 4> xy{{{0, 0}, {0, height}, {width, height}, {width, 0}}};
  for (const auto& [a, b] : members) {
    const double dx = xy[b][0] - xy[a][0];
    const double dy = xy[b][1] - xy[a][1];
    const double l = std::hypot(dx, dy);
    const double c = dx / l;
    const double s = dy / l;
    // Already divided by the length, unlike ei below, which each entry divides by the power of l
    // it needs.
    const double ea = kE * kArea / l;
    const double ei = kE * kInertia;
    Eigen::Matrix<double, 6, 6> local;
    local << ea, 0, 0, -ea, 0, 0,                                                                   //
        0, 12 * ei / (l * l * l), 6 * ei / (l * l), 0, -12 * ei / (l * l * l), 6 * ei / (l * l),    //
        0, 6 * ei / (l * l), 4 * ei / l, 0, -6 * ei / (l * l), 2 * ei / l,                          //
        -ea, 0, 0, ea, 0, 0,                                                                        //
        0, -12 * ei / (l * l * l), -6 * ei / (l * l), 0, 12 * ei / (l * l * l), -6 * ei / (l * l),  //
        0, 6 * ei / (l * l), 2 * ei / l, 0, -6 * ei / (l * l), 4 * ei / l;
    // Turns global components into local ones, one 3×3 block per end; the rotation is the same in
    // both systems. That is why the global stiffness is tᵀ · local · t.
    Eigen::Matrix<double, 6, 6> t = Eigen::Matrix<double, 6, 6>::Zero();
    for (Eigen::Index e = 0; e < 2; ++e) {
      t(3 * e, 3 * e) = c;
      t(3 * e, 3 * e + 1) = s;
      t(3 * e + 1, 3 * e) = -s;
      t(3 * e + 1, 3 * e + 1) = c;
      t(3 * e + 2, 3 * e + 2) = 1;
    }
    const Eigen::Matrix<double, 6, 6> global = t.transpose() * local * t;
    // Three unknowns per node in the order x, y, rotation. The right column, nodes 3 and 2, maps
    // to 9, 10, 11, 6, 7, 8.
    const std::array<int, 6> dofs{3 * a, 3 * a + 1, 3 * a + 2, 3 * b, 3 * b + 1, 3 * b + 2};
    // Entries are added, not assigned, because members share nodes: the block of node 1 receives
    // both the left column and the beam.
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) k(dofs[i], dofs[j]) += global(i, j);
  }
  return k;
}

TEST(StaticAnalysis, PortalFrameMatchesADenseStiffnessSolve) {
  const double width = 6.0, height = 4.0;
  core::Model model = portal_frame(width, height);
  add_nodal_load(model, 1, 1, 2, 20000.0, -50000.0);
  add_nodal_load(model, 2, 1, 3, 0.0, -50000.0, 8000.0);

  const auto outcome = analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  const CaseResult& r = ok(outcome).results.at(1);

  // Free unknowns are those of nodes 2 and 3 (indices 3 … 8).
  const Eigen::Matrix<double, 12, 12> k = portal_stiffness(width, height);
  // Both bases are clamped, so rows 0 to 2 and 9 to 11 drop out and the 6×6 block starting at 3
  // remains.
  const Eigen::Matrix<double, 6, 6> kff = k.block<6, 6>(3, 3);
  Eigen::Matrix<double, 6, 1> f;
  // Ordered like the unknowns: fx, fy and moment of node 2, then of node 3.
  f << 20000.0, -50000.0, 0.0, 0.0, -50000.0, 8000.0;
  const Eigen::Matrix<double, 6, 1> u = kff.ldlt().solve(f);
  const std::array<NodalDisplacement, 2> got{r.displacements.at(2), r.displacements.at(3)};
  for (Eigen::Index n = 0; n < 2; ++n) {
    EXPECT_LT(rel(*got[n].ux, u(3 * n)), 1e-9) << "node " << n + 2;
    EXPECT_LT(rel(*got[n].uy, u(3 * n + 1)), 1e-9) << "node " << n + 2;
    EXPECT_LT(rel(*got[n].rz, u(3 * n + 2)), 1e-9) << "node " << n + 2;
  }
  // The bases stay at zero, and multiplying by the whole matrix gives the nodal forces that hold
  // this shape. No load acts on the bases, so their rows are the reactions without any correction.
  Eigen::Matrix<double, 12, 1> full = Eigen::Matrix<double, 12, 1>::Zero();
  full.segment<6>(3) = u;
  const Eigen::Matrix<double, 12, 1> reactions = k * full;
  EXPECT_LT(rel(*r.reactions.at(1).rx, reactions(0)), 1e-8);
  EXPECT_LT(rel(*r.reactions.at(1).ry, reactions(1)), 1e-8);
  EXPECT_LT(rel(*r.reactions.at(1).mz, reactions(2)), 1e-8);
  // Index 11 is 3 × 3 + 2, the moment at the fourth node.
  EXPECT_LT(rel(*r.reactions.at(4).mz, reactions(11)), 1e-8);
  EXPECT_TRUE(load_balance_passed(r.equilibrium));
  // These are residuals of loads against reactions, with zero as reference, hence the absolute
  // tolerance.
  EXPECT_NEAR(r.equilibrium.force_x, 0.0, 1e-6);
  EXPECT_NEAR(r.equilibrium.force_y, 0.0, 1e-6);
}

TEST(StaticAnalysis, CombinationEqualsTheFactoredSumOfItsCases) {
  core::Model model = portal_frame(6.0, 4.0);
  add_load_case(model, 2, "wind");
  add_member_load(model, 1, 1, 2, core::UniformLoad{0.0, -12000.0});
  add_nodal_load(model, 1, 2, 2, 15000.0, 0.0);
  add_combination(model, 1, {{1, 1.35}, {2, 1.5}});
  // A combination without terms is a valid request and is checked at the end.
  add_combination(model, 2, {});

  // Combination 1 asked twice, before the cases: results come out by id all the same.
  const auto outcome = analyze_static(model, {2, 1, 2}, {1, 2, 1}, core::AnalysisOrder::FirstOrder);
  const AnalysisResults& results = ok(outcome);
  // Three ids were asked for in each list, two of them the same, and each id gives one result.
  ASSERT_EQ(results.results.size(), 2u);
  ASSERT_EQ(results.combination_results.size(), 2u);
  const CaseResult& a = results.results.at(1);
  const CaseResult& b = results.results.at(2);
  const CaseResult& c = results.combination_results.at(1);
  EXPECT_EQ(c.source, (ResultSource{ResultSourceKind::LoadCombination, 1}));
  for (const auto& [node, d] : c.displacements) {
    if (!d.ux) continue;
    // First-order results are linear in the loads, so factoring the solved cases and solving the
    // factored loads must agree up to rounding.
    EXPECT_NEAR(*d.ux, 1.35 * *a.displacements.at(node).ux + 1.5 * *b.displacements.at(node).ux, 1e-12);
    EXPECT_NEAR(*d.uy, 1.35 * *a.displacements.at(node).uy + 1.5 * *b.displacements.at(node).uy, 1e-12);
    EXPECT_NEAR(*d.rz, 1.35 * *a.displacements.at(node).rz + 1.5 * *b.displacements.at(node).rz, 1e-12);
  }
  for (const auto& [node, reaction] : c.reactions) {
    // Every node with a reaction here is a clamped base, so mz is present.
    EXPECT_LT(rel(*reaction.mz, 1.35 * *a.reactions.at(node).mz + 1.5 * *b.reactions.at(node).mz), 1e-9);
  }
  for (const auto& [member, forces] : c.member_end_forces) {
    EXPECT_NEAR(forces.end.m, 1.35 * a.member_end_forces.at(member).end.m + 1.5 * b.member_end_forces.at(member).end.m,
                1e-6);
  }
  EXPECT_TRUE(load_balance_passed(c.equilibrium));
  // An empty combination is the zero state, balanced against no load at all.
  const CaseResult& zero = results.combination_results.at(2);
  // With no load the relative error has nothing to be relative to. The exact comparison also rules
  // out a NaN from 0 / 0.
  EXPECT_EQ(zero.equilibrium.relative_force, 0.0);
  EXPECT_EQ(*zero.displacements.at(2).ux, 0.0);
}

TEST(StaticAnalysis, CaseOnlyNeededByACombinationGetsNoResult) {
  core::Model model = continuous_beam({4.0});
  add_nodal_load(model, 1, 1, 2, 1000.0, 0.0);
  // The factor 0 still makes the combination depend on case 1, whose load is not zero, and the
  // outcome must be exactly zero.
  add_combination(model, 1, {{1, 0.0}});
  const auto outcome = analyze_static(model, {}, {1}, core::AnalysisOrder::FirstOrder);
  const AnalysisResults& results = ok(outcome);
  // No case was asked for by itself, so case 1 may serve the combination but must not appear among
  // the results.
  EXPECT_TRUE(results.results.empty());
  ASSERT_EQ(results.combination_results.count(1), 1u);
  EXPECT_EQ(*results.combination_results.at(1).displacements.at(2).ux, 0.0);
}

TEST(StaticAnalysis, WarningsTravelWithEveryResult) {
  core::Model model = continuous_beam({4.0});
  add_load_case(model, 2, "empty");  // an empty case is worth a warning, never a failure
  add_nodal_load(model, 1, 1, 2, 1000.0, 0.0);
  // Validated with the same ids as the analysis, so that the two lists can be compared one by one.
  const auto diagnostics = core::validate_for_analysis(model, {1, 2}, {});
  ASSERT_FALSE(core::has_errors(diagnostics));
  // Without at least one warning the loop below would compare nothing and pass.
  ASSERT_FALSE(diagnostics.empty());
  const auto outcome = analyze_static(model, {1, 2}, {}, core::AnalysisOrder::FirstOrder);
  const AnalysisResults& results = ok(outcome);
  for (const core::Id id : {1u, 2u}) {
    const auto& warnings = results.results.at(id).warnings;
    // Each result gets the full list, so the result of case 1 also has the warning about the empty
    // case 2.
    ASSERT_EQ(warnings.size(), diagnostics.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_EQ(warnings[i].message, diagnostics[i].message);
      EXPECT_EQ(warnings[i].subject, diagnostics[i].subject);
    }
  }
}

TEST(StaticAnalysis, AnErrorDiagnosticRefusesTheModelWithAllDiagnostics) {
  core::Model model = continuous_beam({4.0});
  add_nodal_load(model, 1, 1, 2, 1000.0, 0.0);
  // A member on a section that does not exist, and a request for a case that does not.
  core::Member broken = model.members.at(1);
  broken.section_id = 99;
  ASSERT_TRUE(core::replace_member(model, broken).has_value());
  // Uses the same ids as the request, so the expected list covers both the missing section and the
  // missing case 7.
  const auto expected = core::validate_for_analysis(model, {1, 7}, {});
  // The refusal must be the same in both orders, whatever else second order does to the model.
  for (const core::AnalysisOrder order : {core::AnalysisOrder::FirstOrder, core::AnalysisOrder::SecondOrder}) {
    const auto outcome = analyze_static(model, {1, 7}, {}, order);
    ASSERT_FALSE(outcome.has_value());
    const auto* failed = std::get_if<AnalysisError::ValidationFailed>(&outcome.error().kind);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->diagnostics, expected);
    EXPECT_EQ(analysis_error_diagnostics(outcome.error()), expected);
    // The text counts errors only, while the error itself holds the whole list, warnings included.
    std::size_t errors = 0;
    for (const auto& d : expected) errors += d.severity == core::Severity::Error ? 1 : 0;
    EXPECT_EQ(fmt_analysis_error(outcome.error()),
              "model validation failed with " + std::to_string(errors) + " error(s)");
  }
}

/// Two pinned columns with a beam hinged at both ends: free to sway.
core::Model sway_mechanism() {
  core::Model model = portal_frame(6.0, 4.0);
  core::Support pin;
  pin.ux = true;
  pin.uy = true;
  // Replaces the clamped base of the portal by one that holds the position and leaves the rotation
  // free.
  core::put_support(model, 1, pin);
  core::put_support(model, 4, pin);
  core::Member beam = model.members.at(2);
  // With hinges at both beam ends no moment links the columns, so each can turn about its base and
  // nothing resists sway.
  beam.releases.start_moment = true;
  beam.releases.end_moment = true;
  EXPECT_TRUE(core::replace_member(model, beam).has_value());
  add_nodal_load(model, 1, 1, 2, 1000.0, 0.0);
  return model;
}

TEST(StaticAnalysis, AnUnstableModelFailsWithTheDegreesOfFreedomOfItsMechanism) {
  const core::Model model = sway_mechanism();
  // The factorisation fails at the first solve, which names its load case; with
  // nothing to solve it fails on its own and names none.
  struct Row {
    std::vector<core::Id> cases;
    std::string prefix;
  };
  // The second row asks for nothing at all and must still fail, because the stiffness is
  // factorised even without a load case.
  for (const Row& row : std::vector<Row>{{{1}, "load case 1: "}, {{}, ""}}) {
    const auto outcome = analyze_static(model, row.cases, {}, core::AnalysisOrder::FirstOrder);
    ASSERT_FALSE(outcome.has_value()) << row.prefix;
    const auto* fem = std::get_if<AnalysisError::Fem>(&outcome.error().kind);
    ASSERT_NE(fem, nullptr) << row.prefix;
    // The error names a load case only when there was one to solve.
    EXPECT_EQ(fem->subject.has_value(), !row.cases.empty());
    const auto* singular = std::get_if<fem::FemError::SingularStiffness>(&fem->error.kind);
    ASSERT_NE(singular, nullptr) << fmt_analysis_error(outcome.error());
    // Has to stop the test if the list is empty, since its first entry is read below.
    ASSERT_FALSE(singular->dofs.empty());
    const std::string text = fmt_analysis_error(outcome.error());
    EXPECT_THAT(text, StartsWith(row.prefix + "FEM002: the stiffness matrix is singular or nearly singular"));
    EXPECT_THAT(text, HasSubstr(fem::dof_text(singular->dofs.front())));
    const auto diagnostics = analysis_error_diagnostics(outcome.error());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].code, core::DiagnosticCode::Fem002);
    EXPECT_THAT(diagnostics[0].message, StartsWith(row.prefix + "the stiffness matrix is singular or nearly singular"));
    // The diagnostic points to the node of the first degree of freedom in the mechanism.
    EXPECT_EQ(diagnostics[0].subject, (core::EntityRef{core::EntityKind::Node, singular->dofs.front().node}));
  }
}

TEST(StaticAnalysis, BothListsEmptySucceedsWithEmptyMaps) {
  const core::Model model = continuous_beam({4.0});
  // The same empty request fails on a mechanism; here the beam is stable, so the answer is a
  // success with nothing in it.
  const auto outcome = analyze_static(model, {}, {}, core::AnalysisOrder::FirstOrder);
  const AnalysisResults& results = ok(outcome);
  EXPECT_TRUE(results.results.empty());
  EXPECT_TRUE(results.combination_results.empty());
}

TEST(StaticAnalysis, DefaultOrderFollowsTheSettings) {
  core::Model model = continuous_beam({4.0});
  add_nodal_load(model, 1, 1, 2, 1000.0, 0.0);
  EXPECT_EQ(ok(analyze_static_default_order(model, {1}, {})).results.at(1).order, core::AnalysisOrder::FirstOrder);
  // Only the setting changes between the two calls, so the order in the result must come from the
  // model.
  model.analysis.order = core::AnalysisOrder::SecondOrder;
  EXPECT_EQ(ok(analyze_static_default_order(model, {1}, {})).results.at(1).order, core::AnalysisOrder::SecondOrder);
}

TEST(StaticAnalysis, CaseIdHelpers) {
  core::Model model = continuous_beam({4.0});
  add_load_case(model, 3, "other");
  // Case 3 appears twice, once with factor 0, and must count once.
  add_combination(model, 1, {{3, 0.0}, {1, 2.0}, {3, 1.0}});
  EXPECT_EQ(sorted_unique_case_ids({5, 2, 5, 1}), (std::set<core::Id>{1, 2, 5}));
  // There is no combination 9; its id is passed over without an error, and only the cases of
  // combination 1 come back.
  EXPECT_EQ(combination_case_ids(model, {1, 9}), (std::set<core::Id>{1, 3}));
  const std::vector<core::Diagnostic> mixed{{std::nullopt, "a", core::Severity::Warning, core::DiagnosticCode::Fem101},
                                            {std::nullopt, "b", core::Severity::Error, core::DiagnosticCode::Fem003},
                                            {std::nullopt, "c", core::Severity::Warning, core::DiagnosticCode::Fem103}};
  // Keeps the entries of the given severity in their original order, so the error between the two
  // warnings drops out.
  const auto warnings = warning_diagnostics(mixed, core::Severity::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].message, "a");
  EXPECT_EQ(warnings[1].message, "c");
}

}  // namespace
}  // namespace corvalith::analysis
