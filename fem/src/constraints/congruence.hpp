// The congruence Bᵀ·k·B that carries an element's local matrix to the unknowns it
// touches, each entry a sum in a fixed order, and the same for a plain rotation,
// whose structural zeros leave at most two terms of each sum that are not zeros.
#pragma once

#include <array>
#include <span>

#include <Eigen/Core>

namespace corvalith::fem {

/// An element's local matrix, at most 6×6, kept inside the value: no heap block per element.
using LocalMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 6, 6>;

/// The matrix of an element map: at most one column per end DOF and one per released DOF.
using ExtendedMapMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 6, 12>;

/// A local matrix carried to an element's unknowns, at most 12×12.
using MappedMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 12, 12>;

/// Bᵀ·k·B entry by entry, every sum over the index of B's rows, ascending from its first
/// product; k is square with as many rows as B.
MappedMatrix congruence(const ExtendedMapMatrix& b, const LocalMatrix& k);

/// T·v for the rotation T of a frame or truss element and v of its size, bit for bit the sums
/// over T's columns in ascending order, starting from the first product.
std::array<double, 6> rotation_times(const LocalMatrix& t, std::span<const double> v);

/// congruence(T, k) for the rotation T of a frame (6×6: the ends' translations turned, their
/// rotations kept) or of a truss (4×4), bit for bit.
MappedMatrix rotation_congruence(const LocalMatrix& t, const LocalMatrix& k);

}  // namespace corvalith::fem
