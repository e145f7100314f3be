// Degrees of freedom, their numbering from element records and their partition
// by the supports, prescribed displacements and the split of load vectors.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

#include "constraints/partition.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "frame_models.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;
using C = DofComponent;

// A failed lookup is recorded as a non-fatal expectation and yields an empty vector, so the
// calling test runs on with an empty map and its own checks fail as well.
std::vector<ElementRecord> records_of(const core::Model& model) {
  auto records = element_properties(model);
  EXPECT_TRUE(records) << (records ? "" : fem_error_text(records.error()));
  return records ? *records : std::vector<ElementRecord>{};
}

TEST(Dof, OrdersByNodeThenComponentAndPrints) {
  // The node outweighs the component: Rz is the last component, yet at node 1 it still sorts
  // before Ux, the first one, of node 2.
  EXPECT_LT((Dof{1, C::Rz}), (Dof{2, C::Ux}));
  EXPECT_LT((Dof{2, C::Ux}), (Dof{2, C::Uy}));
  EXPECT_LT((Dof{2, C::Uy}), (Dof{2, C::Rz}));
  EXPECT_EQ(dof_text({12, C::Rz}), "Rz of node 12");
  EXPECT_EQ(dof_text({3, C::Ux}), "Ux of node 3");
  EXPECT_EQ(dof_component_text(C::Uy), "Uy");
}

// Two frame members meeting at node 2; the releases there decide whether node 2 keeps its rotation.
// Each node's unknowns once, ordered node by node, whatever the size of the ids: those below
// 2^62 are sorted as integers, a map with any larger one as Dofs.
TEST(BuildDofMap, ListsEveryDofOnceInOrderForIdsOfAnySize) {
  constexpr core::Id big = core::Id{1} << 62;
  const std::vector<std::vector<std::array<core::Id, 2>>> cases{
      {{7, 2}, {2, 9}, {9, 7}, {1, big - 1}},
      // Ids close together, node 0 among them, repeats and a truss node without rotation.
      {{7, 2}, {2, 9}, {9, 7}, {0, 3}, {3, 2}, {11, 0}},
      {{7, big}, {big, 3}, {std::numeric_limits<core::Id>::max(), 7}, {big - 1, big + 1}},
  };
  for (const auto& members : cases) {
    std::vector<ElementRecord> records;
    std::set<Dof> expected;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const auto [a, b] = members[m];
      // Even positions become frames and odd ones trusses, so a node can be reached by both kinds.
      // In the second case nodes 0 and 11 belong to trusses alone and get no Rz, while node 2 gets
      // its Rz from the frames.
      if (m % 2 == 0) {
        FrameRecord frame;
        frame.dofs = {Dof{a, C::Ux}, Dof{a, C::Uy}, Dof{a, C::Rz}, Dof{b, C::Ux}, Dof{b, C::Uy}, Dof{b, C::Rz}};
        // The set is the reference: it drops the repeats of shared nodes and sorts with the
        // comparison of Dof itself, whichever way the map sorts its ids.
        expected.insert(frame.dofs.begin(), frame.dofs.end());
        records.emplace_back(frame);
      } else {
        TrussRecord truss;
        truss.dofs = {Dof{a, C::Ux}, Dof{a, C::Uy}, Dof{b, C::Ux}, Dof{b, C::Uy}};
        expected.insert(truss.dofs.begin(), truss.dofs.end());
        records.emplace_back(truss);
      }
    }
    EXPECT_EQ(build_dof_map(records).dofs, std::vector<Dof>(expected.begin(), expected.end()));
  }
}

TEST(NodeEquationIndex, FindsWhatTheSearchOfTheMapFinds) {
  constexpr core::Id big = core::Id{1} << 62;
  // Nodes without a rotation, ids close together and far apart, and none at all.
  const std::vector<std::vector<Dof>> maps{
      {{3, C::Ux}, {3, C::Uy}, {4, C::Ux}, {4, C::Uy}, {4, C::Rz}, {6, C::Uy}, {7, C::Rz}},
      {{2, C::Ux}, {2, C::Uy}, {2, C::Rz}, {big, C::Ux}, {big, C::Uy}},
      {},
  };
  for (const std::vector<Dof>& dofs : maps) {
    // The lists above must already be in node-then-component order, because this builds the map
    // from sorted input.
    const DofMap map = dof_map_from_sorted(dofs);
    const NodeEquationIndex index(map);
    // Nodes 0, 1, 5, 8 and big + 1 are in none of the maps, so absent ids are probed below,
    // between and above the present ones. Node 6 has only Uy and node 7 only Rz, which also probes
    // missing components of present nodes.
    for (const core::Id node : {core::Id{0}, core::Id{1}, core::Id{2}, core::Id{3}, core::Id{4}, core::Id{5},
                                core::Id{6}, core::Id{7}, core::Id{8}, big, big + 1}) {
      for (const C component : {C::Ux, C::Uy, C::Rz}) {
        const Dof dof{node, component};
        EXPECT_EQ(index.equation(dof), map.equation(dof)) << dof_text(dof);
        // A guess right, wrong or past the end finds the same.
        for (std::size_t guess = 0; guess <= map.size() + 1; ++guess) {
          EXPECT_EQ(index.equation_near(dof, guess), map.equation(dof)) << dof_text(dof) << " guess " << guess;
        }
      }
    }
  }
}

