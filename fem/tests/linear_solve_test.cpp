// The solve of load cases on a prepared problem against hand results of beam,
// truss and frame theory, and the errors of preparing and solving.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <variant>
#include <vector>

#include "assembly/global_loads.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "frame_models.hpp"
#include "prepared_problem_internal.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;
using C = DofComponent;

// Builds small models whose answers are known in closed form, prepares and solves them, and
// compares displacements, reactions and member end forces with those formulas. Further tests
// follow the life of the factorisation: it is made at the first solve that needs it, its result or
// error is kept, and it can be released before the recovery. The rest calls the load assembly, the
// preparation and the translation of solver errors directly. Forces act in global axes with y
// upwards and counterclockwise moments positive; member internal forces hold axial force, shear
// and moment at the start in entries 0 to 2 and at the end in 3 to 5.
constexpr double kEI = kE * kInertia;
constexpr double kEA = kE * kArea;

// The bound is relative with an absolute floor of 1e-12, so that an expected zero still has some
// room. At the default 1e-9 the floor outweighs the relative part for values below 1e-3, which
// covers small displacements and rotations; an expected 12000 is allowed about 1.2e-5.
void expect_close(double actual, double expected, double relative = 1e-9) {
  EXPECT_NEAR(actual, expected, relative * std::abs(expected) + 1e-12) << "expected " << expected;
}

// Both theories share the bending part of the deflection, PL³/(3EI); Timoshenko adds the shear
// part PL over the shear stiffness. The tip rotation PL²/(2EI) and the reactions are the same in
// both, so only the deflection is switched by the theory. The clamp carries 12 kN and 12 kN · 3 m
// = 36 kNm.
TEST(SolveLoadCase, CantileverTipLoadWithAndWithoutShearDeformation) {
  for (const core::BeamTheory theory : {core::BeamTheory::EulerBernoulli, core::BeamTheory::Timoshenko}) {
    SCOPED_TRACE(theory == core::BeamTheory::Timoshenko ? "Timoshenko" : "Euler-Bernoulli");
    const double length = 3.0;
    const double p = 12e3;
    core::Model model = base_model();
    // Section 2 is needed because the Timoshenko case dereferences the shear stiffness, which
    // takes a section with a shear area.
    add_rectangle(model, 2, 0.2, 0.4);
    add_node(model, 1, 0, 0);
    add_node(model, 2, length, 0);
    add_member(model, 1, 1, 2, core::MemberKind::Frame2d, 2).theory = theory;
    add_support(model, 1, true, true, true);
    add_load_case(model, 1);
    add_nodal_load(model, 1, 1, 2, 0.0, -p, 0.0);
    const auto stiffness = core::member_section_stiffness(model, model.members.at(1));
    ASSERT_TRUE(stiffness);
    const double ei = stiffness->bending_stiffness;
    double tip = -p * length * length * length / (3.0 * ei);
    if (theory == core::BeamTheory::Timoshenko) tip -= p * length / *stiffness->shear_stiffness;

    const CaseSolution s = solve(model, 1);
    expect_close(displacement(s, 2, C::Uy), tip);
    expect_close(displacement(s, 2, C::Rz), -p * length * length / (2.0 * ei));
    expect_close(reaction(s, 1, C::Uy), p);
    expect_close(reaction(s, 1, C::Rz), p * length);
    EXPECT_EQ(reaction(s, 1, C::Ux), 0.0);
    EXPECT_LT(s.algebraic_residual, 1e-14);
    // The scales come from the applied loads: one force of size p and no moment, so both are
    // compared exactly.
    EXPECT_EQ(s.force_scale, p);
    EXPECT_EQ(s.moment_scale, 0.0);
  }
}

