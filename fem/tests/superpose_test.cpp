// Superposition of case solutions: equal to the solve of the summed loads, and
// its checks of factors, numbering and model revision.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "assembly/sparse.hpp"
#include "corvalith/fem/recovery_plan.hpp"
#include "corvalith/fem/superpose.hpp"
#include "frame_models.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;
using C = DofComponent;

// A portal frame on a fixed base and an inclined sprung roller, with three cases:
// 1 nodal loads, 2 member loads and a settlement, 3 the sum 1.35·case 1 + 1.5·case 2.
core::Model portal_with_cases() {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 0, 3);
  add_node(model, 3, 4, 3);
  add_node(model, 4, 4, 0);
  add_member(model, 1, 1, 2);
  // The release leaves member 2 without a moment at its end, at node 3, while member 3 still
  // carries one there.
  add_member(model, 2, 2, 3).releases.end_moment = true;
  add_member(model, 3, 4, 3);
  add_support(model, 1, true, true, true);
  // The roller is turned by π/9, which is 20°, and has springs. Its inclination matters to the
  // tests: the one on kept loads has to set the angle back to zero first.
  add_support(model, 4, false, true, false, std::numbers::pi / 9, {2e6, 0.0, 5e5});
  // Case 3 writes these factors into its loads, and the tests pass the same numbers as term
  // factors. Both places must change together.
  const double a = 1.35;
  const double b = 1.5;
  add_load_case(model, 1);
  add_load_case(model, 2).support_displacements[1] = {0.0, -0.004, 0.0};
  // Only case 2 settles, so the sum holds 1.5 · −0.004 = −0.006 and nothing from case 1.
  add_load_case(model, 3).support_displacements[1] = {0.0, b * -0.004, 0.0};
  add_nodal_load(model, 1, 1, 2, 5e3, 0.0, 0.0);
  add_nodal_load(model, 2, 1, 3, 0.0, -8e3, 1e3);
  // Case 1 scaled by 1.35: 5e3 becomes 6750, −8e3 becomes −10800 and the moment 1e3 becomes 1350.
  add_nodal_load(model, 3, 3, 2, a * 5e3, 0.0, 0.0);
  add_nodal_load(model, 4, 3, 3, 0.0, a * -8e3, a * 1e3);
  add_member_load(model, 1, 2, 2, core::UniformLoad{0.0, -4e3}, core::CoordinateSystem::Global);
  add_member_load(model, 2, 2, 1, core::ConcentratedForceLoad{1.0, 2e3, 0.0});
  add_member_load(model, 3, 3, 2, core::UniformLoad{0.0, b * -4e3}, core::CoordinateSystem::Global);
  // Only the force is scaled, from 2e3 to 3e3; its position 1.0 along the member stays, or the sum
  // would be another load.
  add_member_load(model, 4, 3, 1, core::ConcentratedForceLoad{1.0, b * 2e3, 0.0});
  return model;
}

// The three parts belong together: the problem is prepared from this very model and the cases are
// solved with both. A later edit of the model makes superposition refuse the problem.
struct Solved {
  core::Model model;
  PreparedProblem problem;
  // Case id i is at index i − 1.
  std::vector<CaseSolution> cases;  // cases 1, 2, 3
};

// The problem is prepared after the model has its place in s, and the cases are solved in the
// order of their ids, on which the indices into s.cases rely.
Solved solve_all() {
  Solved s{portal_with_cases(), {}, {}};
  auto problem = prepare_problem(s.model);
  EXPECT_TRUE(problem);
  s.problem = std::move(*problem);
  for (const core::Id id : {1, 2, 3}) {
    auto solution = solve_load_case(s.problem, s.model, id);
    EXPECT_TRUE(solution) << (solution ? "" : fem_error_text(solution.error()));
    s.cases.push_back(std::move(*solution));
  }
  return s;
}