// Two collinear members share node 2. Three nodes with three unknowns each give 9 equations; the
// joint's Rz drops out, leaving 8, only when both members release their moment there.
TEST(BuildDofMap, RotationAtAJointExistsWhileOneMemberHoldsIt) {
  struct Case {
    bool first_end_released;
    bool second_start_released;
    bool joint_has_rotation;
  };
  for (const Case& c : std::vector<Case>{{false, false, true}, {true, false, true}, {true, true, false}}) {
    core::Model model = base_model();
    add_node(model, 1, 0, 0);
    add_node(model, 2, 4, 0);
    add_node(model, 3, 8, 0);
    add_member(model, 1, 1, 2).releases.end_moment = c.first_end_released;
    add_member(model, 2, 2, 3).releases.start_moment = c.second_start_released;
    const DofMap map = build_dof_map(records_of(model));
    EXPECT_EQ(map.size(), c.joint_has_rotation ? 9u : 8u);
    EXPECT_EQ(map.equation({2, C::Rz}).has_value(), c.joint_has_rotation);
    // Node 1 takes equations 0 to 2 and Ux of node 2 takes 3, so Uy is 4 in each case: the
    // optional Rz would come after it as 5.
    EXPECT_EQ(map.equation({2, C::Uy}), 4u);
    // Numbering and lookup must be inverses, also when the missing Rz has shifted the equations of
    // node 3 down by one.
    for (std::size_t i = 0; i < map.size(); ++i) EXPECT_EQ(map.equation(map.dof_at(i)), i);
  }
}

TEST(BuildDofMap, TrussHasTwoTranslationsPerNodeAndUnreachedNodesNone) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 3, 0);
  add_node(model, 3, 0, 4);
  add_node(model, 9, 5, 5);  // reached by no element
  add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
  // This member runs from node 3 to node 2, so the expected order can't come from the order in
  // which the elements name their nodes.
  add_member(model, 2, 3, 2, core::MemberKind::Truss2d);
  const DofMap map = build_dof_map(records_of(model));
  const std::vector<Dof> expected{{1, C::Ux}, {1, C::Uy}, {2, C::Ux}, {2, C::Uy}, {3, C::Ux}, {3, C::Uy}};
  EXPECT_EQ(map.dofs, expected);
  // With trusses alone, the map for axial forces must equal the general one.
  EXPECT_EQ(dof_map_for_axial_forces(records_of(model)), map);
}

// A portal of three frame members on which the supports vary.
core::Model portal() {
  // No member releases a moment here, so each node keeps three unknowns: equations 0–2 belong to
  // node 1, 3–5 to node 2, 6–8 to node 3 and 9–11 to node 4. The tests' expected indices rest on
  // this.
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 0, 3);
  add_node(model, 3, 4, 3);
  add_node(model, 4, 4, 0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_member(model, 3, 4, 3);
  return model;
}

TEST(PartitionDofs, RestraintsSpringsAndInclinedSupports) {
  core::Model model = portal();
  add_support(model, 1, true, true, true);
  add_support(model, 4, false, true, false, std::numbers::pi / 6, {0.0, 5e6, 2e3});
  // This support restrains nothing and only adds springs. Its zero ky creates no entry, so
  // equation 4 is free without a spring.
  add_support(model, 2, false, false, false, 0.0, {1e5, 0.0, std::nan("")});
  const DofMap map = build_dof_map(records_of(model));
  const DofPartition partition = partition_dofs(model, map);

  // Node 1 gives 0, 1 and 2; the restrained uy of node 4 gives 10. Because that support is
  // inclined, 10 stands for the displacement along its turned y axis, not the global one.
  EXPECT_EQ(partition.constrained, (std::vector<std::size_t>{0, 1, 2, 10}));
  EXPECT_EQ(partition.free, (std::vector<std::size_t>{3, 4, 5, 6, 7, 8, 9, 11}));
  // ky on a restrained uy gives nothing; a NaN spring counts as set.
  ASSERT_EQ(partition.springs.size(), 3u);
  EXPECT_EQ(partition.springs[0], (PartitionSpring{3, 1e5}));
  // This entry is checked field by field because NaN never compares equal to itself, so comparing
  // whole springs would fail.
  EXPECT_EQ(partition.springs[1].equation, 5u);
  EXPECT_TRUE(std::isnan(partition.springs[1].stiffness));
  EXPECT_EQ(partition.springs[2], (PartitionSpring{11, 2e3}));
  ASSERT_EQ(partition.rotated.size(), 1u);
  EXPECT_EQ(partition.rotated[0].ux_equation, 9u);
  EXPECT_EQ(partition.rotated[0].uy_equation, 10u);
  EXPECT_EQ(partition.rotated[0].cos, std::cos(std::numbers::pi / 6));
  EXPECT_EQ(partition.rotated[0].sin, std::sin(std::numbers::pi / 6));
}