// With w = 5 kN/m over 6 m the load is 30 kN, of which the roller takes 3/8 = 11.25 kN and the
// clamp 5/8 = 18.75 kN. The clamp moment is wL²/8 = 22.5 kNm; as a reaction it is positive, as an
// internal moment at the member's start it is negative.
TEST(SolveLoadCase, ProppedCantileverUnderUniformLoad) {
  const double length = 6.0;
  const double w = 5e3;
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, length, 0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  add_support(model, 2, false, true, false);
  add_load_case(model, 1);
  add_member_load(model, 1, 1, 1, core::UniformLoad{0.0, -w});
  const CaseSolution s = solve(model, 1);
  expect_close(reaction(s, 2, C::Uy), 3.0 * w * length / 8.0);
  expect_close(reaction(s, 1, C::Uy), 5.0 * w * length / 8.0);
  expect_close(reaction(s, 1, C::Rz), w * length * length / 8.0);
  expect_close(displacement(s, 2, C::Rz), w * length * length * length / (48.0 * kEI));
  const ElementEndForces& f = end_forces(s, 1);
  expect_close(f.internal_forces[2], -w * length * length / 8.0);  // hogging at the clamp
  // The roller end is free to rotate and must carry no moment. The absolute bound 1e-6 leaves room
  // for round-off from terms of the order of 1e4, which the 1e-12 floor of expect_close would not.
  EXPECT_NEAR(f.internal_forces[5], 0.0, 1e-6);
  ASSERT_EQ(s.element_loads.size(), 1u);
}

// Between two clamps the free strain αT = 1.2e-5 · 30 = 3.6e-4 and the free curvature α·ΔT/h =
// 1.2e-5 · 20 / 0.5 = 4.8e-4 are fully suppressed. They turn into a constant axial compression and
// a constant moment, with no shear. The middle node stays put because both halves push on it
// equally.
TEST(SolveLoadCase, FixedBeamWithTemperatureChangeStaysStraight) {
  const double length = 5.0;
  const double uniform = 30.0;
  const double gradient = 20.0;
  const double alpha = 1.2e-5;
  const double depth = 0.5;
  core::Model model = base_model();
  // The gradient acts through the section's depth, so the members use a section that has one.
  add_rectangle(model, 2, 0.3, depth);
  add_node(model, 1, 0, 0);
  add_node(model, 2, length / 2, 0);
  add_node(model, 3, length, 0);
  add_member(model, 1, 1, 2, core::MemberKind::Frame2d, 2);
  add_member(model, 2, 2, 3, core::MemberKind::Frame2d, 2);
  add_support(model, 1, true, true, true);
  add_support(model, 3, true, true, true);
  add_load_case(model, 1);
  add_member_load(model, 1, 1, 1, core::ThermalLoad{uniform, gradient});
  add_member_load(model, 2, 1, 2, core::ThermalLoad{uniform, gradient});
  const auto stiffness = core::member_section_stiffness(model, model.members.at(1));
  ASSERT_TRUE(stiffness);
  const double moment = stiffness->bending_stiffness * alpha * gradient / depth;
  const double axial = -stiffness->axial_stiffness * alpha * uniform;

  const CaseSolution s = solve(model, 1);
  for (const C c : {C::Ux, C::Uy, C::Rz}) EXPECT_NEAR(displacement(s, 2, c), 0.0, 1e-15);
  for (const core::Id member : {1, 2}) {
    const ElementEndForces& f = end_forces(s, member);
    expect_close(f.internal_forces[0], axial);
    expect_close(f.internal_forces[3], axial);
    expect_close(f.internal_forces[2], moment);
    expect_close(f.internal_forces[5], moment);
    EXPECT_NEAR(f.internal_forces[1], 0.0, 1e-6);
  }
  // The internal moment is equal at both ends of the beam, but the clamps supply it in opposite
  // senses, so the two reactions differ in sign.
  expect_close(reaction(s, 1, C::Rz), -moment);
  expect_close(reaction(s, 3, C::Rz), moment);
  expect_close(reaction(s, 1, C::Ux), -axial);
}

