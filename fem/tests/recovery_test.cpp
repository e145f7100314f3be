// Recovery of a solution from free displacements: dimension checks, zero
// states, truss end forces, released ends, and the axial-force helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"
#include "elements/frame_element_internal.hpp"
#include "frame_models.hpp"
#include "recovery_internal.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;
using C = DofComponent;

// Checks how free displacements become reactions, member end forces and axial forces. Some tests
// prepare the problem and hand recover_reactions vectors of their own, to reach its error paths;
// others solve a whole model and compare with results worked out by hand. The shared model is this
// cantilever of length 4, clamped at node 1 and free at node 2, so three equations are constrained
// and three are free, which sets the vector length of 3 used in the tests. The axial-force helpers
// take an element record, and the mean also needs the solution and its grouped loads.
core::Model cantilever() {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 4, 0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  add_load_case(model, 1);
  return model;
}

TEST(RecoverReactions, ChecksEveryDimension) {
  const core::Model model = cantilever();
  const auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  const SplitLoads loads{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  const std::vector<double> u_f(3, 0.0);
  struct Case {
    const char* text;
    SplitLoads loads;
    std::vector<double> u_f;
    bool wrong_block = false;
  };
  // Each row spoils one size and keeps the others right, so the message must name exactly that
  // quantity: four entries in F_c give "is 4, expected 3".
  const std::vector<Case> cases{
      {"free displacement vector u_f is 5, expected 3", loads, std::vector<double>(5, 0.0)},
      {"prescribed displacement vector u_c is 1, expected 3", {loads.f_f, loads.f_c, {0.0}}, u_f},
      {"free load vector F_f is 0, expected 3", {{}, loads.f_c, loads.u_c}, u_f},
      {"constrained load vector F_c is 4, expected 3", {loads.f_f, {1, 2, 3, 4}, loads.u_c}, u_f},
      {"K_cf columns is 2, expected 3", loads, u_f, true},
  };
  for (const Case& c : cases) {
    // The blocks are copied for each case, so the narrowed K_cf of the last row cannot leak into
    // the prepared problem.
    StiffnessBlocks blocks = problem->blocks;
    if (c.wrong_block) blocks.k_cf.ncols = 2;
    const auto solution =
        recover_reactions(problem->dof_map, problem->elements, {}, problem->partition, blocks, c.loads, c.u_f);
    ASSERT_FALSE(solution);
    EXPECT_EQ(fem_error_text(solution.error()), c.text);
  }
}

TEST(RecoverReactions, ZeroLoadsGiveTheZeroSolution) {
  const core::Model model = cantilever();
  const CaseSolution s = solve(model, 1);
  EXPECT_EQ(s.displacements, std::vector<double>(6, 0.0));
  ASSERT_EQ(s.reactions.size(), 3u);
  for (const Reaction& r : s.reactions) EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(s.member_end_forces[0].local_forces, (std::array<double, 6>{}));
  EXPECT_EQ(s.force_scale, 0.0);
  EXPECT_EQ(s.moment_scale, 0.0);
  // With both scales zero, a residual formed as 0/0 would be NaN, which compares unequal to
  // everything and would fail here.
  EXPECT_EQ(s.algebraic_residual, 0.0);
}

TEST(RecoverReactions, ElementLoadOnAMemberWithoutElement) {
  const core::Model model = cantilever();
  const auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  const SplitLoads loads{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  // The model has member 1 only. The split loads and u_f have the right sizes, so the error must
  // come from the lookup of member 99.
  std::vector<ElementLoad> element_loads{{std::nullopt, LocalPointForce{1.0, 0.0, 5.0}, 99}};
  const auto solution = recover_reactions(problem->dof_map, problem->elements, std::move(element_loads),
                                          problem->partition, problem->blocks, loads, std::vector<double>(3, 0.0));
  ASSERT_FALSE(solution);
  EXPECT_EQ(fem_error_text(solution.error()), "member 99 does not exist");
}

TEST(RecoverReactions, RestrainedTrussUnderTemperatureIsCompressed) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 3, 4);
  add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
  add_support(model, 1, true, true, false);
  add_support(model, 2, true, true, false);
  add_load_case(model, 1);
  add_member_load(model, 1, 1, 1, core::ThermalLoad{25.0, 0.0});
  const CaseSolution s = solve(model, 1);
  const double ea = std::get<TrussRecord>(*element_properties(model)->begin()).ea;
  // Both ends are held, so the free thermal strain 1.2e-5 · 25 = 3e-4 is fully suppressed and the
  // force is EA times it, whatever the bar's length.
  const double force = ea * 1.2e-5 * 25.0;
  const ElementEndForces& f = s.member_end_forces.at(0);
  // End forces act on the bar along its local axis, so compression is positive at the start and
  // negative at the end, while the internal force counts tension as positive and is negative.
  EXPECT_DOUBLE_EQ(f.local_forces[0], force);
  EXPECT_DOUBLE_EQ(f.local_forces[3], -force);
  EXPECT_DOUBLE_EQ(f.internal_forces[0], -force);
  const auto records = element_properties(model);
  const auto mean = mean_axial_force(records->at(0), s, group_loads_by_member(s.element_loads));
  ASSERT_TRUE(mean);
  EXPECT_DOUBLE_EQ(*mean, -force);
  // The support holds the expanding bar back against its axis (3-4-5 direction).
  EXPECT_DOUBLE_EQ(reaction(s, 2, C::Ux), -0.6 * force);
  EXPECT_DOUBLE_EQ(reaction(s, 2, C::Uy), -0.8 * force);
}

