// The element records of a model and the stiffness and end forces of one frame element.
#pragma once

#include <Eigen/Core>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/member_load_functions.hpp"

namespace corvalith::fem {

/// An element's 6×6 matrices and 6-vectors, in the local DOF order of frame_element.hpp.
using Matrix6 = Eigen::Matrix<double, 6, 6>;
using Vector6 = Eigen::Matrix<double, 6, 1>;

/// The member id of a record.
core::Id record_member(const ElementRecord& record);

/// Where member's record stands when the records' members are numbered without a gap from the
/// first: its distance from the first, if the record there is member's.
std::optional<std::size_t> gapless_record_position(std::span<const ElementRecord> records, core::Id member);

/// The length of a record's member (m).
double record_length(const ElementRecord& record);

/// The axial stiffness E·A of a record's member (N).
double record_ea(const ElementRecord& record);

/// Whether a frame record's initial displacements meet an axial force: they load it without member loads.
bool displaced_under_force(const ElementRecord& record);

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

/// The condensed stiffness in global axes.
Matrix6 element_global_stiffness(const FrameElement& element);

/// The local end forces of six global end displacements (no fixed-end forces).
Vector6 element_local_forces(const FrameElement& element, const Vector6& u);

/// The local clamped-end forces of the loads, releases not considered.
Vector6 fixed_end_forces(const FrameElement& element, const MemberLoadFunctions& loads);

/// The same of the single piece of loads over [0, length] that member_load_functions would make, with its bits.
Vector6 fixed_end_forces(const FrameElement& element, const OnePieceLoadFunctions& loads, double length);

/// The global-to-local rotation of the six end DOFs.
Matrix6 frame_rotation(const FrameElement& element);

}  // namespace corvalith::fem