// Each bar spans 2 m across and 1.5 m up, so its length is 2.5 m, with sine 1.5/2.5 and cosine
// 2/2.5. Vertical balance at the top node gives 60 kN / (2 · 0.6) = 50 kN of compression in each
// bar, and 40 kN of horizontal thrust at each support.
TEST(SolveLoadCase, TwoBarTruss) {
  const double p = 60e3;
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 4, 0);
  add_node(model, 3, 2, 1.5);
  add_member(model, 1, 1, 3, core::MemberKind::Truss2d);
  // This bar runs from the top node to the support, the other from its support to the top; the
  // sign of the axial force must not depend on that direction.
  add_member(model, 2, 3, 2, core::MemberKind::Truss2d);
  add_support(model, 1, true, true, true);
  add_support(model, 2, true, true, true);
  add_load_case(model, 1);
  add_nodal_load(model, 1, 1, 3, 0.0, -p, 0.0);
  const double sin = 0.6;
  const double cos = 0.8;
  const double force = -p / (2.0 * sin);  // both bars in compression
  const CaseSolution s = solve(model, 1);
  // Three nodes with Ux and Uy each: truss members provide no rotation, even where the support
  // asks to fix it.
  EXPECT_EQ(s.dof_map.size(), 6u);
  expect_close(displacement(s, 3, C::Uy), -p * 2.5 / (2.0 * kEA * sin * sin));
  EXPECT_NEAR(displacement(s, 3, C::Ux), 0.0, 1e-15);
  expect_close(reaction(s, 1, C::Uy), p / 2.0);
  expect_close(reaction(s, 2, C::Uy), p / 2.0);
  expect_close(reaction(s, 1, C::Ux), -force * cos);
  for (const core::Id member : {1, 2}) {
    const ElementEndForces& f = end_forces(s, member);
    expect_close(f.internal_forces[0], force);
    expect_close(f.internal_forces[3], force);
    EXPECT_EQ(f.internal_forces[2], 0.0);
  }
}

// A beam fixed at node 1 with a hinge at node 2 and a roller at node 3 on a plane inclined by 30°.
TEST(SolveLoadCase, FrameWithHingeAndInclinedRoller) {
  // The angle turns the support's own axes, so its held second direction is the plane's normal
  // (-sin φ, cos φ). The hinge passes no moment, which makes the second member simply supported,
  // and each of its ends takes 5 kN vertically. The roller force along the normal is then 5 kN /
  // cos 30° ≈ 5.77 kN, with a horizontal part of about 2.89 kN that the clamp balances. The clamp
  // moment is 5 kN · 4 m = 20 kNm.
  const double phi = std::numbers::pi / 6;
  const double p = 10e3;
  const double l1 = 4.0;
  const double l2 = 3.0;
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, l1, 0);
  add_node(model, 3, l1 + l2, 0);
  // Only one member is released at node 2. With both released, nothing would give the node's
  // rotation a stiffness and the system would be singular.
  add_member(model, 1, 1, 2).releases.end_moment = true;
  add_member(model, 2, 2, 3);
  add_support(model, 1, true, true, true);
  add_support(model, 3, false, true, false, phi);
  add_load_case(model, 1);
  add_member_load(model, 1, 1, 2, core::ConcentratedForceLoad{l2 / 2, 0.0, -p});
  const CaseSolution s = solve(model, 1);

  const double roller = p / (2.0 * std::cos(phi));  // along the roller's normal
  expect_close(reaction(s, 3, C::Ux), -roller * std::sin(phi));
  expect_close(reaction(s, 3, C::Uy), roller * std::cos(phi));
  expect_close(reaction(s, 1, C::Ux), roller * std::sin(phi));
  expect_close(reaction(s, 1, C::Uy), p / 2.0);
  expect_close(reaction(s, 1, C::Rz), p * l1 / 2.0);
  EXPECT_NEAR(end_forces(s, 1).internal_forces[5], 0.0, 1e-6);
  // The roller moves along its plane only; the displacements are in global axes.
  const double ux = displacement(s, 3, C::Ux);
  const double uy = displacement(s, 3, C::Uy);
  // The displacement along the normal must vanish. The next check rules out the trivial way to
  // meet this, a node 3 that does not move at all.
  EXPECT_NEAR(-std::sin(phi) * ux + std::cos(phi) * uy, 0.0, 1e-15);
  EXPECT_GT(std::abs(ux), 1e-9);
  // With an inclined support the reactions are ordered by equation.
  for (std::size_t i = 1; i < s.reactions.size(); ++i) {
    EXPECT_LT(*s.dof_map.equation(s.reactions[i - 1].dof), *s.dof_map.equation(s.reactions[i].dof));
  }
}

