// The shared terms of a second-order iteration give the bits of the full assembly and recovery.

#include "second_order_invariants.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "assembly/global_loads.hpp"
#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "corvalith/fem/second_order.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "dof_map_internal.hpp"
#include "element_test_models.hpp"
#include "elements/frame_element_internal.hpp"
#include "prepared_problem_internal.hpp"
#include "recovery_internal.hpp"
#include "second_order_internal.hpp"

namespace corvalith::fem {
namespace {

using namespace corvalith::fem::testing;

// A braced portal with every term the iteration treats apart: a hinged beam under a
// member load, bowed columns, a truss brace under a temperature change and an inclined roller.
core::Model braced_portal() {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, 4.0);
  add_node(model, 3, 5.0, 4.0);
  add_node(model, 4, 5.0, 0.0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3).releases.end_moment = true;
  add_member(model, 3, 3, 4);
  add_member(model, 4, 1, 3).member_type = core::MemberKind::Truss2d;
  add_support(model, 1, true, true, true);
  add_support(model, 4, true, true, false);
  model.supports[4].angle = 0.3;
  add_nodal_load(model, 1, 2, 2e4, -4e5, 0.0);
  add_nodal_load(model, 2, 3, 0.0, -4e5, 0.0);
  model.member_loads[1] = core::MemberLoad{1, 1, 2, core::CoordinateSystem::Global, core::UniformLoad{0.0, -1e4}};
  model.member_loads[2] = core::MemberLoad{2, 1, 4, core::CoordinateSystem::Local, core::ThermalLoad{20.0, 0.0}};
  return model;
}

const Imperfections kBows{{1, {0.0, 0.0, 0.004, 0.0, 0.0, -0.004}}, {3, {0.0, 0.0, 0.003, 0.0, 0.0, -0.003}}};

SparseCholeskySolver solver() {
  return {1e-10, 1e-20, 1e-10, 1e-10, 1500, SparseCholeskyKernel::Auto};
}

// The records carrying these axial forces, one per record; fewer when one cannot take its force.
std::vector<ElementRecord> with_axial_forces(const std::vector<ElementRecord>& records,
                                             const std::vector<double>& forces) {
  std::vector<ElementRecord> current;
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto record = with_axial_force(records[i], forces[i]);
    if (record) current.push_back(*record);
  }
  return current;
}

// Free displacements that move every equation: the two sides compared must make the same forces of any.
std::vector<double> probe_displacements(std::size_t count) {
  std::vector<double> u(count);
  for (std::size_t i = 0; i < count; ++i) u[i] = 1e-3 * std::sin(1.0 + static_cast<double>(i));
  return u;
}

// What each comparison starts from: the records' DOF map and partition, case 1's prescribed
// values and first-order loads, and the iteration invariants made of them.
struct CaseInvariants {
  DofMap map;
  DofPartition partition;
  std::vector<double> prescribed;
  GlobalLoads first;
  IterationInvariants invariants;
};

// Case 1's invariants for these records of the model; none, the step that failed reported, when one fails.
std::optional<CaseInvariants> case_invariants(const core::Model& model, const std::vector<ElementRecord>& records) {
  DofMap map = dof_map_for_axial_forces(records);
  DofPartition partition = partition_dofs(model, map);
  auto prescribed = partition_load_case(partition, model, 1, map);
  auto first = assemble_global_loads(model, 1, records, map);
  const auto nodal = assemble_global_loads(model, 1, CaseLoads{loads_of_case(model, 1).nodal, {}}, {}, map);
  if (!prescribed || !first || !nodal) {
    ADD_FAILURE() << "case 1 cannot be partitioned or assembled";
    return std::nullopt;
  }
  auto invariants = IterationInvariants::make(records, map, nodal->f, first->element_loads);
  if (!invariants) {
    ADD_FAILURE() << fem_error_text(invariants.error());
    return std::nullopt;
  }
  return CaseInvariants{std::move(map), std::move(partition), std::move(*prescribed), std::move(*first),
                        std::move(*invariants)};
}

// The invariants' load vector and end forces for these records, each against the full load
// assembly and recovery; what they were compared with, or none when a step failed.
struct FullComparison {
  StiffnessBlocks blocks;
  SplitLoads split;
  std::vector<double> u_f;
  CaseSolution full;
};

std::optional<FullComparison> compare_with_full(const core::Model& model, const CaseInvariants& made,
                                                const std::vector<ElementRecord>& current) {
  const std::vector<double> f = made.invariants.load_vector(current);
  const auto assembled = assemble_global_loads(model, 1, current, made.map);
  const auto blocks = constraint_blocks(current, made.map, made.partition);
  const auto split = split_load_vector(f, made.partition, made.prescribed);
  if (!assembled || !blocks || !split) {
    ADD_FAILURE() << "the records cannot be assembled";
    return std::nullopt;
  }
  EXPECT_EQ(f, assembled->f);
  std::vector<double> u_f = probe_displacements(made.partition.free.size());
  auto full = recover_reactions(made.map, current, made.first.element_loads, made.partition, *blocks, *split, u_f);
  const auto kept = recover_reactions(made.map, current, made.first.element_loads, made.partition, *blocks, *split, u_f,
                                      0.0, [&](std::size_t r) { return made.invariants.fixed_end_forces(r); });
  if (!full || !kept) {
    ADD_FAILURE() << "the records cannot be recovered";
    return std::nullopt;
  }
  EXPECT_EQ(kept->member_end_forces, full->member_end_forces);
  return FullComparison{*blocks, *split, std::move(u_f), std::move(*full)};
}

