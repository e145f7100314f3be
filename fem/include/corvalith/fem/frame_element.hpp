#pragma once
// The elements of the plane frame analysis: one record per member, either a
// frame element (Euler–Bernoulli or Timoshenko beam with end releases and a
// geometric stiffness from its axial force) or a truss element (axial bar).
// Local DOF order of every 6-vector and 6×6 matrix: start axial, start
// transverse, start rotation, end axial, end transverse, end rotation.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/member_load_functions.hpp"

namespace corvalith::fem {

using Matrix6 = Eigen::Matrix<double, 6, 6>;
using Vector6 = Eigen::Matrix<double, 6, 1>;
/// A square block of at most 6×6 without heap storage.
using SmallMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 6, 6>;

/// A beam element; a plain value that the operations below take and return.
struct FrameElement {
  double length = 0.0;  ///< m, above 1e-9
  double cos = 1.0;     ///< direction of local x
  double sin = 0.0;
  double ea = 0.0;                                ///< N
  double ei = 0.0;                                ///< N·m²
  double shear_flexibility = 0.0;                 ///< E·I/(G·A_s) in m²; exactly 0 for Euler–Bernoulli
  double axial_force = 0.0;                       ///< N, tension positive
  std::array<double, 6> initial_displacements{};  ///< local, m and rad
  std::array<bool, 6> releases{};                 ///< in local DOF order
  friend bool operator==(const FrameElement&, const FrameElement&) = default;
};

/// The element of a frame member.
struct FrameRecord {
  std::array<Dof, 6> dofs;  ///< start Ux, Uy, Rz, end Ux, Uy, Rz
  core::Id member = 0;
  FrameElement element;
  friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

/// The element of a member that carries axial force only.
struct TrussRecord {
  std::array<Dof, 4> dofs;  ///< start Ux, Uy, end Ux, Uy
  core::Id member = 0;
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  double ea = 0.0;
  double axial_force = 0.0;  ///< N, tension positive; set only by the second-order solve
  friend bool operator==(const TrussRecord&, const TrussRecord&) = default;
};

using ElementRecord = std::variant<FrameRecord, TrussRecord>;

/// The member id of a record.
core::Id record_member(const ElementRecord& record);

/// The condensation of the released DOFs of a frame element.
struct ReleaseCondensation {
  std::vector<std::size_t> kept;      ///< ascending local indices whose flag is clear
  std::vector<std::size_t> released;  ///< ascending local indices whose flag is set
  SmallMatrix factor;                 ///< lower Cholesky factor of the released block of k
  Matrix6 k;                          ///< the full local stiffness
};

/// The records of all members, ascending member id; the first failing member decides.
core::Expected<std::vector<ElementRecord>, FemError> element_properties(const core::Model& model);

/// The records of the given members, in their order, up to the first failure.
core::Expected<std::vector<ElementRecord>, FemError> element_records(const core::Model& model,
                                                                     const std::map<core::Id, core::Member>& members);

/// The record of one member.
core::Expected<ElementRecord, FemError> member_element_record(const core::Model& model, const core::Member& member);

/// The local stiffness, elastic plus geometric from the axial force.
Matrix6 frame_element_stiffness(const FrameElement& element);

/// The part of the local stiffness proportional to the axial force.
Matrix6 frame_geometric_stiffness(const FrameElement& element);

/// None when nothing is released, else the condensation, or Mechanism.
core::Expected<std::optional<ReleaseCondensation>, ElementError> condense_releases(const FrameElement& element);

/// The element with these release flags (local DOF order), or Mechanism.
core::Expected<FrameElement, ElementError> set_end_releases(const FrameElement& element,
                                                            const std::array<bool, 6>& releases);

/// The element with this axial force, or the error that force causes.
core::Expected<FrameElement, ElementError> set_axial_force(const FrameElement& element, double force);

/// The local stiffness with the released DOFs condensed out (their rows and columns zero).
Matrix6 condensed_local_stiffness(const FrameElement& element);

/// The condensed stiffness in global axes.
Matrix6 element_global_stiffness(const FrameElement& element);

/// The local end forces of six global end displacements (no fixed-end forces).
Vector6 element_local_forces(const FrameElement& element, const Vector6& u);

/// The local clamped-end forces of the loads, releases not considered.
Vector6 fixed_end_forces(const FrameElement& element, const MemberLoadFunctions& loads);

/// The fixed-end forces with the released DOFs condensed out.
Vector6 element_end_forces(const FrameElement& element, const MemberLoadFunctions& loads);

/// The local end displacements, with the element's own displacements at released DOFs.
Vector6 element_local_displacements(const FrameElement& element, const Vector6& u, const MemberLoadFunctions& loads);

/// The global-to-local rotation of the six end DOFs.
Matrix6 frame_rotation(const FrameElement& element);

/// The record of a member, or null.
const ElementRecord* find_element(std::span<const ElementRecord> records, core::Id member);

}  // namespace corvalith::fem