// Spring and cantilever act in parallel at the tip, so their stiffnesses k and 3EI/L³ add up and
// each carries its share of p. The spring's reaction is -k times the deflection, upwards for a tip
// that sinks.
TEST(SolveLoadCase, SupportSpringCarriesItsShare) {
  const double length = 2.5;
  const double p = 8e3;
  const double k = 4e6;
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, length, 0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  add_support(model, 2, false, false, false, 0.0, {0.0, k, 0.0});
  add_load_case(model, 1);
  add_nodal_load(model, 1, 1, 2, 0.0, -p, 0.0);
  const CaseSolution s = solve(model, 1);
  const double deflection = -p / (k + 3.0 * kEI / (length * length * length));
  expect_close(displacement(s, 2, C::Uy), deflection);
  expect_close(reaction(s, 2, C::Uy), -k * deflection);
  expect_close(reaction(s, 1, C::Uy) + reaction(s, 2, C::Uy), p);
  std::size_t at_node_2 = 0;
  for (const Reaction& r : s.reactions) at_node_2 += r.dof.node == 2 ? 1 : 0;
  // Of the three spring stiffnesses only the vertical one is not zero, and only it may give a
  // reaction.
  EXPECT_EQ(at_node_2, 1u);
  EXPECT_EQ(s.reactions.back().dof, (Dof{2, C::Uy}));  // springs after the rigid reactions
}

// No load is applied; the forces come from moving the held end down by 10 mm. The propped end
// rotates by 1.5 · (-0.01) / 4 = -0.00375, and the roller has to pull downwards, so its reaction
// has the sign of the settlement.
TEST(SolveLoadCase, PrescribedSettlementOfAProppedCantilever) {
  const double length = 4.0;
  const double settlement = -0.01;
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, length, 0);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, true);
  add_support(model, 2, false, true, false);
  add_load_case(model, 1).support_displacements[2] = {0.0, settlement, 0.0};
  const CaseSolution s = solve(model, 1);
  // Compared exactly: a prescribed displacement must appear in the solution as given, not as a
  // solved value.
  EXPECT_EQ(displacement(s, 2, C::Uy), settlement);
  expect_close(reaction(s, 2, C::Uy), 3.0 * kEI * settlement / (length * length * length));
  expect_close(reaction(s, 1, C::Rz), -3.0 * kEI * settlement / (length * length));
  expect_close(displacement(s, 2, C::Rz), 1.5 * settlement / length);
  // With no applied load the scale comes from the settlement. It is the force needed while the end
  // rotations are still held, 12EI/L³ times the movement, four times the final reaction 3EI/L³.
  expect_close(s.force_scale, 12.0 * kEI * std::abs(settlement) / (length * length * length));
}

// A beam on two rollers can slide sideways.
core::Model sliding_beam() {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 3, 0);
  add_node(model, 3, 6, 0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_support(model, 1, false, true, false);
  add_support(model, 3, false, true, false);
  add_load_case(model, 1);
  add_nodal_load(model, 1, 1, 2, 0.0, -1e3, 0.0);
  return model;
}

// Preparing succeeds, since the mechanism only shows when the stiffness is factorised. The error
// is then kept with the problem: a second solve and ensure_factorized both return the same one,
// and the count stays at 1.
TEST(SolveLoadCase, MechanismIsDiagnosedOnceWithItsDofs) {
  const core::Model model = sliding_beam();
  auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  int factorizations = 0;
  // The wrapper has to go in before the first solve, because the factorisation made there is
  // reused and later solver changes would not be counted.
  problem->solver = std::make_unique<CountingSolver>(std::move(problem->solver), factorizations);
  const auto first = solve_load_case(*problem, model, 1);
  ASSERT_FALSE(first);
  const auto* singular = std::get_if<FemError::SingularStiffness>(&first.error().kind);
  ASSERT_NE(singular, nullptr) << fem_error_text(first.error());
  EXPECT_EQ(singular->dofs, (std::vector<Dof>{{1, C::Ux}, {2, C::Ux}, {3, C::Ux}}));
  EXPECT_TRUE(singular->localized);
  EXPECT_EQ(fem_error_text(first.error()).substr(0, 8), "FEM002: ");
  EXPECT_NE(fem_error_text(first.error()).find("Ux of node 1, Ux of node 2, Ux of node 3."), std::string::npos);

  const auto second = solve_load_case(*problem, model, 1);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), first.error());
  const auto ensured = ensure_factorized(*problem);
  ASSERT_FALSE(ensured);
  EXPECT_EQ(ensured.error(), first.error());
  EXPECT_EQ(factorizations, 1);
}

