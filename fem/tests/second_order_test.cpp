// Second-order iterations: amplified sway, lost tangents, limits, imperfections and solver errors.

#include "corvalith/fem/second_order.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "corvalith/fem/sparse_cholesky.hpp"
#include "element_test_models.hpp"
#include "second_order_internal.hpp"

namespace corvalith::fem {
namespace {

using namespace corvalith::fem::testing;

// Flexural rigidity from the test models' shared constants. The closed-form deflections and the
// critical load below use it, so they stay tied to the section the model is built with.
constexpr double kEI = kE * kInertia;
constexpr double kHeight = 4.0;
// Euler load of a column clamped at its base and free at its top: the buckling length is twice the
// height, 2·4 = 8, so the load is π²·EI/64. The tests give axial loads as fractions of it.
const double kCritical = std::numbers::pi * std::numbers::pi * kEI / (4.0 * kHeight * kHeight);

SparseCholeskySolver solver() {
  return {1e-10, 1e-20, 1e-10, 1e-10, 1500, SparseCholeskyKernel::Auto};
}

// A positive `axial` compresses the column, since it goes in as a downward load. Node 1 is clamped
// and node 5 takes both loads, which leaves the column determinate.
core::Model cantilever(double axial, double lateral) {
  core::Model model = column_model(kHeight, 4);
  add_support(model, 1, true, true, true);
  add_nodal_load(model, 1, 5, lateral, -axial, 0.0);
  return model;
}

// The equation lookup is dereferenced unchecked, so the model solved must have a node 5 with a Ux
// equation.
double top_ux(const SecondOrderSolution& s) {
  return s.solution.displacements[*s.solution.dof_map.equation(Dof{5, DofComponent::Ux})];
}

// Returns NaN when node 1 has no rotational reaction. A NaN fails the EXPECT_NEAR that reads it,
// so a missing restraint cannot pass unnoticed.
double base_moment(const SecondOrderSolution& s) {
  for (const Reaction& r : s.solution.reactions) {
    if (r.dof == Dof{1, DofComponent::Rz}) return r.value;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

TEST(SecondOrder, CantileverAmplifiesTheFirstOrderSway) {
  const double p = 0.5 * kCritical, h = 1000.0;
  const core::Model model = cantilever(p, h);
  auto result = solve_with_axial_forces(model, 1, {}, {}, solver());
  ASSERT_TRUE(result.has_value()) << fem_error_text(result.error());
  // The beam-column with a lateral tip load: δ = H·(tan kL − kL)/(k³·EI), k = √(P/EI).
  const double k = std::sqrt(p / kEI);
  const double delta = h * (std::tan(k * kHeight) - k * kHeight) / (k * k * k * kEI);
  EXPECT_NEAR(top_ux(*result) / delta, 1.0, 1e-4);
  // Here kL = (π/2)·√0.5 ≈ 1.11, for which the beam-column formula gives about 1.99 times this
  // first-order sway. The factor 1.9 below therefore tells an amplified result from a linear one.
  const double first_order = h * kHeight * kHeight * kHeight / (3.0 * kEI);
  EXPECT_GT(top_ux(*result), 1.9 * first_order);
  // The base restraint balances H·L + P·δ (a counterclockwise reaction for a push to +X).
  EXPECT_NEAR(base_moment(*result) / (h * kHeight + p * top_ux(*result)), 1.0, 1e-9);
  // A determinate column: the axial forces are final after the first solve, so the third
  // solve repeats the second and the second is accepted.
  EXPECT_EQ(result->iterations, 2u);
  EXPECT_LE(result->displacement_change, 1e-12);
  EXPECT_LE(result->residual, 1e-12);
  // Index 3 is the uppermost of the four members. Compression is negative in the record, and
  // equilibrium alone puts −p in it.
  const auto& top = std::get<FrameRecord>(result->elements[3]);
  EXPECT_NEAR(top.element.axial_force, -p, 1e-6);
}

TEST(SecondOrder, BeyondTheBucklingLoadTheTangentIsLost) {
  auto result = solve_with_axial_forces(cantilever(1.5 * kCritical, 100.0), 1, {}, {}, solver());
  ASSERT_FALSE(result.has_value());
  // Solve 0 carries no axial force and succeeds, so the loss is reported for solve 1, the first
  // whose tangent includes the compression.
  EXPECT_EQ(result.error(), (FemError{FemError::TangentNotPositiveDefinite{1, std::nullopt}}));
  EXPECT_EQ(fem_error_text(result.error()).rfind("FEM012: ", 0), 0u);
}

TEST(SecondOrder, StructuresWithoutAxialForceOrLoadSettleAtOnce) {
  struct Case {
    const char* name;
    double axial, lateral;
  };
  // Without axial force the second solve repeats the first, so one iteration is reported. With no
  // load the displacements are zero too, and a NaN from dividing zero by zero would fail the
  // residual bound.
  for (const Case& c : {Case{"lateral load only", 0.0, 1000.0}, Case{"no load", 0.0, 0.0}}) {
    SCOPED_TRACE(c.name);
    auto result = solve_with_axial_forces(cantilever(c.axial, c.lateral), 1, {}, {}, solver());
    ASSERT_TRUE(result.has_value()) << fem_error_text(result.error());
    EXPECT_EQ(result->iterations, 1u);
    EXPECT_LE(result->residual, 1e-12);
  }
}

TEST(SecondOrder, IterationLimit) {
  core::SecondOrderSettings settings;
  settings.max_iterations = 1;
  auto result = solve_with_axial_forces(cantilever(0.5 * kCritical, 1000.0), 1, settings, {}, solver());
  ASSERT_FALSE(result.has_value());
  const auto* failure = std::get_if<FemError::SecondOrderNotConverged>(&result.error().kind);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->iterations, 1u);
  // Half the critical load nearly doubles the sway between the first two solves, so the change
  // reported at the limit must be large.
  EXPECT_GT(failure->relative_displacement_change, 0.1);
}

TEST(SecondOrder, TolerancesBelowTheRoundingFloorEndTheIteration) {
  // Valid settings that double precision cannot meet: the iteration stops once the change
  // has stalled at the rounding floor, long before the iteration limit.
  core::SecondOrderSettings settings;
  // The largest 32-bit count: without stall detection the loop would in practice not end. Both
  // tolerances lie below the double epsilon of about 2.2e-16.
  settings.max_iterations = 4294967295u;
  settings.displacement_tolerance = 1e-17;
  settings.residual_tolerance = 1e-17;
  core::Model model = cantilever(0.5 * kCritical, 1000.0);
  // A second load at mid-height makes the axial force differ along the column: 0.6 of the critical
  // load below node 3 and 0.5 above it.
  add_nodal_load(model, 2, 3, 500.0, -0.1 * kCritical, 0.0);
  auto result = solve_with_axial_forces(model, 1, settings, {}, solver());
  ASSERT_FALSE(result.has_value());
  const auto* failure = std::get_if<FemError::SecondOrderNotConverged>(&result.error().kind);
  ASSERT_NE(failure, nullptr) << fem_error_text(result.error());
  // This flag separates a stalled iteration from one that ran out of iterations, and the small
  // change below separates it from divergence.
  EXPECT_TRUE(failure->tolerance_unreachable);
  EXPECT_LT(failure->iterations, 100u);
  EXPECT_LE(failure->relative_displacement_change, 1e-6);
  EXPECT_NE(fem_error_text(result.error()).find("so the tolerances cannot be reached"), std::string::npos);
}

TEST(SecondOrder, SingularWithoutAxialForceIsTheFirstOrderError) {
  core::Model model = cantilever(0.0, 1000.0);
  // Without supports the stiffness is singular before any axial force exists, so the error must be
  // the first-order one and not a lost tangent.
  model.supports.clear();
  auto result = solve_with_axial_forces(model, 1, {}, {}, solver());
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(std::holds_alternative<FemError::SingularStiffness>(result.error().kind));
}

TEST(SecondOrder, ImperfectionsLoadTheCompressedColumn) {
  // A bow in every member of a compressed column without lateral load makes it sway.
  const core::Model model = cantilever(0.5 * kCritical, 0.0);
  Imperfections bows;
  // The equal 7.0 in the first and fourth entries moves both ends alike and bends nothing. The
  // record must drop it and keep just the end rotations ±0.002.
  for (core::Id m = 1; m <= 4; ++m) bows[m] = {7.0, 0.0, 0.002, 7.0, 0.0, -0.002};
  auto result = solve_with_axial_forces(model, 1, {}, bows, solver());
  ASSERT_TRUE(result.has_value()) << fem_error_text(result.error());
  const auto& element = std::get<FrameRecord>(result->elements[0]).element;
  EXPECT_EQ(element.initial_displacements, (std::array<double, 6>{0.0, 0.0, 0.002, 0.0, 0.0, -0.002}));
  EXPECT_NE(top_ux(*result), 0.0);

  auto straight = solve_with_axial_forces(model, 1, {}, {}, solver());
  ASSERT_TRUE(straight.has_value());
  // Exact zero is meant: nothing pushes the straight column sideways, so the sway above comes from
  // the bows alone.
  EXPECT_EQ(top_ux(*straight), 0.0);
}

TEST(SecondOrder, RefusedImperfections) {
  const core::Model model = cantilever(1000.0, 0.0);
  // The column has members 1 to 4. An imperfection for member 9 is refused even though its
  // displacements are all zero.
  Imperfections missing{{9, {}}};
  auto result = solve_with_axial_forces(model, 1, {}, missing, solver());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (FemError{FemError::MissingEntity{{core::EntityKind::Member, 9}}}));

  Imperfections nan{{2, {0.0, std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0.0, 0.0}}};
  result = solve_with_axial_forces(model, 1, {}, nan, solver());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (FemError{FemError::Element{2, ElementError{ElementError::NonFiniteCoordinate{}}}}));
}

TEST(SecondOrder, SolverErrorConversion) {
  const DofMap map = dof_map_from_sorted({Dof{1, DofComponent::Ux}});
  DofPartition partition;
  // Solver errors number equations within the free set, so equation 0 reaches its DOF through
  // free[0].
  partition.free = {0};
  const SolverError singular{SolverError::Singular{SingularDiagnosis{{0}, "zero pivot", true}}};
  const SolverError gate{SolverError::ResidualGateFailed{1e-3, 1e-10}};
  EXPECT_EQ(second_order_solver_error(2, map, partition, singular),
            (FemError{FemError::TangentNotPositiveDefinite{2, std::nullopt}}));
  // A failed residual gate counts as a lost tangent just as a singular matrix does, once the solve
  // number is above zero.
  EXPECT_EQ(second_order_solver_error(1, map, partition, gate),
            (FemError{FemError::TangentNotPositiveDefinite{1, std::nullopt}}));
  // Solve 0 is the first-order one: the same singular error now keeps its diagnosis, with equation
  // 0 translated to Ux of node 1.
  const FemError first = second_order_solver_error(0, map, partition, singular);
  ASSERT_TRUE(std::holds_alternative<FemError::SingularStiffness>(first.kind));
  EXPECT_EQ(std::get<FemError::SingularStiffness>(first.kind).dofs, (std::vector<Dof>{Dof{1, DofComponent::Ux}}));
}

}  // namespace
}  // namespace corvalith::fem