TEST(RecoverReactions, ReleasedEndReportsTheMembersOwnRotation) {
  const double length = 3.0;
  const double p = 6e3;
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, length, 0);
  add_node(model, 3, 2 * length, 0);
  add_member(model, 1, 1, 2).releases.end_moment = true;
  add_member(model, 2, 2, 3);
  add_support(model, 1, true, true, true);
  add_support(model, 3, true, true, true);
  add_load_case(model, 1);
  add_nodal_load(model, 1, 1, 2, 0.0, -p, 0.0);
  // Node 2 keeps the rotation of member 2, because member 1 is released from it. Both tips sink
  // under 3000 N each; the left one turns clockwise and the right one counterclockwise, hence the
  // opposite signs for the same magnitude.
  const CaseSolution s = solve(model, 1);
  // Two equal cantilevers share the load at the hinge.
  const double rotation = (p / 2) * length * length / (2.0 * kE * kInertia);
  EXPECT_NEAR(end_forces(s, 1).local_displacements[5], -rotation, 1e-9 * rotation);
  EXPECT_NEAR(displacement(s, 2, C::Rz), rotation, 1e-9 * rotation);
  EXPECT_NEAR(end_forces(s, 2).local_displacements[2], rotation, 1e-9 * rotation);
}

TEST(AxialForceHelpers, ReplaceAndAverage) {
  const core::Model model = cantilever();
  const auto records = element_properties(model);
  ASSERT_TRUE(records);
  const auto tensioned = with_axial_force(records->at(0), 2500.0);
  ASSERT_TRUE(tensioned);
  EXPECT_EQ(std::get<FrameRecord>(*tensioned).element.axial_force, 2500.0);
  // Only the force may change: the equations the element is assembled into stay as they were.
  EXPECT_EQ(std::get<FrameRecord>(*tensioned).dofs, std::get<FrameRecord>(records->at(0)).dofs);

  TrussRecord truss;
  truss.member = 4;
  truss.length = 1.0;
  const auto nan = with_axial_force(ElementRecord{truss}, std::nan(""));
  ASSERT_FALSE(nan);
  EXPECT_EQ(fem_error_text(nan.error()), "member 4: axial force NaN N is not finite");
  const auto set = with_axial_force(ElementRecord{truss}, -3.0);
  ASSERT_TRUE(set);
  EXPECT_EQ(std::get<TrussRecord>(*set).axial_force, -3.0);

  const CaseSolution s = solve(model, 1);
  // The solution holds member 1 only, so a record for member 4 must give an error and not a mean
  // of zero.
  const auto missing = mean_axial_force(ElementRecord{truss}, s, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(fem_error_text(missing.error()), "member 4 does not exist");
}

TEST(AxialForceHelpers, MeanIncludesDistributedAxialLoad) {
  core::Model model = cantilever();
  add_member_load(model, 1, 1, 1, core::UniformLoad{-1000.0, 0.0});
  const CaseSolution s = solve(model, 1);
  const auto records = element_properties(model);
  // The force runs from −4000 N at the clamp to 0 at the free end. The end force at the clamp
  // alone would give −4000, so the mean needs the span loads as well, passed here grouped by
  // member.
  const auto mean = mean_axial_force(records->at(0), s, group_loads_by_member(s.element_loads));
  ASSERT_TRUE(mean);
  // The load points at the clamp: N(x) = −1000·(4 − x), mean −2000 N.
  EXPECT_NEAR(*mean, -2000.0, 1e-9);
}

}  // namespace
}  // namespace corvalith::fem
