// Linearised buckling of columns and frames against their Euler loads, and what each mode carries.

#include "corvalith/fem/linearised_buckling.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "constraints/unreleased.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "element_test_models.hpp"
#include "elements/frame_element_internal.hpp"

namespace corvalith::fem {
namespace {

using namespace corvalith::fem::testing;

constexpr double kPi = std::numbers::pi;
// Bending stiffness for the closed-form Euler loads below. Each has the form π²·EI / Le², where Le
// is the column's effective length, and dividing by the applied force gives the critical factor
// the tests expect.
constexpr double kEI = kE * kInertia;

// Keeps the problem and the reference solution beside the modes, so that a test can compare maps
// and elements or pass the reference on. The problem is moved in here after the solves, and the
// tests read only its elements, DOF map and partition from then on.
struct Buckled {
  PreparedProblem problem;
  CaseSolution reference;
  BucklingSolution solution;
};

// Runs the three stages in their required order: the problem is prepared, load case 1 is solved on
// it, and the buckling solve takes both results. The checks are EXPECT because ASSERT returns
// without a value and so cannot stand in a function that returns one.
Buckled buckle(const core::Model& model, std::size_t modes) {
  auto problem = prepare_problem(model);
  EXPECT_TRUE(problem.has_value());
  auto reference = solve_load_case(*problem, model, 1);
  EXPECT_TRUE(reference.has_value()) << fem_error_text(reference.error());
  auto solution = linear_buckling(*problem, *reference, modes);
  EXPECT_TRUE(solution.has_value()) << fem_error_text(solution.error());
  return {std::move(*problem), std::move(*reference), std::move(*solution)};
}

// A column of eight elements, pinned at its foot and held sideways at its head, pressed down there.
core::Model pinned_column(double height, double force) {
  // Eight elements in a row need nine nodes, so node 1 is the foot, node 9 the head and node 5 the
  // middle.
  core::Model model = column_model(height, 8);
  add_support(model, 1, true, true, false);
  add_support(model, 9, true, false, false);
  add_nodal_load(model, 1, 9, 0.0, -force, 0.0);
  return model;
}

double ux_of(const BucklingSolution& s, const BucklingEigenpair& mode, core::Id node) {
  // The equation number is dereferenced unchecked, so the node must have a Ux entry in the
  // solution's own DOF map. That number also indexes the mode vector.
  return mode.mode_vector[*s.dof_map.equation(Dof{node, DofComponent::Ux})];
}

TEST(LinearBuckling, CantileverColumn) {
  const double height = 4.0, force = 1e5;
  core::Model model = column_model(height, 4);
  add_support(model, 1, true, true, true);
  add_nodal_load(model, 1, 5, 0.0, -force, 0.0);
  const Buckled b = buckle(model, 2);
  // At least two modes must exist before the indexing below, hence ASSERT rather than EXPECT.
  ASSERT_GE(b.solution.eigenpairs.size(), 2u);
  // A cantilever's effective length is twice its height, so Le² = 4·16 = 64 and the factor is
  // π²·EI / 6.4e6.
  const double expected = kPi * kPi * kEI / (4.0 * height * height * force);
  const BucklingEigenpair& first = b.solution.eigenpairs[0];
  EXPECT_NEAR(first.critical_factor / expected, 1.0, 1e-3);
  EXPECT_GT(first.critical_factor, expected);  // a stiffer discrete column buckles later
  EXPECT_LT(first.residual, 1e-8);
  // The free top moves furthest in this mode, and its translation of exactly 1 shows how the mode
  // vector is scaled.
  EXPECT_DOUBLE_EQ(ux_of(b.solution, first, 5), 1.0);
  // The second cantilever mode is at nine times the first.
  EXPECT_NEAR(b.solution.eigenpairs[1].critical_factor / first.critical_factor, 9.0, 0.09);
  ASSERT_EQ(b.solution.axial_forces.size(), 4u);
  // The load enters at the top, so each of the four elements carries all of it. Compression is
  // negative.
  for (const MemberAxialForce& n : b.solution.axial_forces) EXPECT_NEAR(n.force, -force, 1e-6);
  ASSERT_EQ(first.element_end_displacements.size(), 4u);
  // End displacements follow the order of the elements, so index 3 belongs to member 4, the one
  // that ends at the loaded top.
  EXPECT_EQ(first.element_end_displacements[3].member, 4u);
  // The top member's end moves to −y in its local axes when the top moves to +X.
  EXPECT_NEAR(first.element_end_displacements[3].displacements[4], -1.0, 1e-12);
}

// A pinned column buckles in n half waves at n² times the first load, which gives the ratios 1, 4
// and 9. The tolerance grows from 0.04 to 0.2 because the same eight elements have to follow more
// half waves: the third mode has fewer than three elements for each.
TEST(LinearBuckling, PinnedColumnModesAtOneFourAndNineTimesTheFirst) {
  const double height = 5.0, force = 1e4;
  const Buckled b = buckle(pinned_column(height, force), 3);
  ASSERT_EQ(b.solution.eigenpairs.size(), 3u);
  const double euler = kPi * kPi * kEI / (height * height * force);
  const auto& pairs = b.solution.eigenpairs;
  EXPECT_NEAR(pairs[0].critical_factor / euler, 1.0, 1e-3);
  EXPECT_NEAR(pairs[1].critical_factor / pairs[0].critical_factor, 4.0, 0.04);
  EXPECT_NEAR(pairs[2].critical_factor / pairs[0].critical_factor, 9.0, 0.2);
  // The first mode is a half wave: the mid node carries the largest translation.
  EXPECT_DOUBLE_EQ(ux_of(b.solution, pairs[0], 5), 1.0);
}

// Recomputes the end displacements of every element from each mode's own vector and compares them
// with the stored ones. Values taken from another mode, or stored under another element, would
// differ here.
TEST(LinearBuckling, EachModeCarriesTheEndDisplacementsOfItsOwnVector) {
  const Buckled b = buckle(pinned_column(5.0, 1e4), 3);
  ASSERT_EQ(b.solution.eigenpairs.size(), 3u);
  // The partition depends on the problem and not on the mode, so one serves all three modes.
  const auto released = released_dof_partition(b.problem.elements, b.problem.dof_map, b.problem.partition);
  ASSERT_TRUE(released);
  for (const BucklingEigenpair& pair : b.solution.eigenpairs) {
    ASSERT_EQ(pair.element_end_displacements.size(), b.problem.elements.size());
    for (std::size_t e = 0; e < b.problem.elements.size(); ++e) {
      const auto expected =
          extended_element_displacements(*released, b.problem.elements, e, b.problem.dof_map, pair.mode_vector);
      ASSERT_TRUE(expected);
      EXPECT_EQ(pair.element_end_displacements[e].member, record_member(b.problem.elements[e]));
      for (std::size_t j = 0; j < 6; ++j) {
        // Comparing bits is stricter than comparing doubles, since 0.0 and -0.0 are equal as
        // doubles but differ here.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(pair.element_end_displacements[e].displacements[j]),
                  std::bit_cast<std::uint64_t>((*expected)(static_cast<Eigen::Index>(j))));
      }
    }
  }
}

TEST(LinearBuckling, AReferenceLetGoOrModesWithoutElementEndsGiveTheSameModes) {
  // Without and with a hinge: the reference handed over, or modes without element ends, change
  // nothing else of the solution, bit for bit, and the reference handed over is let go.
  core::Model hinged = column_model(6.0, 4);
  add_support(hinged, 1, true, true, false);
  add_support(hinged, 3, true, false, false);
  add_support(hinged, 5, true, false, false);
  // The released end moment makes the hinge, so the second model of the loop also covers released
  // rotations.
  hinged.members[2].releases.end_moment = true;
  add_nodal_load(hinged, 1, 5, 0.0, -1e4, 0.0);
  for (const core::Model& model : {pinned_column(5.0, 1e4), hinged}) {
    // The problem stays where it was factorised: its factorisation reads its K_ff there.
    const auto problem = prepare_problem(model);
    ASSERT_TRUE(problem);
    const auto reference = solve_load_case(*problem, model, 1);
    ASSERT_TRUE(reference);
    const auto solution = linear_buckling(*problem, *reference, 2);
    // A copy is given away, because the reference itself is still needed for the third call.
    CaseSolution handed = *reference;
    auto let_go = linear_buckling(*problem, std::move(handed), 2);
    // This call passes the reference without moving it and asks for vectors only, so any
    // difference from the first solution comes from leaving out the element ends.
    auto vectors = linear_buckling(*problem, *reference, 2, ModeContents::VectorOnly);
    ASSERT_TRUE(solution && let_go && vectors);
    // Without at least one mode the loop below would compare nothing and the test would pass
    // emptily.
    ASSERT_FALSE(solution->eigenpairs.empty());
    // What the call was handed it has let go, which is what this looks at.
    EXPECT_TRUE(handed.member_end_forces.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(handed.displacements.empty());      // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(let_go->axial_forces, solution->axial_forces);
    EXPECT_EQ(vectors->axial_forces, solution->axial_forces);
    ASSERT_EQ(let_go->eigenpairs.size(), solution->eigenpairs.size());
    ASSERT_EQ(vectors->eigenpairs.size(), solution->eigenpairs.size());
    for (std::size_t m = 0; m < solution->eigenpairs.size(); ++m) {
      const BucklingEigenpair& full = solution->eigenpairs[m];
      EXPECT_EQ(let_go->eigenpairs[m].mode_vector, full.mode_vector);
      EXPECT_EQ(let_go->eigenpairs[m].element_end_displacements, full.element_end_displacements);
      EXPECT_EQ(vectors->eigenpairs[m].mode_vector, full.mode_vector);
      EXPECT_TRUE(vectors->eigenpairs[m].element_end_displacements.empty());
      // Both variants are held against the full solution. The factor and the residual are compared
      // as bits, so not even a last-digit difference from another order of operations passes.
      for (const BucklingEigenpair* pair : {&let_go->eigenpairs[m], &vectors->eigenpairs[m]}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(pair->critical_factor),
                  std::bit_cast<std::uint64_t>(full.critical_factor));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(pair->residual), std::bit_cast<std::uint64_t>(full.residual));
      }
    }
  }
}