TEST(IterationInvariants, LoadsAndAxialForcesAreThoseOfTheFullAssemblyAndRecovery) {
  const core::Model model = braced_portal();
  auto built = element_records(model, model.members);
  ASSERT_TRUE(built);
  std::vector<ElementRecord> records = *built;
  for (const auto& [member, bow] : kBows) {
    std::get<FrameRecord>(records[member - 1]).element.initial_displacements = bow;
  }
  const std::optional<CaseInvariants> made = case_invariants(model, records);
  ASSERT_TRUE(made);
  const auto& [map, partition, prescribed, first, invariants] = *made;

  for (const std::vector<double>& forces :
       {std::vector<double>{0.0, 0.0, 0.0, 0.0}, std::vector<double>{-4.1e5, -2.3e4, -3.9e5, 1.7e4}}) {
    const std::vector<ElementRecord> current = with_axial_forces(records, forces);
    ASSERT_EQ(current.size(), records.size());
    const auto loads = assemble_global_loads(model, 1, current, map);
    ASSERT_TRUE(loads);
    const std::vector<double> f = invariants.load_vector(current);
    EXPECT_EQ(f, loads->f);

    // Any displacements will do: both sides must make the same forces of them, bit for bit.
    const auto blocks = constraint_blocks(current, map, partition);
    const auto split = split_load_vector(f, partition, prescribed);
    ASSERT_TRUE(blocks && split);
    std::vector<double> u_f = probe_displacements(partition.free.size());
    const auto solution = recover_reactions(map, current, loads->element_loads, partition, *blocks, *split, u_f);
    ASSERT_TRUE(solution);
    const auto expected = member_axial_forces(current, *solution);
    ASSERT_TRUE(expected);
    const auto axial = invariants.axial_forces(current, partition, u_f, split->u_c);
    ASSERT_TRUE(axial);
    EXPECT_EQ(*axial, *expected);

    // A displacement that is not finite is left for the full recovery to name.
    u_f.back() = std::nan("");
    EXPECT_FALSE(invariants.axial_forces(current, partition, u_f, split->u_c));
  }
}

// Frames without releases or bows in every direction, one of them loaded and the last two alike:
// the axial forces the invariants take from the axial row alone, and from the terms one frame
// shares with the one before, must be the full recovery's, signs of zeros included.
TEST(IterationInvariants, AxialForcesOfUnreleasedFramesAreThoseOfTheFullRecoveryBitForBit) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, 3.0);
  add_node(model, 3, 4.0, 3.0);
  add_node(model, 4, 4.0, 0.0);
  add_node(model, 5, -2.0, 5.5);
  add_node(model, 6, 2.0, 0.5);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_member(model, 3, 3, 4);
  add_member(model, 4, 3, 5);
  add_member(model, 5, 5, 2);
  add_member(model, 6, 2, 6);
  add_support(model, 1, true, true, true);
  add_support(model, 4, true, true, false);
  add_nodal_load(model, 1, 5, 1e4, -2e5, 0.0);
  add_nodal_load(model, 2, 6, 3e3, 1e4, 0.0);
  model.member_loads[1] = core::MemberLoad{1, 1, 2, core::CoordinateSystem::Global, core::UniformLoad{0.0, -1e4}};
  auto built = element_records(model, model.members);
  ASSERT_TRUE(built);
  const std::vector<ElementRecord> records = *built;
  const std::optional<CaseInvariants> made = case_invariants(model, records);
  ASSERT_TRUE(made);
  const auto& [map, partition, prescribed, first, invariants] = *made;

  const std::vector<ElementRecord> current = with_axial_forces(records, {-2e5, 3e4, -1.5e5, 0.0, -8e4, 6e3});
  ASSERT_EQ(current.size(), records.size());
  const auto loads = assemble_global_loads(model, 1, current, map);
  const auto blocks = constraint_blocks(current, map, partition);
  ASSERT_TRUE(loads && blocks);
  EXPECT_EQ(invariants.load_vector(current), loads->f);
  const auto split = split_load_vector(invariants.load_vector(current), partition, prescribed);
  ASSERT_TRUE(split);
  const std::size_t n = partition.free.size();
  std::vector<double> alternate = probe_displacements(n);
  for (std::size_t i = 0; i < n; i += 2) alternate[i] = 0.0;
  std::vector<double> negative_zeros(n, -0.0);
  negative_zeros[n / 2] = 1e-3;
  struct Case {
    const char* name;
    std::vector<double> u_f;
  };
  const Case cases[] = {{"every equation moved", probe_displacements(n)},
                        {"every other equation at rest", alternate},
                        {"all at rest", std::vector<double>(n, 0.0)},
                        {"negative zeros but one", negative_zeros}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto solution = recover_reactions(map, current, loads->element_loads, partition, *blocks, *split, c.u_f);
    ASSERT_TRUE(solution);
    const auto expected = member_axial_forces(current, *solution);
    const auto axial = invariants.axial_forces(current, partition, c.u_f, split->u_c);
    ASSERT_TRUE(expected && axial);
    ASSERT_EQ(axial->size(), expected->size());
    for (std::size_t i = 0; i < axial->size(); ++i) {
      EXPECT_EQ((*axial)[i], (*expected)[i]) << "record " << i;
      EXPECT_EQ(std::signbit((*axial)[i]), std::signbit((*expected)[i])) << "record " << i;
    }
  }
  // A rotation of the free node 5 so large that the end moments overflow, though no axial force
  // would, is left for the full recovery to name.
  std::vector<double> spun = probe_displacements(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (map.dofs[partition.free[i]] == Dof{5, DofComponent::Rz}) spun[i] = 1e305;
  }
  EXPECT_FALSE(invariants.axial_forces(current, partition, spun, split->u_c));
}