// A sum of solutions rounds differently from one solve of the summed loads, so values are compared
// within a relative tolerance plus a small absolute one, which lets rounding noise pass where zero
// is expected. A force of 5e3 may differ by 5e3 · 1e-8 + 1e-6 = 5.1e-5. Reactions must also come
// in the same order of degrees of freedom.
void expect_same_state(const CaseSolution& actual, const CaseSolution& expected) {
  ASSERT_EQ(actual.displacements.size(), expected.displacements.size());
  for (std::size_t i = 0; i < expected.displacements.size(); ++i) {
    EXPECT_NEAR(actual.displacements[i], expected.displacements[i],
                1e-10 * std::abs(expected.displacements[i]) + 1e-15);
  }
  ASSERT_EQ(actual.reactions.size(), expected.reactions.size());
  for (std::size_t i = 0; i < expected.reactions.size(); ++i) {
    EXPECT_EQ(actual.reactions[i].dof, expected.reactions[i].dof);
    EXPECT_NEAR(actual.reactions[i].value, expected.reactions[i].value,
                1e-8 * std::abs(expected.reactions[i].value) + 1e-6);
  }
  ASSERT_EQ(actual.member_end_forces.size(), expected.member_end_forces.size());
  for (std::size_t m = 0; m < expected.member_end_forces.size(); ++m) {
    for (std::size_t i = 0; i < 6; ++i) {
      const double e = expected.member_end_forces[m].local_forces[i];
      EXPECT_NEAR(actual.member_end_forces[m].local_forces[i], e, 1e-8 * std::abs(e) + 1e-6);
    }
  }
}

TEST(SuperposeSolutions, EqualsTheSolveOfTheSummedLoads) {
  const Solved s = solve_all();
  const std::vector<SuperposeTerm> terms{{1, 1.35, s.cases[0]}, {2, 1.5, s.cases[1]}};
  const auto combined = superpose_solutions(s.problem, s.model, terms);
  ASSERT_TRUE(combined) << fem_error_text(combined.error());
  expect_same_state(*combined, s.cases[2]);
  EXPECT_LT(combined->algebraic_residual, 1e-12);
  // Element loads of each term stay separate records, scaled by their factor.
  ASSERT_EQ(combined->element_loads.size(), 2u);
  // Case 1 has nodal loads only, so both records come from the second term.
  EXPECT_EQ(combined->element_loads[0].member_load, 1u);
  // Exact equality holds because 1.5 · 2000 = 3000 has no rounding in a double.
  EXPECT_EQ(std::get<LocalPointForce>(combined->element_loads[1].load).fx, 1.5 * 2e3);
  // The scale adds up the sizes of the terms, not the size of their sum.
  EXPECT_GE(combined->force_scale, 1.35 * s.cases[0].force_scale + 1.5 * s.cases[1].force_scale);
}