TEST(LinearBuckling, HingedColumnUsesReleasedRotationsAsUnknowns) {
  // Two members hinged together at mid-height, held laterally at the hinge: each half buckles
  // as a pinned column of half the height.
  const double height = 6.0, force = 1e4;
  core::Model model = column_model(height, 4);
  add_support(model, 1, true, true, false);
  add_support(model, 3, true, false, false);
  add_support(model, 5, true, false, false);
  model.members[2].releases.end_moment = true;
  add_nodal_load(model, 1, 5, 0.0, -force, 0.0);
  const Buckled b = buckle(model, 1);
  ASSERT_EQ(b.solution.eigenpairs.size(), 1u);
  // Each half is 3 long, so the expected factor is π²·EI / (9·1e4). Only two elements make up each
  // half, which is why the tolerance is 1e-2 here and 1e-3 for the eight-element column.
  const double half = height / 2.0;
  EXPECT_NEAR(b.solution.eigenpairs[0].critical_factor / (kPi * kPi * kEI / (half * half * force)), 1.0, 1e-2);
}

TEST(LinearBuckling, PortalFrameSways) {
  const double h = 4.0, w = 6.0, force = 1e5;
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, h / 2);
  add_node(model, 3, 0.0, h);
  add_node(model, 4, w, h);
  add_node(model, 5, w, h / 2);
  add_node(model, 6, w, 0.0);
  // Both columns are split at mid-height so that they can bend between their ends. Members 1 and 2
  // climb the left column, 4 and 5 the right one, and member 3 is the beam joining the tops.
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_member(model, 3, 3, 4);
  add_member(model, 4, 6, 5);
  add_member(model, 5, 5, 4);
  add_support(model, 1, true, true, true);
  add_support(model, 6, true, true, true);
  add_nodal_load(model, 1, 3, 0.0, -force, 0.0);
  add_nodal_load(model, 2, 4, 0.0, -force, 0.0);
  const Buckled b = buckle(model, 1);
  ASSERT_EQ(b.solution.eigenpairs.size(), 1u);
  const BucklingEigenpair& sway = b.solution.eigenpairs[0];
  // Between a free-top and a guided-top fixed column.
  EXPECT_GT(sway.critical_factor, kPi * kPi * kEI / (4.0 * h * h * force));
  EXPECT_LT(sway.critical_factor, kPi * kPi * kEI / (h * h * force));
  // The beam makes both tops move together and to the same side. They are compared with 1 within a
  // tolerance, because the scaling fixes just the largest translation.
  EXPECT_NEAR(ux_of(b.solution, sway, 3), 1.0, 1e-3);
  EXPECT_NEAR(ux_of(b.solution, sway, 4), 1.0, 1e-3);
}