// The loads are checked before the stiffness is factorised, so the NaN load of case 2 fails with a
// count of 0. It leaves nothing behind that hinders case 1, whose two solves and the later
// ensure_factorized share one factorisation.
TEST(SolveLoadCase, FailedLoadsLeaveTheFactorisationForLater) {
  core::Model model = sliding_beam();
  add_support(model, 1, true, true, false);
  add_load_case(model, 2);
  add_nodal_load(model, 2, 2, 2, std::nan(""), 0.0, 0.0);
  auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  int factorizations = 0;
  problem->solver = std::make_unique<CountingSolver>(std::move(problem->solver), factorizations);
  const auto bad = solve_load_case(*problem, model, 2);
  ASSERT_FALSE(bad);
  EXPECT_EQ(fem_error_text(bad.error()), "nodal load 2 has a non-finite value");
  EXPECT_EQ(factorizations, 0);
  EXPECT_TRUE(solve_load_case(*problem, model, 1));
  EXPECT_TRUE(solve_load_case(*problem, model, 1));
  EXPECT_TRUE(ensure_factorized(*problem));
  EXPECT_EQ(factorizations, 1);
}

// Solving in two steps, displacements first and recovery later, must match the single call
// exactly. The factorisation may be freed between them because the recovery does not solve; every
// displacement solve on the problem has to come before the release.
TEST(SolveLoadCase, RecoveryAfterTheFactorisationIsFreedGivesTheSameBits) {
  core::Model model = sliding_beam();
  add_support(model, 1, true, true, false);
  auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  const auto whole = solve_load_case(*problem, model, 1);
  ASSERT_TRUE(whole);
  auto solved = solve_load_case_displacements(*problem, model, 1);
  ASSERT_TRUE(solved);
  release_factorization(*problem);
  const auto recovered = recover_load_case(*problem, std::move(*solved));
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->displacements, whole->displacements);
  EXPECT_EQ(recovered->reactions, whole->reactions);
  EXPECT_EQ(recovered->algebraic_residual, whole->algebraic_residual);
  ASSERT_TRUE(recovered->applied_loads);
  EXPECT_EQ(recovered->applied_loads->load_case, 1);

  // A released factorisation still counts as a successful one, but it cannot solve again.
  EXPECT_TRUE(ensure_factorized(*problem));
  const auto late = solve_load_case(*problem, model, 1);
  ASSERT_FALSE(late);
  EXPECT_TRUE(std::holds_alternative<FemError::NumericalFailure>(late.error().kind));
}

// Lending empties K_ff for as long as the factorisation lives, and releasing it puts the same
// values back. Hence the order here: factorise, solve for displacements, release, then recover.
// The plain problem gives the reference results.
TEST(SolveLoadCase, LendingTheStiffnessToTheFactorisationChangesNoBit) {
  core::Model model = sliding_beam();
  add_support(model, 1, true, true, false);
  auto plain = prepare_problem(model);
  auto lending = prepare_problem(model);
  ASSERT_TRUE(plain);
  ASSERT_TRUE(lending);
  // The copy has to be taken now, as the lending call below empties the original.
  const SparseMatrix k_ff = lending->blocks.k_ff;
  const auto whole = solve_load_case(*plain, model, 1);
  ASSERT_TRUE(whole);
  factorize_lending_stiffness(*lending);
  EXPECT_TRUE(lending->blocks.k_ff.values.empty());
  auto solved = solve_load_case_displacements(*lending, model, 1);
  ASSERT_TRUE(solved);
  release_factorization(*lending);
  EXPECT_EQ(lending->blocks.k_ff, k_ff);
  const auto recovered = recover_load_case(*lending, std::move(*solved));
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->displacements, whole->displacements);
  EXPECT_EQ(recovered->reactions, whole->reactions);
  EXPECT_EQ(recovered->algebraic_residual, whole->algebraic_residual);
  EXPECT_TRUE(ensure_factorized(*lending));

  // A stiffness that cannot be factorised is reported by the first solve, K_ff untouched.
  const core::Model mechanism = sliding_beam();
  auto failing = prepare_problem(mechanism);
  ASSERT_TRUE(failing);
  const SparseMatrix singular_k_ff = failing->blocks.k_ff;
  factorize_lending_stiffness(*failing);
  EXPECT_EQ(failing->blocks.k_ff, singular_k_ff);
  const auto refused = solve_load_case(*failing, mechanism, 1);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<FemError::SingularStiffness>(refused.error().kind));
}

