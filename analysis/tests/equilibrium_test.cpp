// The global balance of loads and reactions.

#include "corvalith/analysis/equilibrium.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "analysis_models.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "equilibrium_internal.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;

// Prepares the model as given, without subdividing its members, and solves a single load case
// unfactored. The balance of such a solution closes only when the same case is passed to
// compute_load_balance with the factor 1.0, as the tests below do.
fem::CaseSolution solve(const core::Model& model, core::Id load_case) {
  auto problem = fem::prepare_problem(model);
  EXPECT_TRUE(problem.has_value());
  auto solution = fem::solve_load_case(*problem, model, load_case);
  EXPECT_TRUE(solution.has_value()) << fem::fem_error_text(solution.error());
  return std::move(solution).value();
}

// The load is 10 kN/m over 4 m, so 40 kN act downwards and the two supports return 40 kN. Forces
// and moments must cancel to rounding, not exactly, hence the absolute tolerances on them.
TEST(Equilibrium, SimplySupportedBeamUnderUniformLoad) {
  core::Model model = continuous_beam({4.0});
  add_member_load(model, 1, 1, 1, core::UniformLoad{0.0, -10000.0});
  const fem::CaseSolution solution = solve(model, 1);
  const LoadBalance b = compute_load_balance(model, {{1, 1.0}}, solution);
  // Moments are taken about the middle of the box around the nodes. For x from 0 to 4 that is 2.0,
  // which doubles hold exactly, so equality is safe to ask for.
  EXPECT_EQ(b.moment_reference, (std::array<double, 2>{2.0, 0.0}));
  EXPECT_NEAR(b.force_y, 0.0, 1e-8);
  EXPECT_NEAR(b.moment_z, 0.0, 1e-7);
  EXPECT_EQ(b.second_order_moment, 0.0);
  // Sf = 40 kN applied + 40 kN of reactions, L = 4 m; the solution's scales count when larger.
  EXPECT_NEAR(b.moment_divisor, 4.0 * std::fmax(80000.0, solution.force_scale) + std::fmax(0.0, solution.moment_scale),
              1e-6);
  EXPECT_EQ(b.tolerance, 1e-8);
  EXPECT_TRUE(load_balance_passed(b));
}

// About the middle of the beam, x = 1.5, the tip load gives -5000 * 1.5 = -7500 and the upward
// reaction at x = 0 gives another -7500. Only the fixed-end moment of +15000 closes the sum, so
// this balance fails if reaction moments are left out.
TEST(Equilibrium, CantileverTipLoadBalancesThroughTheFixedEndMoment) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 3.0, 0.0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  add_nodal_load(model, 1, 1, 2, 0.0, -5000.0);
  const fem::CaseSolution solution = solve(model, 1);
  const LoadBalance b = compute_load_balance(model, {{1, 1.0}}, solution);
  EXPECT_TRUE(load_balance_passed(b));
  // Sm = |15 kN·m| of the fixed-end moment; Sf = 10 kN.
  EXPECT_NEAR(b.moment_divisor, 3.0 * 10000.0 + 15000.0, 1e-6);
}

// Case 1 is listed twice, the second time with factor 0, which must add nothing. The horizontal
// force acts at the height of the reference point, so it has no lever arm and the moment is 1.5 *
// 400 = 600 alone. The divisor is 4 * 1350 + 600 = 6000.
TEST(Equilibrium, FactorsScaleTheAppliedLoads) {
  core::Model model = continuous_beam({4.0});
  add_load_case(model, 2, "live");
  add_nodal_load(model, 1, 1, 2, 1000.0, 0.0);
  add_nodal_load(model, 2, 2, 2, 0.0, 0.0, 400.0);
  // No reactions: the applied loads alone remain in the sums.
  fem::CaseSolution none;
  const LoadBalance b = compute_load_balance(model, {{1, 1.35}, {2, 1.5}, {1, 0.0}}, none);
  EXPECT_DOUBLE_EQ(b.force_x, 1350.0);
  EXPECT_DOUBLE_EQ(b.moment_z, 600.0);
  EXPECT_DOUBLE_EQ(b.moment_divisor, 4.0 * 1350.0 + 600.0);
}

// An empty solution brings no reactions, which leaves the weights alone in the sums. The members
// weigh in proportion to their lengths, 4 and 2, with arms of -1 and +2 about x = 3, so the
// expected moment is zero although the force is not.
TEST(Equilibrium, SelfWeightAddsTheWeightOfEveryMember) {
  core::Model model = continuous_beam({4.0, 2.0});
  core::LoadCase lc = model.load_cases.at(1);
  lc.include_self_weight = true;
  ASSERT_TRUE(core::replace_load_case(model, lc).has_value());
  const double rho_a = core::member_section_stiffness(model, model.members.at(1))->mass_per_length;
  const LoadBalance b = compute_load_balance(model, {{1, 1.0}}, fem::CaseSolution{});
  EXPECT_NEAR(b.force_y, -rho_a * 9.80665 * 6.0, 1e-9);
  // Weights at x = 2 and 5 about the reference point x = 3.
  EXPECT_NEAR(b.moment_z, -rho_a * 9.80665 * (4.0 * -1.0 + 2.0 * 2.0), 1e-9);
  // With the reactions of a real solve the same weights must balance, so the solver and the
  // balance have to agree on the self weight.
  EXPECT_TRUE(load_balance_passed(compute_load_balance(model, {{1, 1.0}}, solve(model, 1))));
}

