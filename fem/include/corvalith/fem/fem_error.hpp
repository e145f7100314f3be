// The errors of the finite-element core: FemError and the three lower-level
// failures it can carry (ElementError, SolverError, SingularDiagnosis).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/fem/dof.hpp"

// g++ 12 reports a false "may be used uninitialized" when a variant of these
// records is moved after inlining; the records are always fully initialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace corvalith::fem {

/// The error of one element.
struct ElementError {
  struct NonFiniteCoordinate {
    friend bool operator==(const NonFiniteCoordinate&, const NonFiniteCoordinate&) = default;
  };
  struct TooShort {
    double length = 0.0;
    friend bool operator==(const TooShort&, const TooShort&) = default;
  };
  struct Mechanism {
    friend bool operator==(const Mechanism&, const Mechanism&) = default;
  };
  struct NonFiniteAxialForce {
    double force = 0.0;
    friend bool operator==(const NonFiniteAxialForce&, const NonFiniteAxialForce&) = default;
  };
  struct ReleasesLoseStiffness {
    double force = 0.0;
    friend bool operator==(const ReleasesLoseStiffness&, const ReleasesLoseStiffness&) = default;
  };
  /// `name` is "EA", "EI" or "GA_s".
  struct NotPositive {
    std::string name;
    double value = 0.0;
    friend bool operator==(const NotPositive&, const NotPositive&) = default;
  };

  std::variant<NonFiniteCoordinate, TooShort, Mechanism, NonFiniteAxialForce, ReleasesLoseStiffness, NotPositive> kind;

  friend bool operator==(const ElementError&, const ElementError&) = default;
};

/// Where a singular stiffness fails: equations (0-based, ascending) of the mechanism.
struct SingularDiagnosis {
  std::vector<std::size_t> equations;
  std::string message;
  bool localized = false;

  friend bool operator==(const SingularDiagnosis&, const SingularDiagnosis&) = default;
};

/// The error of the sparse linear solver; equations are positions in the factorised matrix.
struct SolverError {
  struct DimensionMismatch {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::size_t rhs_length = 0;
    friend bool operator==(const DimensionMismatch&, const DimensionMismatch&) = default;
  };
  struct NonFiniteMatrixEntry {
    std::size_t row = 0;
    std::size_t column = 0;
    friend bool operator==(const NonFiniteMatrixEntry&, const NonFiniteMatrixEntry&) = default;
  };
  struct NonFiniteRhsEntry {
    std::size_t equation = 0;
    friend bool operator==(const NonFiniteRhsEntry&, const NonFiniteRhsEntry&) = default;
  };
  struct AsymmetricMatrix {
    std::size_t row = 0;
    std::size_t column = 0;
    friend bool operator==(const AsymmetricMatrix&, const AsymmetricMatrix&) = default;
  };
  struct Singular {
    SingularDiagnosis diagnosis;
    friend bool operator==(const Singular&, const Singular&) = default;
  };
  struct NonFiniteSolutionEntry {
    std::size_t equation = 0;
    friend bool operator==(const NonFiniteSolutionEntry&, const NonFiniteSolutionEntry&) = default;
  };
  struct ResidualGateFailed {
    double relative_residual = 0.0;
    double gate = 0.0;
    friend bool operator==(const ResidualGateFailed&, const ResidualGateFailed&) = default;
  };
  /// A failure of the factorisation machinery itself (memory, index range, broken basis).
  struct SolverFailure {
    std::string message;
    friend bool operator==(const SolverFailure&, const SolverFailure&) = default;
  };

  std::variant<DimensionMismatch, NonFiniteMatrixEntry, NonFiniteRhsEntry, AsymmetricMatrix, Singular,
               NonFiniteSolutionEntry, ResidualGateFailed, SolverFailure>
      kind;

  friend bool operator==(const SolverError&, const SolverError&) = default;
};