// The loads a case was solved with stand in for a new assembly: the combination
// comes out bit for bit the same either way.
TEST(SuperposeSolutions, KeptCaseLoadsGiveTheSameBitsAsAssemblingThemAgain) {
  Solved s{portal_with_cases(), {}, {}};
  s.model.supports[4].angle = 0.0;  // inclined supports always assemble again
  // The angle was set directly in the model, so the revision is raised by hand, before
  // prepare_problem takes it over.
  ++s.model.revision;
  auto problem = prepare_problem(s.model);
  ASSERT_TRUE(problem);
  s.problem = std::move(*problem);
  std::vector<CaseSolution> kept;
  std::vector<CaseSolution> bare;
  for (const core::Id id : {1, 2}) {
    auto solution = solve_load_case(s.problem, s.model, id);
    ASSERT_TRUE(solution);
    ASSERT_TRUE(solution->applied_loads);
    EXPECT_EQ(solution->applied_loads->load_case, id);
    // The copy must be taken before the reset below, so that the two lists differ in nothing but
    // the kept loads.
    kept.push_back(*solution);
    solution->applied_loads.reset();
    bare.push_back(std::move(*solution));
  }
  // Case 1 comes twice and case 2 with a negative factor, so repeated and subtracted terms are
  // covered too.
  const std::vector<SuperposeTerm> with_loads{{1, 1.35, kept[0]}, {2, -1.5, kept[1]}, {1, 0.5, kept[0]}};
  const std::vector<SuperposeTerm> without{{1, 1.35, bare[0]}, {2, -1.5, bare[1]}, {1, 0.5, bare[0]}};
  const auto a = superpose_solutions(s.problem, s.model, with_loads);
  const auto b = superpose_solutions(s.problem, s.model, without);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->displacements, b->displacements);
  EXPECT_EQ(a->reactions, b->reactions);
  EXPECT_EQ(a->member_end_forces, b->member_end_forces);
  EXPECT_EQ(a->element_loads, b->element_loads);
  EXPECT_EQ(a->force_scale, b->force_scale);
  EXPECT_EQ(a->moment_scale, b->moment_scale);
  EXPECT_EQ(a->algebraic_residual, b->algebraic_residual);
  // The combination itself keeps no loads, even when all its terms do.
  EXPECT_FALSE(a->applied_loads);

  // Loads kept for another case than the term names are not used.
  const std::vector<SuperposeTerm> misnamed{{9, 1.0, kept[0]}};
  EXPECT_FALSE(superpose_solutions(s.problem, s.model, misnamed));
}

// Every end-force value as its bits: a zero's sign shows too.
std::vector<std::uint64_t> end_force_bits(const CaseSolution& solution) {
  std::vector<std::uint64_t> bits;
  for (const ElementEndForces& forces : solution.member_end_forces) {
    // The order is fixed: member by member, then forces, internal forces and displacements, so
    // equal vectors mean equal bits at equal places. The list of pointers needs all three arrays
    // to have one type.
    for (const auto* values : {&forces.local_forces, &forces.internal_forces, &forces.local_displacements}) {
      for (const double v : *values) bits.push_back(std::bit_cast<std::uint64_t>(v));
    }
  }
  return bits;
}

// End forces go through their bits, which tells −0 from +0; the other fields use their own
// equality, without a tolerance.
void expect_same_bits(const CaseSolution& a, const CaseSolution& b) {
  EXPECT_EQ(a.displacements, b.displacements);
  EXPECT_EQ(a.reactions, b.reactions);
  EXPECT_EQ(end_force_bits(a), end_force_bits(b));
  EXPECT_EQ(a.element_loads, b.element_loads);
  EXPECT_EQ(a.force_scale, b.force_scale);
  EXPECT_EQ(a.moment_scale, b.moment_scale);
  EXPECT_EQ(a.algebraic_residual, b.algebraic_residual);
}

