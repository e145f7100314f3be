// The split of the equations by the supports: free and rigidly restrained ones,
// the springs on free equations, and the inclined supports whose translations
// are solved in the support's own axes.
#pragma once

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

}  // namespace corvalith::fem