// The load pulls upwards, so no member is compressed and no positive factor can make the column
// buckle. Asking for four modes then yields an empty list and not an error, while the axial forces
// and the DOF map are still filled in.
TEST(LinearBuckling, TensionOnlyGivesNoModes) {
  core::Model model = column_model(3.0, 2);
  add_support(model, 1, true, true, true);
  add_nodal_load(model, 1, 3, 0.0, 1e5, 0.0);
  const Buckled b = buckle(model, 4);
  EXPECT_TRUE(b.solution.eigenpairs.empty());
  EXPECT_EQ(b.solution.axial_forces.size(), 2u);
  EXPECT_EQ(b.solution.dof_map, b.problem.dof_map);
  EXPECT_NEAR(b.solution.axial_forces[1].force, 1e5, 1e-6);
}

TEST(LinearBuckling, ZeroModesAndForeignReference) {
  core::Model model = column_model(3.0, 2);
  add_support(model, 1, true, true, true);
  add_nodal_load(model, 1, 3, 0.0, -1e5, 0.0);
  // Asking for no modes is valid and gives a solution with an empty list.
  const Buckled b = buckle(model, 0);
  EXPECT_TRUE(b.solution.eigenpairs.empty());

  // The same column with twice the elements, so the reference solved on the coarser one no longer
  // fits.
  core::Model finer = column_model(3.0, 4);
  add_support(finer, 1, true, true, true);
  add_nodal_load(finer, 1, 5, 0.0, -1e5, 0.0);
  auto problem = prepare_problem(finer);
  ASSERT_TRUE(problem.has_value());
  auto result = linear_buckling(*problem, b.reference, 1);
  ASSERT_FALSE(result.has_value());
  // Three DOFs at each node give 5·3 = 15 for this problem and 3·3 = 9 for the reference. The
  // error carries the expected size first and the one received second.
  EXPECT_EQ(result.error(), (FemError{FemError::DimensionMismatch{"DOF map of the reference solution", 15, 9}}));
}

}  // namespace
}  // namespace corvalith::fem