// The plan's record facts stand in for working them out per case: loaded and unloaded frames, a
// released one, a bar, springs, a settlement and an inclined support come out bit for bit the same,
// for cases and combinations; a plan of other records is not read.
TEST(SuperposeSolutions, ARecoveryPlanChangesNoBit) {
  core::Model model = portal_with_cases();
  add_node(model, 5, 8, 3);
  add_member(model, 4, 3, 5, core::MemberKind::Truss2d);
  add_support(model, 5, true, true, false);
  // The temperature load is in case 1 only, so case 3 is no longer the sum of the others. That
  // does no harm here, as each result is compared with the same case or combination worked out
  // without a plan.
  add_member_load(model, 5, 1, 4, core::ThermalLoad{20.0, 0.0});
  auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  const RecoveryPlan plan = recovery_plan(*problem);
  // One record per member, in the order they were added: index 1 is the released beam and index 3
  // the bar.
  ASSERT_EQ(plan.records.size(), 4u);
  EXPECT_TRUE(plan.records[0].unloaded_known);
  EXPECT_FALSE(plan.records[1].unloaded_known);  // released
  EXPECT_FALSE(plan.records[3].unloaded_known);  // a bar

  // The element matrices are symmetric to the bit, and so is their sum: the residual may gather.
  EXPECT_TRUE(plan.kff_mirrored);
  EXPECT_EQ(plan.kff_mirrored, sparse_is_mirrored(problem->blocks.k_ff));
  // Clearing the flag is allowed for a mirrored matrix too: it may change how the product is
  // formed, but none of its bits.
  RecoveryPlan scattered = plan;
  scattered.kff_mirrored = false;

  // Three records for four members mark the plan as one of another problem. The absurd norm is
  // there to show if any part of such a plan were still used in a compared number.
  RecoveryPlan foreign = plan;
  foreign.records.pop_back();
  foreign.kff_norm = 1e30;
  std::vector<CaseSolution> planned;
  for (const core::Id id : {1, 2, 3}) {
    // All four recoveries start from this one set of displacements, so a difference between them
    // can come only from the plan.
    auto solved = solve_load_case_displacements(*problem, model, id);
    ASSERT_TRUE(solved);
    const auto without = recover_load_case(*problem, *solved);
    const auto with = recover_load_case(*problem, *solved, plan);
    const auto with_foreign = recover_load_case(*problem, *solved, foreign);
    const auto with_scattered = recover_load_case(*problem, *solved, scattered);
    ASSERT_TRUE(without);
    ASSERT_TRUE(with);
    ASSERT_TRUE(with_foreign);
    ASSERT_TRUE(with_scattered);
    expect_same_bits(*with, *without);
    expect_same_bits(*with_foreign, *without);
    expect_same_bits(*with_scattered, *without);
    // The combinations below are built from the planned recoveries, which have just been shown
    // equal to the unplanned ones.
    planned.push_back(*with);
  }
  const std::vector<SuperposeTerm> terms{{1, 1.35, planned[0]}, {2, -1.5, planned[1]}, {3, 0.5, planned[2]}};
  const auto without = superpose_solutions(*problem, model, terms);
  const auto with = superpose_solutions(*problem, model, terms, &plan);
  const auto with_foreign = superpose_solutions(*problem, model, terms, &foreign);
  const auto with_scattered = superpose_solutions(*problem, model, terms, &scattered);
  ASSERT_TRUE(without);
  ASSERT_TRUE(with);
  ASSERT_TRUE(with_foreign);
  ASSERT_TRUE(with_scattered);
  expect_same_bits(*with, *without);
  expect_same_bits(*with_foreign, *without);
  expect_same_bits(*with_scattered, *without);
}

TEST(SuperposeSolutions, SingleUnitTermReproducesItsCase) {
  const Solved s = solve_all();
  const std::vector<SuperposeTerm> terms{{2, 1.0, s.cases[1]}};
  const auto single = superpose_solutions(s.problem, s.model, terms);
  ASSERT_TRUE(single);
  expect_same_state(*single, s.cases[1]);
  // A factor of 1 leaves the scale exactly as it was, so no tolerance is needed.
  EXPECT_EQ(single->force_scale, s.cases[1].force_scale);
}

TEST(SuperposeSolutions, NoTermsGiveTheZeroSolution) {
  const Solved s = solve_all();
  // The empty sum is a valid request, not an error: each vector keeps its full length and holds
  // zeros.
  const auto zero = superpose_solutions(s.problem, s.model, {});
  ASSERT_TRUE(zero);
  for (const double u : zero->displacements) EXPECT_EQ(u, 0.0);
  for (const Reaction& r : zero->reactions) EXPECT_EQ(r.value, 0.0);
  for (const ElementEndForces& f : zero->member_end_forces) EXPECT_EQ(f.local_forces, (std::array<double, 6>{}));
  EXPECT_TRUE(zero->element_loads.empty());
  // With no loads to measure against, the residual must be 0 and not the NaN that 0/0 would give.
  EXPECT_EQ(zero->algebraic_residual, 0.0);
}