// The members' table stands in for reading each member from the model: the same bits with self weight,
// an inclined member and member loads of every kind, for a case and a combination; a table of another
// model is not read.
TEST(Equilibrium, TheMembersTableChangesNoBit) {
  // Member ids with a gap are searched for in the table, ids without one are placed by their distance.
  for (const core::Id third : {core::Id{7}, core::Id{3}}) {
    SCOPED_TRACE(third);
    core::Model model = continuous_beam({4.0, 2.0});
    // Running from node 2 at (4, 0) to (1, 3), this member is inclined, so local, global and
    // projected loads on it resolve differently.
    add_node(model, 10, 1.0, 3.0);
    add_member(model, third, 2, 10);
    add_support(model, 10, true, true, false);
    core::LoadCase lc = model.load_cases.at(1);
    lc.include_self_weight = true;
    ASSERT_TRUE(core::replace_load_case(model, lc).has_value());
    add_load_case(model, 2, "live");
    using CS = core::CoordinateSystem;
    add_member_load(model, 1, 1, third, core::UniformLoad{300.0, -1000.0}, CS::Local);
    add_member_load(model, 2, 2, third, core::LinearlyVaryingLoad{0.5, 2.0, 0.0, -100.0, 50.0, -400.0},
                    CS::GlobalProjected);
    add_member_load(model, 3, 2, 1, core::ConcentratedForceLoad{1.0, 20.0, -50.0}, CS::Local);
    add_member_load(model, 4, 2, 2, core::ConcentratedMomentLoad{0.5, 70.0}, CS::Global);
    add_member_load(model, 5, 1, 2, core::PartialUniformLoad{0.25, 1.5, 10.0, -30.0}, CS::Global);
    auto problem = fem::prepare_problem(model);
    ASSERT_TRUE(problem);
    const auto solution = fem::solve_load_case(*problem, model, 1);
    ASSERT_TRUE(solution);

    const BalanceMembers table = balance_members(model);
    // The changed id makes the table disagree with the model, and the shifted coordinate would
    // show in the sums if the table were read all the same.
    BalanceMembers foreign = table;
    foreign.members.front().x1 += 1.0;
    foreign.ids.front() += 100;
    // The box of the solution's own numbering, and one of a numbering the solution does not have.
    const BalanceMembers numbered = balance_members(model, problem->dof_map);
    ASSERT_TRUE(numbered.numbering_box.has_value());
    // Dropping one entry gives a numbering of another size than the solution's. The box built from
    // it is then stretched by 5 in x, which would move the moment reference by 2.5 if it were
    // used.
    fem::DofMap shorter = problem->dof_map;
    shorter.dofs.pop_back();
    BalanceMembers misnumbered = balance_members(model, shorter);
    ASSERT_TRUE(misnumbered.numbering_box.has_value() && misnumbered.numbering_box->box.has_value());
    misnumbered.numbering_box->box->max_x += 5.0;
    // Comparing bit patterns is stricter than comparing doubles: it tells 0.0 from -0.0, and it
    // lets a NaN match only the same NaN.
    const auto bits = [](const LoadBalance& b) {
      std::vector<std::uint64_t> all;
      for (const double v : {b.force_x, b.force_y, b.moment_z, b.moment_divisor, b.relative_force, b.relative_moment,
                             b.moment_reference[0], b.moment_reference[1]}) {
        all.push_back(std::bit_cast<std::uint64_t>(v));
      }
      return all;
    };
    // The solution belongs to case 1 alone, so the weighted pair of cases need not balance. That
    // does not matter here, since results are only compared with each other.
    for (const std::vector<WeightedCase>& cases :
         {std::vector<WeightedCase>{{1, 1.0}}, std::vector<WeightedCase>{{1, 1.35}, {2, -1.5}}}) {
      const LoadBalance plain = compute_load_balance(model, cases, *solution, problem->case_loads);
      for (const BalanceMembers* given :
           std::initializer_list<const BalanceMembers*>{&table, &foreign, &numbered, &misnumbered}) {
        EXPECT_EQ(bits(compute_load_balance(model, cases, *solution, problem->case_loads, given)), bits(plain));
      }
      // Leaving out the prepared case loads as well must still give the same bits, so they too are
      // only a shortcut.
      EXPECT_EQ(bits(compute_load_balance(model, cases, *solution)), bits(plain));
    }
  }
}