TEST(IterationInvariants, KnownFixedEndForcesRecoverTheEndForcesOfTheFullRecovery) {
  core::Model model = braced_portal();
  model.member_loads[3] = core::MemberLoad{3, 1, 1, core::CoordinateSystem::Local, core::UniformLoad{0.0, 5e3}};
  auto built = element_records(model, model.members);
  ASSERT_TRUE(built);
  std::vector<ElementRecord> records = *built;
  std::get<FrameRecord>(records[2]).element.initial_displacements = kBows.at(3);
  const std::optional<CaseInvariants> made = case_invariants(model, records);
  ASSERT_TRUE(made);
  const auto& [map, partition, prescribed, first, invariants] = *made;
  // Known only for the loaded plain column: not for the hinged beam, the bowed column or the brace.
  std::vector<bool> known;
  for (std::size_t r = 0; r < records.size(); ++r) known.push_back(invariants.fixed_end_forces(r) != nullptr);
  EXPECT_EQ(known, (std::vector<bool>{true, false, false, false}));

  const std::vector<double> forces{-4.1e5, -2.3e4, -3.9e5, 1.7e4};
  const std::vector<ElementRecord> current = with_axial_forces(records, forces);
  ASSERT_EQ(current.size(), records.size());
  // The plain column's equivalent loads, from the forces kept, are those of the full load assembly too.
  const std::optional<FullComparison> compared = compare_with_full(model, *made, current);
  ASSERT_TRUE(compared);
  const auto& [blocks, split, u_f, full] = *compared;
  // The invariants' equations in place of the map's, for the hinged beam and the brace too.
  const RecoveryPlan plan = invariants.recovery_plan(sparse_frobenius_norm(blocks.k_ff));
  const auto planned = recover_reactions(
      map, current, first.element_loads, partition, blocks, split, u_f, 0.0,
      [&](std::size_t r) { return made->invariants.fixed_end_forces(r); }, &plan);
  ASSERT_TRUE(planned);
  EXPECT_EQ(planned->member_end_forces, full.member_end_forces);
  EXPECT_EQ(planned->reactions, full.reactions);
  EXPECT_EQ(planned->algebraic_residual, full.algebraic_residual);
}

// A beam in four equal parts under local loads, the last part's heavier: a part takes the terms
// of the one before only when its loads are the same, so the load vector and the end forces must
// be those of the full assembly and recovery.
TEST(IterationInvariants, LoadedPartsShareTheTermsOfThePartBeforeOnlyUnderTheSameLoads) {
  core::Model model = base_model();
  for (core::Id i = 1; i <= 5; ++i) add_node(model, i, 2.0 * static_cast<double>(i - 1), 0.0);
  const double intensities[] = {-1e4, -1e4, -1e4, -2e4};
  for (core::Id i = 1; i <= 4; ++i) {
    add_member(model, i, i, i + 1);
    model.member_loads[i] =
        core::MemberLoad{i, 1, i, core::CoordinateSystem::Local, core::UniformLoad{0.0, intensities[i - 1]}};
  }
  add_support(model, 1, true, true, true);
  add_support(model, 5, false, true, false);
  auto built = element_records(model, model.members);
  ASSERT_TRUE(built);
  const std::optional<CaseInvariants> made = case_invariants(model, *built);
  ASSERT_TRUE(made);

  const std::vector<ElementRecord> current = with_axial_forces(*built, {-3e4, -3e4, -3e4, -3e4});
  ASSERT_EQ(current.size(), built->size());
  EXPECT_TRUE(compare_with_full(model, *made, current));
}

TEST(IterationInvariants, TheAcceptedSolveKeepsTheAxialForcesOfItsEndForces) {
  auto result = solve_with_axial_forces(braced_portal(), 1, {}, kBows, solver());
  ASSERT_TRUE(result.has_value()) << fem_error_text(result.error());
  EXPECT_GE(result->iterations, 2u);
  const auto recovered = member_axial_forces(result->elements, result->solution);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(result->axial_forces, *recovered);
}

}  // namespace
}  // namespace corvalith::fem
