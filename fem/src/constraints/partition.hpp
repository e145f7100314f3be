// The partition of the equations by the supports, and the split and rotation of load vectors.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"

namespace corvalith::fem {

/// Partitions the equations of the map by the model's supports; never fails.
DofPartition partition_dofs(const core::Model& model, const DofMap& map);

/// A copy with k more free equations numbered after all existing ones.
DofPartition extend_partition(const DofPartition& partition, std::size_t k);

/// The prescribed displacements of a load case on the constrained equations.
core::Expected<std::vector<double>, FemError> partition_load_case(const DofPartition& partition,
                                                                  const core::Model& model, core::Id load_case_id,
                                                                  const DofMap& map);

/// Splits F (one entry per equation, global axes) into its free and constrained parts.
core::Expected<SplitLoads, FemError> split_load_vector(std::span<const double> f, const DofPartition& partition,
                                                       std::vector<double> u_c);

/// A copy of a full vector with each inclined support's pair turned into its axes.
std::vector<double> rotate_to_support_axes(const DofPartition& partition, std::span<const double> vector);

/// Turns each inclined support's pair of a full vector back into global axes, in place.
void rotate_from_support_axes(const DofPartition& partition, std::span<double> vector);

}  // namespace corvalith::fem
