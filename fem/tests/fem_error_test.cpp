// The message text of every finite-element and solver failure, and copies that compare equal.

#include "corvalith/fem/fem_error.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>
#include "fem_error_internal.hpp"

namespace corvalith::fem {
namespace {

using core::EntityKind;
using core::EntityRef;

// Shorthand for the x translation of one node, which the messages print as "Ux of node n".
Dof ux(core::Id node) {
  return Dof{node, DofComponent::Ux};
}

// Pairs one error with its complete message. The text is compared as a whole string, so a change
// of wording, spacing or number format in a message needs the same change here.
struct TextCase {
  FemError error;
  std::string text;
};

// One error for each kind, with the exact message it must give. SingularStiffness is left out here
// because its text depends on the length of its DOF list; SingularStiffnessListsEightDofsAtMost
// covers it.
TEST(FemErrorText, EveryVariant) {
  // The messages must spell this value "NaN", while infinity comes out in lower case as "inf".
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The field order matters when adding a case: DimensionMismatch takes the name, the expected
  // size and then the actual one, so {"F length", 15, 12} reads "F length is 12, expected 15".
  // Numbers print in short form (0.0005, -1500, 1e-10), except the two convergence measures, which
  // keep three decimals: 2e-7 gives "2.000e-7". Where an optional member or DOF is std::nullopt,
  // the phrase " at ..." disappears without leaving a gap.
  const std::vector<TextCase> cases{
      {{FemError::MissingReference{3, EntityRef{EntityKind::Node, 9}}},
       "member 3 refers to node 9, which does not exist"},
      {{FemError::Element{4, ElementError{ElementError::TooShort{0.0005}}}},
       "member 4: element length 0.0005 m is not above the minimum element length"},
      {{FemError::Element{4, ElementError{ElementError::NotPositive{"EI", -2.5}}}},
       "member 4: EI = -2.5 must be finite and positive"},
      {{FemError::Element{1, ElementError{ElementError::Mechanism{}}}},
       "member 1: the end releases make the member a mechanism by itself (FEM002)"},
      {{FemError::Element{1, ElementError{ElementError::NonFiniteCoordinate{}}}},
       "member 1: a node coordinate is not finite"},
      {{FemError::Element{2, ElementError{ElementError::NonFiniteAxialForce{nan}}}},
       "member 2: axial force NaN N is not finite"},
      {{FemError::Element{2, ElementError{ElementError::ReleasesLoseStiffness{-1500.0}}}},
       "member 2: the released end DOFs lose their stiffness under the axial force -1500 N"},
      {{FemError::MissingEntity{EntityRef{EntityKind::LoadCase, 7}}}, "load case 7 does not exist"},
      {{FemError::LoadOnMissingDof{5, Dof{2, DofComponent::Rz}}},
       "nodal load 5 acts on Rz of node 2, which no element provides; the load cannot be carried"},
      {{FemError::DofNotInMap{Dof{8, DofComponent::Uy}}}, "Uy of node 8 is missing from the DOF map"},
      {{FemError::DimensionMismatch{"F length", 15, 12}}, "F length is 12, expected 15"},
      {{FemError::NonFiniteNodalLoad{6}}, "nodal load 6 has a non-finite value"},
      {{FemError::NonFiniteMemberLoad{6}}, "member load 6 has a non-finite value"},
      {{FemError::MemberLoadOutOfRange{2, 0.5}},
       "member load 2 does not fit on its member (length 0.5 m): a position lies outside it or the loaded "
       "interval is empty"},
      {{FemError::ThermalLoadNotApplicable{3, "a truss member cannot carry a temperature gradient"}},
       "thermal load 3 cannot act on its member: a truss member cannot carry a temperature gradient"},
      {{FemError::PrescribedDofNotRestrained{1, ux(4)}},
       "load case 1 prescribes a displacement of Ux of node 4, which is not a rigidly restrained degree of "
       "freedom of the structure"},
      {{FemError::MemberLoadOnMissingMember{2, 11}}, "member load 2 acts on member 11, which does not exist"},
      {{FemError::NonFiniteSelfWeight{3}},
       "the self-weight of member 3 is not finite (check density, area and gravity)"},
      {{FemError::ModelChanged{0, 1}}, "the model changed (revision 0 -> 1) since the problem was built"},
      {{FemError::SparseAssembly{"OutOfMemory"}}, "sparse matrix assembly failed: OutOfMemory"},
      {{FemError::SecondOrderNotConverged{50, 1.23e-3, 2e-7}},
       "FEM011: second-order analysis did not converge in 50 iterations (relative displacement change "
       "1.230e-3, out-of-balance 2.000e-7)"},
      {{FemError::TangentNotPositiveDefinite{4, std::nullopt}},
       "FEM012: the tangent stiffness lost positive definiteness in second-order iteration 4: the loads reach "
       "or exceed the elastic buckling load"},
      {{FemError::TangentNotPositiveDefinite{4, 7}},
       "FEM012: the tangent stiffness lost positive definiteness in second-order iteration 4 at member 7: the "
       "loads reach or exceed the elastic buckling load"},
      {{FemError::NumericalFailure{SolverError{SolverError::NonFiniteRhsEntry{2}}, std::nullopt}},
       "numerical failure: right-hand side entry 2 is not finite"},
      {{FemError::NumericalFailure{SolverError{SolverError::NonFiniteRhsEntry{2}}, ux(3)}},
       "numerical failure at Ux of node 3: right-hand side entry 2 is not finite"},
      {{FemError::NumericalFailure{SolverError{SolverError::ResidualGateFailed{inf, 1e-10}}, std::nullopt}},
       "numerical failure: relative residual inf exceeds the solver gate 1e-10"},
  };
  // A mismatch does not stop the loop, so one run reports every message that differs.
  for (const TextCase& c : cases) EXPECT_EQ(fem_error_text(c.error), c.text);
}

// These texts also appear inside FEM messages: NumericalFailure puts "numerical failure: " or
// "numerical failure at Ux of node 3: " in front of the solver's own sentence, so a change of
// wording here shows up in both tests.
TEST(SolverErrorText, EveryVariant) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // DimensionMismatch takes rows, columns and then right-hand side entries, so {2, 3, 3} gives
  // "2×3" and 3 entries. Indices print as stored, counted from zero. The Singular text uses only
  // the reason: the indices {1, 2} of its diagnosis do not appear, because naming DOFs is left to
  // the SingularStiffness message of FemError.
  const std::vector<std::pair<SolverError, std::string>> cases{
      {{SolverError::DimensionMismatch{2, 3, 3}}, "matrix is 2×3 but the right-hand side has 3 entries"},
      {{SolverError::NonFiniteMatrixEntry{4, 1}}, "stiffness entry (4, 1) is not finite"},
      {{SolverError::NonFiniteRhsEntry{0}}, "right-hand side entry 0 is not finite"},
      {{SolverError::AsymmetricMatrix{1, 2}}, "stiffness matrix is not symmetric at (1, 2)"},
      {{SolverError::Singular{SingularDiagnosis{{1, 2}, "Cholesky factorization failed", true}}},
       "stiffness matrix is singular or nearly singular (Cholesky factorization failed)"},
      {{SolverError::NonFiniteSolutionEntry{5}}, "solution entry 5 is not finite"},
      {{SolverError::ResidualGateFailed{3.25e-6, 1e-10}}, "relative residual 3.25e-6 exceeds the solver gate 1e-10"},
      {{SolverError::ResidualGateFailed{nan, 1e-10}}, "relative residual NaN exceeds the solver gate 1e-10"},
      {{SolverError::SolverFailure{"out of memory for the triangular solves"}},
       "sparse solver failure: out of memory for the triangular solves"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(solver_error_text(error), text);
}

// Builds the x translations of nodes 1 to count, in ascending order; a count of zero gives an
// empty list.
std::vector<Dof> ux_of_nodes(core::Id count) {
  std::vector<Dof> dofs;
  for (core::Id i = 1; i <= count; ++i) dofs.push_back(ux(i));
  return dofs;
}

// Checks both sides of the limit of eight names. Nine DOFs give eight names and "and 1 more",
// exactly eight give no remainder, and a single one is named without a comma.
TEST(FemErrorText, SingularStiffnessListsEightDofsAtMost) {
  const std::string head =
      "FEM002: the stiffness matrix is singular or nearly singular (Cholesky factorization failed)";
  // The names expected for eight DOFs as well as for nine, since the ninth is only counted.
  const std::string eight =
      "Ux of node 1, Ux of node 2, Ux of node 3, Ux of node 4, Ux of node 5, Ux of node 6, Ux of node 7, Ux of node 8";
  // Expected in two situations: when the flag is false, even though three DOFs are supplied, and
  // when the flag is true but the list is empty. Naming DOFs therefore needs both the flag and at
  // least one entry.
  const std::string unlocalized =
      head + ". The cause could not be localized; check supports, connectivity and possible mechanisms.";
  const std::vector<TextCase> cases{
      {{FemError::SingularStiffness{ux_of_nodes(9), "Cholesky factorization failed", true}},
       head + ". Likely an unrestrained or mechanism motion involving " + eight + " and 1 more."},
      {{FemError::SingularStiffness{ux_of_nodes(8), "Cholesky factorization failed", true}},
       head + ". Likely an unrestrained or mechanism motion involving " + eight + "."},
      {{FemError::SingularStiffness{ux_of_nodes(1), "Cholesky factorization failed", true}},
       head + ". Likely an unrestrained or mechanism motion involving Ux of node 1."},
      {{FemError::SingularStiffness{ux_of_nodes(3), "Cholesky factorization failed", false}}, unlocalized},
      {{FemError::SingularStiffness{{}, "Cholesky factorization failed", true}}, unlocalized},
  };
  for (const TextCase& c : cases) EXPECT_EQ(fem_error_text(c.error), c.text);
}

// Equality must look at the contents of an error, including the DOF list and the reason text, and
// must tell different kinds of error apart.
TEST(FemError, CopiesCompareEqual) {
  // SingularStiffness is used because it owns a vector, so the comparison has to go through its
  // elements.
  const FemError original{FemError::SingularStiffness{ux_of_nodes(2), "zero stiffness on a degree of freedom", true}};
  // The copy is what the test is about, so it must not become a reference: comparing an object
  // with itself would prove nothing.
  const FemError copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy, original);
  // The extra parentheses keep the comma inside the braces from splitting the macro argument.
  EXPECT_NE(copy, (FemError{FemError::ModelChanged{0, 1}}));
}

}  // namespace
}  // namespace corvalith::fem