/// The one error type of the finite-element core.
struct FemError {
  struct MissingReference {
    core::Id member = 0;
    core::EntityRef entity{core::EntityKind::Node, 0};
    friend bool operator==(const MissingReference&, const MissingReference&) = default;
  };
  struct Element {
    core::Id member = 0;
    ElementError error;
    friend bool operator==(const Element&, const Element&) = default;
  };
  struct MissingEntity {
    core::EntityRef entity{core::EntityKind::Node, 0};
    friend bool operator==(const MissingEntity&, const MissingEntity&) = default;
  };
  struct LoadOnMissingDof {
    core::Id nodal_load = 0;
    Dof dof;
    friend bool operator==(const LoadOnMissingDof&, const LoadOnMissingDof&) = default;
  };
  struct DofNotInMap {
    Dof dof;
    friend bool operator==(const DofNotInMap&, const DofNotInMap&) = default;
  };
  /// `what` is one of the fixed names ("F length", "K_ff rows", ...).
  struct DimensionMismatch {
    std::string what;
    std::size_t expected = 0;
    std::size_t actual = 0;
    friend bool operator==(const DimensionMismatch&, const DimensionMismatch&) = default;
  };
  struct NonFiniteNodalLoad {
    core::Id nodal_load = 0;
    friend bool operator==(const NonFiniteNodalLoad&, const NonFiniteNodalLoad&) = default;
  };
  struct NonFiniteMemberLoad {
    core::Id member_load = 0;
    friend bool operator==(const NonFiniteMemberLoad&, const NonFiniteMemberLoad&) = default;
  };
  struct MemberLoadOutOfRange {
    core::Id member_load = 0;
    double member_length = 0.0;
    friend bool operator==(const MemberLoadOutOfRange&, const MemberLoadOutOfRange&) = default;
  };
  struct ThermalLoadNotApplicable {
    core::Id member_load = 0;
    std::string reason;
    friend bool operator==(const ThermalLoadNotApplicable&, const ThermalLoadNotApplicable&) = default;
  };
  struct PrescribedDofNotRestrained {
    core::Id load_case = 0;
    Dof dof;
    friend bool operator==(const PrescribedDofNotRestrained&, const PrescribedDofNotRestrained&) = default;
  };
  struct MemberLoadOnMissingMember {
    core::Id member_load = 0;
    core::Id member = 0;
    friend bool operator==(const MemberLoadOnMissingMember&, const MemberLoadOnMissingMember&) = default;
  };
  struct NonFiniteSelfWeight {
    core::Id member = 0;
    friend bool operator==(const NonFiniteSelfWeight&, const NonFiniteSelfWeight&) = default;
  };
  struct ModelChanged {
    std::uint64_t built_revision = 0;
    std::uint64_t current_revision = 0;
    friend bool operator==(const ModelChanged&, const ModelChanged&) = default;
  };
  struct SparseAssembly {
    std::string message;
    friend bool operator==(const SparseAssembly&, const SparseAssembly&) = default;
  };
  struct SingularStiffness {
    std::vector<Dof> dofs;
    std::string message;
    bool localized = false;
    friend bool operator==(const SingularStiffness&, const SingularStiffness&) = default;
  };
  struct SecondOrderNotConverged {
    std::uint32_t iterations = 0;
    double relative_displacement_change = 0.0;
    double relative_out_of_balance = 0.0;
    bool tolerance_unreachable = false;  ///< stopped early: no progress at the rounding floor
    friend bool operator==(const SecondOrderNotConverged&, const SecondOrderNotConverged&) = default;
  };
  struct TangentNotPositiveDefinite {
    std::uint32_t iteration = 0;
    std::optional<core::Id> member;
    friend bool operator==(const TangentNotPositiveDefinite&, const TangentNotPositiveDefinite&) = default;
  };
  struct NumericalFailure {
    SolverError error;
    std::optional<Dof> dof;
    friend bool operator==(const NumericalFailure&, const NumericalFailure&) = default;
  };

  std::variant<MissingReference, Element, MissingEntity, LoadOnMissingDof, DofNotInMap, DimensionMismatch,
               NonFiniteNodalLoad, NonFiniteMemberLoad, MemberLoadOutOfRange, ThermalLoadNotApplicable,
               PrescribedDofNotRestrained, MemberLoadOnMissingMember, NonFiniteSelfWeight, ModelChanged, SparseAssembly,
               SingularStiffness, SecondOrderNotConverged, TangentNotPositiveDefinite, NumericalFailure>
      kind;

  friend bool operator==(const FemError&, const FemError&) = default;
};

/// How a degree of freedom is named in error texts.
using DofNamer = std::function<std::string(const Dof&)>;

/// The user's text of a finite-element error ("member 3: …", "FEM002: …", ...), with the
/// degrees of freedom named by `name` (a subdivided model names its internal points).
std::string fem_error_text(const FemError& error, const DofNamer& name = dof_text);

}  // namespace corvalith::fem

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