TEST(PartitionDofs, RotationRestraintWithoutRotationDofRestrainsNothing) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 3, 0);
  add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
  add_support(model, 1, true, true, true);
  add_support(model, 2, false, true, true, 0.5);
  const DofMap map = build_dof_map(records_of(model));
  const DofPartition partition = partition_dofs(model, map);
  // Truss nodes have two equations each, so uy of node 2 is 3. The rz restraints find no equation
  // and are dropped without shifting the others, and the inclined support still records its
  // rotation.
  EXPECT_EQ(partition.constrained, (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_EQ(partition.free, (std::vector<std::size_t>{2}));
  EXPECT_EQ(partition.rotated.size(), 1u);
}

TEST(PartitionDofs, SupportsOfNodesWithoutUnknownsAreSkipped) {
  core::Model model = base_model();
  for (core::Id id = 1; id <= 5; ++id) add_node(model, id, static_cast<double>(id), 0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 4, 5);
  add_support(model, 3, true, true, true);
  add_support(model, 4, false, true, false);
  add_support(model, 5, true, false, false, 0.0, {0.0, 3e4, 0.0});
  const DofMap map = build_dof_map(records_of(model));
  const DofPartition partition = partition_dofs(model, map);
  // Node 3 has no equations, so node 4 starts at 6 and node 5 at 9. Uy of node 4 is therefore 7
  // and Ux of node 5 is 9; deriving an equation from the node id would go wrong here.
  EXPECT_EQ(partition.constrained, (std::vector<std::size_t>{7, 9}));
  ASSERT_EQ(partition.springs.size(), 1u);
  EXPECT_EQ(partition.springs[0], (PartitionSpring{10, 3e4}));
}

TEST(ExtendPartition, AppendsFreeEquationsAfterAllExisting) {
  DofPartition partition;
  partition.free = {1, 3};
  partition.constrained = {0, 2};
  partition.springs = {{1, 5.0}};
  const DofPartition extended = extend_partition(partition, 3);
  // Two free and two constrained equations make four, numbered 0 to 3, so the three new ones are
  // 4, 5 and 6. Counting from the free list alone would collide with existing numbers.
  EXPECT_EQ(extended.free, (std::vector<std::size_t>{1, 3, 4, 5, 6}));
  EXPECT_EQ(extended.constrained, partition.constrained);
  EXPECT_EQ(extended.springs, partition.springs);
  EXPECT_EQ(extend_partition(partition, 0), partition);
}

// A beam 1–2 fixed at 1 with a roller at 2 that restrains uy only.
struct PrescribedCase {
  const char* name;
  // Applied to the node given below, which is 2 unless a case names another.
  core::SupportDisplacement at_node_2;
  core::Id node = 2;
  bool accepted;
  // The unknown the error must name; read only when the case is not accepted.
  Dof refused{};
};

TEST(PartitionLoadCase, PrescribedDisplacementsNeedRigidRestraints) {
  const double nan = std::nan("");
  const std::vector<PrescribedCase> cases{
      {"uy on the roller", {0.0, -0.01, 0.0}, 2, true},
      {"ux on the roller", {0.005, 0.0, 0.0}, 2, false, {2, C::Ux}},
      {"rotation of the roller is free", {0.0, 0.0, 1e-3}, 2, false, {2, C::Rz}},
      {"non-finite value", {0.0, nan, 0.0}, 2, false, {2, C::Uy}},
      {"node without DOFs", {0.01, 0.0, 0.0}, 7, false, {7, C::Ux}},
      {"zero on a node without DOFs", {0.0, 0.0, 0.0}, 7, true},
  };
  for (const PrescribedCase& c : cases) {
    SCOPED_TRACE(c.name);
    core::Model model = base_model();
    add_node(model, 1, 0, 0);
    add_node(model, 2, 5, 0);
    add_member(model, 1, 1, 2);
    add_support(model, 1, true, true, true);
    add_support(model, 2, false, true, false);
    core::LoadCase& load_case = add_load_case(model, 4);
    // A valid settlement of the fixed end, present in each case, so that a refusal can only come
    // from the entry under test.
    load_case.support_displacements[1] = {0.0, 0.002, 0.0};
    // Node 7 is not in the model. A zero displacement there is accepted, a nonzero one refused.
    load_case.support_displacements[c.node] = c.at_node_2;
    const DofMap map = build_dof_map(records_of(model));
    const DofPartition partition = partition_dofs(model, map);
    const auto u_c = partition_load_case(partition, model, 4, map);
    if (c.accepted) {
      ASSERT_TRUE(u_c);
      const double uy2 = c.node == 2 ? c.at_node_2.uy : 0.0;
      // The values follow partition.constrained, here equations 0, 1, 2 and 4: the three of node
      // 1, then uy of node 2. Restrained unknowns without a prescribed value are 0.
      EXPECT_EQ(*u_c, (std::vector<double>{0.0, 0.002, 0.0, uy2}));
    } else {
      ASSERT_FALSE(u_c);
      // A NaN on the restrained uy gives this same error, although that unknown does have a rigid
      // restraint.
      EXPECT_EQ(u_c.error(), (FemError{FemError::PrescribedDofNotRestrained{4, c.refused}}));
    }
  }
}

TEST(PartitionLoadCase, MissingLoadCase) {
  core::Model model = base_model();
  // Even with nothing to constrain, an unknown load case is an error and not an empty result.
  const auto u_c = partition_load_case(DofPartition{}, model, 3, DofMap{});
  ASSERT_FALSE(u_c);
  EXPECT_EQ(fem_error_text(u_c.error()), "load case 3 does not exist");
}

TEST(SplitLoadVector, RotatesIntoSupportAxesAndChecksLengths) {
  DofPartition partition;
  partition.free = {0, 2};
  partition.constrained = {1};
  const double c = std::cos(std::numbers::pi / 6);
  const double s = std::sin(std::numbers::pi / 6);
  partition.rotated = {{0, 1, c, s}};
  const std::vector<double> f{1000.0, 0.0, 7.0};
  const auto split = split_load_vector(f, partition, {0.25});
  ASSERT_TRUE(split);
  // Turning (1000, 0) by 30 degrees gives about 866 along the support's x axis, which is free, and
  // -500 along its y axis, which is constrained. The 7.0 belongs to no rotated pair and passes
  // unchanged.
  EXPECT_EQ(split->f_f, (std::vector<double>{1000.0 * c, 7.0}));
  EXPECT_EQ(split->f_c, (std::vector<double>{-1000.0 * s}));
  EXPECT_EQ(split->u_c, (std::vector<double>{0.25}));

  // The expected length of F is the free plus the constrained count, 2 + 1 = 3; that of u_c is the
  // constrained count alone.
  const auto short_f = split_load_vector(std::vector<double>{1.0, 2.0}, partition, {0.0});
  ASSERT_FALSE(short_f);
  EXPECT_EQ(fem_error_text(short_f.error()), "F length is 2, expected 3");
  const auto long_u = split_load_vector(f, partition, {0.0, 0.0});
  ASSERT_FALSE(long_u);
  EXPECT_EQ(fem_error_text(long_u.error()), "u_c length is 2, expected 1");
}

TEST(RotateSupportAxes, TurnsPairsAndBack) {
  DofPartition partition;
  // No equation is constrained: the rotation depends on the listed pairs only.
  partition.free = {0, 1, 2, 3};
  partition.rotated = {{1, 2, 0.6, 0.8}};
  const std::vector<double> global{9.0, 3.0, 4.0, -1.0};
  std::vector<double> local = rotate_to_support_axes(partition, global);
  // The pair (3, 4) becomes about (5, 0). The expected values are spelled out as products so that
  // they round as the computed ones do, which the exact comparison needs.
  EXPECT_EQ(local, (std::vector<double>{9.0, 0.6 * 3.0 + 0.8 * 4.0, 0.6 * 4.0 - 0.8 * 3.0, -1.0}));
  // This one works in place, unlike the forward rotation, which returns a new vector. It undoes
  // that rotation because 0.6² + 0.8² = 1, up to rounding, hence the tolerance below.
  rotate_from_support_axes(partition, local);
  for (std::size_t i = 0; i < global.size(); ++i) EXPECT_NEAR(local[i], global[i], 1e-15);
}

}  // namespace
}  // namespace corvalith::fem
