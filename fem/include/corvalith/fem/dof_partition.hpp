#pragma once
// The split of the equations by the supports: free and rigidly restrained ones,
// the springs on free equations, and the inclined supports whose translations
// are solved in the support's own axes.

#include <cstddef>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/fem_error.hpp"

namespace corvalith::fem {

/// A spring on a free equation (N/m for translations, N·m/rad for Rz).
struct PartitionSpring {
  std::size_t equation = 0;
  double stiffness = 0.0;
  friend bool operator==(const PartitionSpring&, const PartitionSpring&) = default;
};

/// The pair of equations of an inclined support and the cosine and sine of its angle.
struct RotatedSupport {
  std::size_t ux_equation = 0;
  std::size_t uy_equation = 0;
  double cos = 1.0;
  double sin = 0.0;
  friend bool operator==(const RotatedSupport&, const RotatedSupport&) = default;
};

struct DofPartition {
  std::vector<std::size_t> free;         ///< ascending
  std::vector<std::size_t> constrained;  ///< ascending, rigidly restrained
  std::vector<PartitionSpring> springs;  ///< in equation order
  std::vector<RotatedSupport> rotated;   ///< in order of the ux equation

  /// The number of free plus constrained equations.
  std::size_t size() const { return free.size() + constrained.size(); }
  friend bool operator==(const DofPartition&, const DofPartition&) = default;
};

/// The free, constrained and constrained-vector parts of a global load vector.
struct SplitLoads {
  std::vector<double> f_f;  ///< one per free equation, in support axes
  std::vector<double> f_c;  ///< one per constrained equation, in support axes
  std::vector<double> u_c;  ///< prescribed displacements, one per constrained equation
};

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