TEST(SuperposeSolutions, CancellingTermsKeepAPositiveScale) {
  const Solved s = solve_all();
  // 1·u − 1·u is exactly zero in every entry, and the third term adds 0·u.
  const std::vector<SuperposeTerm> terms{{1, 1.0, s.cases[0]}, {1, -1.0, s.cases[0]}, {2, 0.0, s.cases[1]}};
  const auto cancelled = superpose_solutions(s.problem, s.model, terms);
  ASSERT_TRUE(cancelled);
  for (const double u : cancelled->displacements) EXPECT_EQ(u, 0.0);
  // The factors count by their size: |1| + |−1| = 2, and the zero factor adds nothing. A scale
  // taken from the cancelled loads would be zero.
  EXPECT_EQ(cancelled->force_scale, 2.0 * s.cases[0].force_scale);
  EXPECT_EQ(cancelled->moment_scale, 2.0 * s.cases[0].moment_scale);
  EXPECT_EQ(cancelled->algebraic_residual, 0.0);
  EXPECT_EQ(cancelled->element_loads.size(), 2u);  // the zero-factor case still contributes its records
}

TEST(SuperposeSolutions, Refusals) {
  // Not const, because the last check edits the model.
  Solved s = solve_all();
  const double nan = std::nan("");
  for (const double factor : {nan, static_cast<double>(INFINITY)}) {
    // Zero times infinity is NaN, so either factor spoils even the entries without load, and the
    // first one, entry 0, is named in the message.
    const std::vector<SuperposeTerm> terms{{1, factor, s.cases[0]}};
    const auto refused = superpose_solutions(s.problem, s.model, terms);
    ASSERT_FALSE(refused);
    EXPECT_EQ(fem_error_text(refused.error()), "numerical failure: right-hand side entry 0 is not finite");
  }

  // A solution of another numbering: the same frame with one more bar.
  core::Model other = portal_with_cases();
  add_node(other, 5, 8, 3);
  // The four frame nodes have three degrees of freedom each, 12 in all. Node 5 is reached by a bar
  // alone and adds two, without a rotation, which makes the 14 in the message.
  add_member(other, 4, 3, 5, core::MemberKind::Truss2d);
  add_support(other, 5, true, true, false);
  const CaseSolution foreign = solve(other, 1);
  const std::vector<SuperposeTerm> mixed{{1, 1.0, foreign}};
  const auto mismatch = superpose_solutions(s.problem, s.model, mixed);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(fem_error_text(mismatch.error()), "DOF map of a superposed solution is 14, expected 12");

  CaseSolution truncated = s.cases[0];
  // The numbering still fits here and only the vector is one short, so this reaches the length
  // check behind the one on the DOF map.
  truncated.displacements.pop_back();
  const std::vector<SuperposeTerm> short_terms{{1, 1.0, truncated}};
  const auto short_vector = superpose_solutions(s.problem, s.model, short_terms);
  ASSERT_FALSE(short_vector);
  EXPECT_EQ(fem_error_text(short_vector.error()), "displacement vector of a superposed solution is 11, expected 12");

  const std::vector<SuperposeTerm> missing{{9, 1.0, s.cases[0]}};
  const auto no_case = superpose_solutions(s.problem, s.model, missing);
  ASSERT_FALSE(no_case);
  EXPECT_EQ(fem_error_text(no_case.error()), "load case 9 does not exist");

  // This has to be the last check, since the problem no longer fits the model afterwards. The call
  // passes no terms: the revision is compared even when there is nothing to add up.
  add_node(s.model, 50, 9, 9);
  const auto changed = superpose_solutions(s.problem, s.model, {});
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), (FemError{FemError::ModelChanged{s.problem.revision, s.model.revision}}));
}

}  // namespace
}  // namespace corvalith::fem