// The problem remembers the model's revision, and an edit raises it by one. Even a node that no
// member uses, and that leaves the stiffness as it was, makes the prepared problem stale.
TEST(SolveLoadCase, RefusesAChangedModel) {
  core::Model model = sliding_beam();
  auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  add_node(model, 9, 1, 1);
  const auto changed = solve_load_case(*problem, model, 1);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), (FemError{FemError::ModelChanged{problem->revision, model.revision}}));
  EXPECT_EQ(model.revision, problem->revision + 1);
}

// Loads 1 and 2 meet at node 2: Ux 5 + 1 = 6, Uy -3, Rz 7 + 0.5 = 7.5. Load 3 belongs to case 2
// and must stay out. The sums are exact in binary, so the vectors can be compared for equality.
TEST(AssembleGlobalLoads, NodalLoadsOfTheCaseAddUp) {
  core::Model model = base_model();
  add_node(model, 1, 0, 0);
  add_node(model, 2, 2, 0);
  add_node(model, 3, 4, 0);
  add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
  add_member(model, 2, 2, 3);
  add_load_case(model, 1);
  add_load_case(model, 2);
  add_nodal_load(model, 1, 1, 2, 5.0, -3.0, 7.0);
  add_nodal_load(model, 2, 1, 2, 1.0, 0.0, 0.5);
  add_nodal_load(model, 3, 2, 2, 100.0, 100.0, 100.0);
  // Node 1 has only a truss member and so no Rz equation. A zero component there is passed over; a
  // nonzero one is an error, as the next test shows.
  add_nodal_load(model, 4, 1, 1, 2.0, 0.0, 0.0);  // zero moment on a node without rotation
  const auto records = element_properties(model);
  ASSERT_TRUE(records);
  const DofMap map = build_dof_map(*records);
  const auto loads = assemble_global_loads(model, 1, *records, map);
  ASSERT_TRUE(loads);
  std::vector<double> expected(map.size(), 0.0);
  expected[*map.equation({1, C::Ux})] = 2.0;
  expected[*map.equation({2, C::Ux})] = 6.0;
  expected[*map.equation({2, C::Uy})] = -3.0;
  expected[*map.equation({2, C::Rz})] = 7.5;
  EXPECT_EQ(loads->f, expected);
  EXPECT_TRUE(loads->element_loads.empty());
}

