// The numbering of the unknowns from the element records.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

/// The degrees of freedom the elements provide (no Rz at a released end or on a truss).
DofMap build_dof_map(std::span<const ElementRecord> records);

/// The same numbering for the element records of the second-order iteration.
DofMap dof_map_for_axial_forces(std::span<const ElementRecord> records);

/// The equations of a map's Dofs found without a search over the whole map: each node's first
/// equation in a table by node id where the ids are dense; the map's own search otherwise.
class NodeEquationIndex {
 public:
  /// The map must outlive the index and stay unchanged.
  explicit NodeEquationIndex(const DofMap& map);
  /// The equation of the Dof, or none when the map lacks it.
  std::optional<std::size_t> equation(const Dof& dof) const;
  /// The same, trying `guess` first: an element's unknowns at one node follow one another.
  std::optional<std::size_t> equation_near(const Dof& dof, std::size_t guess) const;

 private:
  const DofMap& map_;
  core::Id first_node_ = 0;
  std::vector<std::size_t> first_;  ///< by node id − first_node_, the node's first equation
};

}  // namespace corvalith::fem
