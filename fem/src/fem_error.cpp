// The message texts of finite-element failures, with unknowns named by the caller's namer.

#include "corvalith/fem/fem_error.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <type_traits>

#include "corvalith/core/number_text.hpp"
#include "corvalith/core/overloaded.hpp"
#include "fem_error_internal.hpp"

namespace corvalith::fem {
namespace {

// Only the first eight degrees of freedom are named; a long mechanism would drown the message.
constexpr std::size_t listed_dofs = 8;

// Builds the message in two forms from one head: a general hint when no degrees of freedom are
// known, or a list of names taken from the namer. The namer is called only for the entries that
// are printed, so a long mechanism costs at most listed_dofs calls.
std::string singular_stiffness_text(const FemError::SingularStiffness& e, const DofNamer& name) {
  std::string head = fmt::format("FEM002: the stiffness matrix is singular or nearly singular ({})", e.message);
  // An empty list is treated like an unlocalized cause even when the flag is set, since the
  // closing sentence would otherwise end in "involving" with nothing after it.
  if (!e.localized || e.dofs.empty()) {
    return head + ". The cause could not be localized; check supports, connectivity and possible mechanisms.";
  }
  std::string listed;
  for (std::size_t i = 0; i < e.dofs.size() && i < listed_dofs; ++i) {
    if (i > 0) listed += ", ";
    listed += name(e.dofs[i]);
  }
  std::string more;
  // The sizes are unsigned, so the subtraction is done only behind this test: 3 - 8 would wrap to
  // a huge count. Eleven entries give " and 3 more", while exactly eight leave the text empty.
  if (e.dofs.size() > listed_dofs) more = fmt::format(" and {} more", e.dofs.size() - listed_dofs);
  return fmt::format("{}. Likely an unrestrained or mechanism motion involving {}{}.", head, listed, more);
}

}  // namespace

// Picks the text by the kind of error. There is no catch-all handler, so a new kind that none of
// these accepts stops the build, and each handler must return std::string because std::visit needs
// one common result type. The text names no member; fem_error_text puts the member in front of it.
std::string element_error_text(const ElementError& error) {
  return std::visit(
      core::Overloaded{
          [](const ElementError::NonFiniteCoordinate&) { return std::string("a node coordinate is not finite"); },
          [](const ElementError::TooShort& e) {
            return fmt::format("element length {} m is not above the minimum element length",
                               core::plain_number(e.length));
          },
          [](const ElementError::Mechanism&) {
            return std::string("the end releases make the member a mechanism by itself (FEM002)");
          },
          [](const ElementError::NonFiniteAxialForce& e) {
            return fmt::format("axial force {} N is not finite", core::plain_number(e.force));
          },
          [](const ElementError::ReleasesLoseStiffness& e) {
            return fmt::format("the released end DOFs lose their stiffness under the axial force {} N",
                               core::plain_number(e.force));
          },
          [](const ElementError::NotPositive& e) {
            // Zero, negative, infinite and NaN values share this text, and the name held in the
            // error tells which quantity was rejected.
            return fmt::format("{} = {} must be finite and positive", e.name, core::plain_number(e.value));
          },
      },
      error.kind);
}

// Rows, columns and equations are printed as the bare indices stored in the error, because no
// namer reaches this function. Where a degree of freedom is known, fem_error_text adds its name in
// front.
std::string solver_error_text(const SolverError& error) {
  return std::visit(
      core::Overloaded{
          [](const SolverError::DimensionMismatch& e) {
            return fmt::format("matrix is {}×{} but the right-hand side has {} entries", e.rows, e.columns,
                               e.rhs_length);
          },
          [](const SolverError::NonFiniteMatrixEntry& e) {
            return fmt::format("stiffness entry ({}, {}) is not finite", e.row, e.column);
          },
          [](const SolverError::NonFiniteRhsEntry& e) {
            return fmt::format("right-hand side entry {} is not finite", e.equation);
          },
          [](const SolverError::AsymmetricMatrix& e) {
            return fmt::format("stiffness matrix is not symmetric at ({}, {})", e.row, e.column);
          },
          [](const SolverError::Singular& e) {
            // Only the message of the diagnosis is used, so this text lists no degrees of freedom,
            // unlike singular_stiffness_text.
            return fmt::format("stiffness matrix is singular or nearly singular ({})", e.diagnosis.message);
          },
          [](const SolverError::NonFiniteSolutionEntry& e) {
            return fmt::format("solution entry {} is not finite", e.equation);
          },
          [](const SolverError::ResidualGateFailed& e) {
            return fmt::format("relative residual {} exceeds the solver gate {}",
                               core::exponent_number(e.relative_residual), core::exponent_number(e.gate));
          },
          [](const SolverError::SolverFailure& e) { return fmt::format("sparse solver failure: {}", e.message); },
      },
      error.kind);
}

// Dispatches on the kind of failure and hands nested errors to the helpers above, wrapping their
// text in its own context. Handlers that name a degree of freedom capture the namer by reference;
// they run before this returns, so the namer need not outlive the call.
std::string fem_error_text(const FemError& error, const DofNamer& name) {
  using core::display_id;
  using core::entity_ref_text;
  return std::visit(
      core::Overloaded{
          [](const FemError::MissingReference& e) {
            return fmt::format("member {} refers to {}, which does not exist", display_id(e.member),
                               entity_ref_text(e.entity));
          },
          [](const FemError::Element& e) {
            // The element text follows the colon unchanged, as in "member X: a node coordinate is
            // not finite", so those texts must read well as the second half of a line.
            return fmt::format("member {}: {}", display_id(e.member), element_error_text(e.error));
          },
          [](const FemError::MissingEntity& e) { return fmt::format("{} does not exist", entity_ref_text(e.entity)); },
          [&](const FemError::LoadOnMissingDof& e) {
            return fmt::format("nodal load {} acts on {}, which no element provides; the load cannot be carried",
                               display_id(e.nodal_load), name(e.dof));
          },
          [&](const FemError::DofNotInMap& e) { return fmt::format("{} is missing from the DOF map", name(e.dof)); },
          [](const FemError::DimensionMismatch& e) {
            // The error supplies the subject of the sentence, so what has to be a noun phrase; the
            // actual value comes before the expected one.
            return fmt::format("{} is {}, expected {}", e.what, e.actual, e.expected);
          },
          [](const FemError::NonFiniteNodalLoad& e) {
            return fmt::format("nodal load {} has a non-finite value", display_id(e.nodal_load));
          },
          [](const FemError::NonFiniteMemberLoad& e) {
            return fmt::format("member load {} has a non-finite value", display_id(e.member_load));
          },
          [](const FemError::MemberLoadOutOfRange& e) {
            // One text covers both a position outside the member and an empty interval, since the
            // error is reported with the load and the member length but not with which of the two
            // occurred.
            return fmt::format(
                "member load {} does not fit on its member (length {} m): a position lies outside it or the "
                "loaded interval is empty",
                display_id(e.member_load), core::plain_number(e.member_length));
          },
          [](const FemError::ThermalLoadNotApplicable& e) {
            return fmt::format("thermal load {} cannot act on its member: {}", display_id(e.member_load), e.reason);
          },
          [&](const FemError::PrescribedDofNotRestrained& e) {
            return fmt::format(
                "load case {} prescribes a displacement of {}, which is not a rigidly restrained degree of "
                "freedom of the structure",
                display_id(e.load_case), name(e.dof));
          },
          [](const FemError::MemberLoadOnMissingMember& e) {
            return fmt::format("member load {} acts on member {}, which does not exist", display_id(e.member_load),
                               display_id(e.member));
          },
          [](const FemError::NonFiniteSelfWeight& e) {
            return fmt::format("the self-weight of member {} is not finite (check density, area and gravity)",
                               display_id(e.member));
          },
          [](const FemError::ModelChanged& e) {
            return fmt::format("the model changed (revision {} -> {}) since the problem was built",
                               display_id(e.built_revision), display_id(e.current_revision));
          },
          [](const FemError::SparseAssembly& e) { return fmt::format("sparse matrix assembly failed: {}", e.message); },
          [&](const FemError::SingularStiffness& e) { return singular_stiffness_text(e, name); },
          [](const FemError::SecondOrderNotConverged& e) {
            // The last placeholder takes either a clause starting with its own semicolon or an
            // empty string, so the sentence is complete both ways. The extra clause tells the
            // reader that more iterations would not help.
            return fmt::format(
                "FEM011: second-order analysis did not converge in {} iterations (relative displacement change "
                "{}, out-of-balance {}){}",
                e.iterations, core::scientific_number(e.relative_displacement_change, 3),
                core::scientific_number(e.relative_out_of_balance, 3),
                e.tolerance_unreachable ? "; the change has stopped decreasing at the rounding floor of double "
                                          "precision, so the tolerances cannot be reached"
                                        : "");
          },
          [](const FemError::TangentNotPositiveDefinite& e) {
            // The member is optional and is dereferenced only when present. The fragment carries
            // its own leading space, so the text reads "iteration 4 at member X: the loads" with a
            // member and "iteration 4: the loads" without one.
            std::string at = e.member ? fmt::format(" at member {}", display_id(*e.member)) : std::string();
            return fmt::format(
                "FEM012: the tangent stiffness lost positive definiteness in second-order iteration {}{}: the "
                "loads reach or exceed the elastic buckling load",
                e.iteration, at);
          },
          [&](const FemError::NumericalFailure& e) {
            // The name, when there is one, goes before the colon and the solver's text after it:
            // "numerical failure at X: solution entry 5 is not finite". Without a degree of
            // freedom only the bare index in the solver's text is left to locate the failure.
            std::string at = e.dof ? fmt::format(" at {}", name(*e.dof)) : std::string();
            return fmt::format("numerical failure{}: {}", at, solver_error_text(e.error));
          },
      },
      error.kind);
}

}  // namespace corvalith::fem
