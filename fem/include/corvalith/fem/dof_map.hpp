// The numbering of the unknowns: the degrees of freedom the elements provide,
// sorted, each with its equation number (its position in the list).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

struct DofMap {
  std::vector<Dof> dofs;  ///< strictly ascending; position = equation number

  /// The number of equations.
  std::size_t size() const { return dofs.size(); }
  /// The equation number of a degree of freedom, or none.
  std::optional<std::size_t> equation(const Dof& dof) const;
  /// The same, trying `guess` before the search: a node's unknowns are neighbours, so the
  /// equation after the last one found is usually the next one wanted.
  std::optional<std::size_t> equation_near(const Dof& dof, std::size_t guess) const;
  /// The degree of freedom of an equation; the equation must be below size().
  const Dof& dof_at(std::size_t equation) const { return dofs[equation]; }

  /// Equal when the lists agree position by position.
  friend bool operator==(const DofMap& a, const DofMap& b) { return a.dofs == b.dofs; }
};

/// The map of an already sorted, repeat-free list of degrees of freedom.
DofMap dof_map_from_sorted(std::vector<Dof> dofs);

}  // namespace corvalith::fem
