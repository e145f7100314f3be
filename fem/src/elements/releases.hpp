// The static condensation of released member ends.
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
#include "elements/frame_element_internal.hpp"

namespace corvalith::fem {

/// A square block of at most 6×6 without heap storage.
using SmallMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 6, 6>;

/// The condensation of the released DOFs of a frame element.
struct ReleaseCondensation {
  std::vector<std::size_t> kept;      ///< ascending local indices whose flag is clear
  std::vector<std::size_t> released;  ///< ascending local indices whose flag is set
  SmallMatrix factor;                 ///< lower Cholesky factor of the released block of k
  Matrix6 k;                          ///< the full local stiffness
};

/// Whether any end DOF of the element is released.
bool has_releases(const FrameElement& element);

/// None when nothing is released, else the condensation, or Mechanism.
core::Expected<std::optional<ReleaseCondensation>, ElementError> condense_releases(const FrameElement& element);

/// The element with these release flags (local DOF order), or Mechanism.
core::Expected<FrameElement, ElementError> set_end_releases(const FrameElement& element,
                                                            const std::array<bool, 6>& releases);

/// The element with this axial force, or the error that force causes.
core::Expected<FrameElement, ElementError> set_axial_force(const FrameElement& element, double force);

/// The local stiffness with the released DOFs condensed out (their rows and columns zero).
Matrix6 condensed_local_stiffness(const FrameElement& element);

/// The fixed-end forces with the released DOFs condensed out.
Vector6 element_end_forces(const FrameElement& element, const MemberLoadFunctions& loads);

/// element_end_forces of loads lying over the whole of a frame without releases, from their single piece
/// with the same bits; none when the element releases anything, has no length or no loads, or a load lies
/// inside it.
std::optional<Vector6> one_piece_end_forces(const FrameElement& element, std::span<const LocalMemberLoad> loads);

/// The local end displacements, with the element's own displacements at released DOFs.
Vector6 element_local_displacements(const FrameElement& element, const Vector6& u, const MemberLoadFunctions& loads);

/// The local end forces and displacements of a frame element from its global end displacements.
struct LocalEndValues {
  Vector6 forces;
  Vector6 displacements;
};

/// element_local_forces plus the fixed-end forces (these, when given, else element_end_forces), and
/// element_local_displacements, with the work they share done once.
LocalEndValues element_local_end_values(const FrameElement& element, const Vector6& u, const MemberLoadFunctions& loads,
                                        const std::array<double, 6>* fixed);

/// The fixed-end forces of a frame without releases: these, when given, else fixed_end_forces of the loads.
std::array<double, 6> unreleased_fixed_end_forces(const FrameElement& element, const MemberLoadFunctions& loads,
                                                  const std::array<double, 6>* fixed);

/// The five entries of a frame's local stiffness in the order EA/L, a, b, d, c: the axial places hold ±EA/L,
/// the bending ones ±a, ±b, d and c, every other place zero.
using BendingStiffness = std::array<double, 5>;

/// The entries of frame_element_stiffness of an element without releases, when the matrix is that pattern
/// bit for bit, as bending_stiffness_times reads it; none otherwise.
std::optional<BendingStiffness> bending_stiffness(const FrameElement& element);

/// frame_rotation(element)·u with the bits of the full product.
Vector6 rotated_to_local(const FrameElement& element, const Vector6& u);

/// frame_element_stiffness(element)·v from its entries k, with the bits of the full product.
Vector6 bending_stiffness_times(const FrameElement& element, const BendingStiffness& k, const Vector6& v);

/// element_local_end_values of a frame without releases, with the stiffness given by its entries and these fixed-end
/// forces: the end forces and the turned displacements, written into forces and displacements.
void unreleased_end_values(const FrameElement& element, const BendingStiffness& stiffness,
                           const std::array<double, 6>& u, const std::array<double, 6>& fixed,
                           std::array<double, 6>& forces, std::array<double, 6>& displacements);

}  // namespace corvalith::fem
