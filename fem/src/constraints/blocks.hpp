// The assembly of the partitioned stiffness blocks and the right-hand side of the free equations.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// A 4×4 matrix, row by row.
using Mat4 = std::array<std::array<double, 4>, 4>;

/// The product a·b of two 4×4 matrices.
Mat4 mat4_mul(const Mat4& a, const Mat4& b);

/// The stiffness of a truss element in global axes, with the string term of its axial force.
Mat4 truss_global_stiffness(const TrussRecord& truss);

/// Assembles the partitioned stiffness of the records; springs act on free equations.
core::Expected<StiffnessBlocks, FemError> constraint_blocks(std::span<const ElementRecord> records, const DofMap& map,
                                                            const DofPartition& partition);

/// The same, every entry a triplet sorted into place: the assembly constraint_blocks sums alike.
core::Expected<StiffnessBlocks, FemError> constraint_blocks_from_triplets(std::span<const ElementRecord> records,
                                                                          const DofMap& map,
                                                                          const DofPartition& partition);

/// F_f − K_fc·u_c, the right-hand side of the free equations.
core::Expected<std::vector<double>, FemError> f_minus_kfc_uc(const StiffnessBlocks& blocks, std::span<const double> f_f,
                                                             std::span<const double> u_c);

/// ‖F_f − K_fc·u_c‖ with the bits of euclidean_norm over f_minus_kfc_uc; without prescribed
/// displacements the right-hand side is not formed.
core::Expected<double, FemError> f_minus_kfc_uc_norm(const StiffnessBlocks& blocks, std::span<const double> f_f,
                                                     std::span<const double> u_c);

}  // namespace corvalith::fem