TEST(AssembleGlobalLoads, Errors) {
  struct Case {
    const char* name;
    core::NodalLoad load;
    core::Id load_case;
    const char* text;
  };
  // The texts name the load and the degree of freedom, so each load has its own id. In the last
  // entry the load itself is valid and belongs to case 1; the error comes from asking for case 3.
  const std::vector<Case> cases{
      {"moment on a truss node",
       {5, 1, 1, 0.0, 0.0, 2.0},
       1,
       "nodal load 5 acts on Rz of node 1, which no element provides; the load cannot be carried"},
      {"load on a node without elements",
       {6, 1, 4, 1.0, 0.0, 0.0},
       1,
       "nodal load 6 acts on Ux of node 4, which no element provides; the load cannot be carried"},
      {"infinite force", {7, 1, 2, 0.0, INFINITY, 0.0}, 1, "nodal load 7 has a non-finite value"},
      {"missing load case", {8, 1, 2, 0.0, 0.0, 0.0}, 3, "load case 3 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Model model = base_model();
    add_node(model, 1, 0, 0);
    add_node(model, 2, 2, 0);
    // Node 4 is joined to no member, so it has no equations at all.
    add_node(model, 4, 9, 9);
    add_member(model, 1, 1, 2, core::MemberKind::Truss2d);
    add_load_case(model, 1);
    // The insertion accepts each of these loads, the infinite one too. Finding them out is left to
    // the assembly.
    ASSERT_TRUE(core::insert_nodal_load(model, c.load));
    const auto records = element_properties(model);
    ASSERT_TRUE(records);
    const auto loads = assemble_global_loads(model, c.load_case, *records, build_dof_map(*records));
    ASSERT_FALSE(loads);
    EXPECT_EQ(fem_error_text(loads.error()), c.text);
  }
}

// Pins the solver that preparing chooses and its tolerances, so a changed default shows up here.
// The sliding beam is good enough for this, since preparing does not factorise.
TEST(PrepareProblem, SettingsAndFailures) {
  core::Model model = sliding_beam();
  // A value set by hand shows that the problem takes over the model's revision instead of counting
  // its own.
  model.revision = 7;
  const auto problem = prepare_problem(model);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->revision, 7u);
  const auto* solver = dynamic_cast<const SparseCholeskySolver*>(problem->solver.get());
  ASSERT_NE(solver, nullptr);
  EXPECT_EQ(solver->symmetry_tolerance, 1e-10);
  EXPECT_EQ(solver->zero_diagonal_tolerance, 1e-20);
  EXPECT_EQ(solver->pivot_ratio_tolerance, 1e-10);
  EXPECT_EQ(solver->residual_tolerance, 1e-10);
  EXPECT_EQ(solver->max_eigen_diagnosis_size, 1500u);
  EXPECT_EQ(solver->kernel, SparseCholeskyKernel::Auto);
  // The free and constrained sets together must cover each equation of the map.
  EXPECT_EQ(problem->partition.size(), problem->dof_map.size());

  add_member(model, 3, 3, 42);
  const auto missing = prepare_problem(model);
  ASSERT_FALSE(missing);
  EXPECT_EQ(fem_error_text(missing.error()), "member 3 refers to node 42, which does not exist");
}

// The solver numbers the free equations only, so its index goes through partition.free before the
// map. Index 1 becomes equation 2, which is Rz of node 2; read directly, it would name the
// constrained Uy of node 1.
TEST(SolverErrorToFemError, NamesTheDofOfTheReportedEquation) {
  const DofMap map = dof_map_from_sorted({{1, C::Ux}, {1, C::Uy}, {2, C::Rz}});
  DofPartition partition;
  partition.free = {0, 2};
  partition.constrained = {1};
  const auto convert = [&](const SolverError& e) { return solver_error_to_fem_error(e, map, partition); };
  const FemError rhs = convert({SolverError::NonFiniteRhsEntry{1}});
  EXPECT_EQ(std::get<FemError::NumericalFailure>(rhs.kind).dof, (Dof{2, C::Rz}));
  // Only two equations are free, so index 2 lies outside and the error carries no degree of
  // freedom instead of a wrong one.
  const FemError outside = convert({SolverError::AsymmetricMatrix{2, 0}});
  EXPECT_EQ(std::get<FemError::NumericalFailure>(outside.kind).dof, std::nullopt);
  const FemError gate = convert({SolverError::ResidualGateFailed{1e-3, 1e-10}});
  EXPECT_EQ(std::get<FemError::NumericalFailure>(gate.kind).dof, std::nullopt);
  // Of the indices 1 and 5 only the first can be translated; the other is dropped, while the
  // message and the localized flag are passed on.
  const FemError singular = convert({SolverError::Singular{{{1, 5}, "Cholesky factorization failed", true}}});
  EXPECT_EQ(singular, (FemError{FemError::SingularStiffness{{{2, C::Rz}}, "Cholesky factorization failed", true}}));
}

}  // namespace
}  // namespace corvalith::fem
