#include "corvalith/fem/dof_map.hpp"

#include <utility>

namespace corvalith::fem {

std::optional<std::size_t> DofMap::equation(const Dof& dof) const {
  const auto it = index.find(dof);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

DofMap dof_map_from_sorted(std::vector<Dof> dofs) {
  DofMap map;
  map.dofs = std::move(dofs);
  for (std::size_t i = 0; i < map.dofs.size(); ++i) map.index.emplace_hint(map.index.end(), map.dofs[i], i);
  return map;
}

}  // namespace corvalith::fem