// The member is 2 long at 30 degrees, and moments are about its start.
TEST(Equilibrium, MemberLoadResultantsByKindAndAxes) {
  const double c30 = std::cos(std::numbers::pi / 6.0);
  const double s30 = std::sin(std::numbers::pi / 6.0);
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 2.0 * c30, 2.0 * s30);
  add_member(model, 1, 1, 2);
  // force_sum adds the absolute global components, while moment_sum takes applied couples only and
  // not the moments of forces.
  struct Row {
    core::MemberLoadKind load;
    core::CoordinateSystem system;
    double fx, fy, m, force_sum, moment_sum;
  };
  using CS = core::CoordinateSystem;
  // In the first row the projected load acts on the horizontal length 2 * c30, giving -3464 at the
  // arm c30 and a moment of -3000. The triangular load totals 300 with its centroid at two thirds
  // of the length, 4/3. A thermal load has no resultant, so its row is all zeros.
  const std::vector<Row> rows{
      {core::UniformLoad{0.0, -2000.0}, CS::GlobalProjected, 0.0, -2000.0 * c30 * 2.0, -4000.0 * c30 * c30,
       4000.0 * c30, 0.0},
      {core::UniformLoad{0.0, -1000.0}, CS::Local, 1000.0 * s30 * 2.0, -1000.0 * c30 * 2.0, -2000.0,
       2000.0 * (s30 + c30), 0.0},
      {core::PartialUniformLoad{0.5, 1.5, 100.0, 0.0}, CS::Global, 100.0, 0.0, -100.0 * 1.0 * s30, 100.0, 0.0},
      {core::LinearlyVaryingLoad{0.0, 2.0, 0.0, 0.0, 0.0, -300.0}, CS::Global, 0.0, -300.0, -300.0 * (4.0 / 3.0) * c30,
       300.0, 0.0},
      {core::ConcentratedForceLoad{1.0, 0.0, -50.0}, CS::Local, 50.0 * s30, -50.0 * c30, -50.0, 50.0 * (s30 + c30),
       0.0},
      {core::ConcentratedMomentLoad{1.0, 70.0}, CS::Global, 0.0, 0.0, 70.0, 0.0, 70.0},
      {core::ThermalLoad{20.0, 5.0}, CS::Local, 0.0, 0.0, 0.0, 0.0, 0.0},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    BalanceSums sums;  // moments about the member's start
    member_load_resultant(sums, model, 1, rows[i].load, rows[i].system, 1.0);
    EXPECT_NEAR(sums.fx, rows[i].fx, 1e-9) << "row " << i;
    EXPECT_NEAR(sums.fy, rows[i].fy, 1e-9) << "row " << i;
    EXPECT_NEAR(sums.m, rows[i].m, 1e-9) << "row " << i;
    EXPECT_NEAR(sums.force_sum, rows[i].force_sum, 1e-9) << "row " << i;
    EXPECT_NEAR(sums.moment_sum, rows[i].moment_sum, 1e-9) << "row " << i;
  }
  BalanceSums missing;
  // A thermal load adds nothing by itself, so the NaN can come only from the failed lookup of
  // member 9.
  member_load_resultant(missing, model, 9, core::ThermalLoad{1.0, 0.0}, CS::Local, 1.0);
  EXPECT_TRUE(std::isnan(missing.m)) << "a missing member poisons the sums";
}

// A single node has no extent and there are no loads, so the divisors vanish. The relative
// residuals must then be 0 and not the NaN of 0/0.
TEST(Equilibrium, DegenerateModels) {
  core::Model one = base_model();
  add_node(one, 1, 3.0, -2.0);
  fem::CaseSolution nothing;
  LoadBalance b = compute_load_balance(one, {}, nothing);
  EXPECT_EQ(b.moment_reference, (std::array<double, 2>{3.0, -2.0}));
  EXPECT_EQ(b.relative_force, 0.0);
  EXPECT_EQ(b.relative_moment, 0.0);
  EXPECT_TRUE(load_balance_passed(b));
  // A load case that does not exist fails the check.
  b = compute_load_balance(one, {{5, 1.0}}, nothing);
  EXPECT_TRUE(std::isnan(b.relative_force));
  EXPECT_FALSE(load_balance_passed(b));
}

// The limit is inclusive: 1e-8 passes and 2e-8 fails, for each of the three values by itself. The
// -inf row matters because a bare "not above the tolerance" comparison would accept it.
TEST(Equilibrium, PassedNeedsThreeFiniteValuesWithinTolerance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double force, moment, algebraic;
    bool passed;
  };
  for (const Row& row : std::vector<Row>{{0, 0, 0, true},
                                         {1e-8, 1e-8, 1e-8, true},
                                         {2e-8, 0, 0, false},
                                         {0, 2e-8, 0, false},
                                         {0, 0, 2e-8, false},
                                         {nan, 0, 0, false},
                                         {0, inf, 0, false},
                                         {0, 0, -inf, false}}) {
    LoadBalance b;
    b.relative_force = row.force;
    b.relative_moment = row.moment;
    b.algebraic_relative = row.algebraic;
    EXPECT_EQ(load_balance_passed(b), row.passed) << row.force << " " << row.moment << " " << row.algebraic;
  }
}

}  // namespace
}  // namespace corvalith::analysis
