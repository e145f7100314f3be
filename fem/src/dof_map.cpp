#include "corvalith/fem/dof_map.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include "dof_map.hpp"

namespace corvalith::fem {

std::optional<std::size_t> DofMap::equation(const Dof& dof) const {
  const auto it = std::lower_bound(dofs.begin(), dofs.end(), dof);
  if (it == dofs.end() || !(*it == dof)) return std::nullopt;
  return static_cast<std::size_t>(it - dofs.begin());
}

std::optional<std::size_t> DofMap::equation_near(const Dof& dof, std::size_t guess) const {
  if (guess < dofs.size() && dofs[guess] == dof) return guess;
  return equation(dof);
}

DofMap dof_map_from_sorted(std::vector<Dof> dofs) {
  DofMap map;
  map.dofs = std::move(dofs);
  return map;
}

namespace {

// Below this, a node id and a component make one integer ordered as the Dof is, node first.
constexpr core::Id kKeyedNodes = core::Id{1} << 62;

// The ascending distinct keys: marked in a table where they are dense, sorted otherwise.
void sort_unique_keys(std::vector<std::uint64_t>& keys) {
  const std::uint64_t largest = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
  // Node ids that follow one another leave a table hardly larger than the list.
  if (largest < 4 * static_cast<std::uint64_t>(keys.size()) + 64) {
    std::vector<std::uint8_t> present(static_cast<std::size_t>(largest) + 1, 0);
    for (const std::uint64_t k : keys) present[static_cast<std::size_t>(k)] = 1;
    keys.clear();
    for (std::size_t k = 0; k < present.size(); ++k) {
      if (present[k] != 0) keys.push_back(k);
    }
    return;
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// Sorts the Dofs and drops repeats; as integers where every node fits, which compare in one step.
void sort_unique(std::vector<Dof>& dofs) {
  const bool keyed = std::all_of(dofs.begin(), dofs.end(), [](const Dof& d) { return d.node < kKeyedNodes; });
  if (!keyed) {
    std::sort(dofs.begin(), dofs.end());
    dofs.erase(std::unique(dofs.begin(), dofs.end()), dofs.end());
    return;
  }
  std::vector<std::uint64_t> keys(dofs.size());
  std::transform(dofs.begin(), dofs.end(), keys.begin(),
                 [](const Dof& d) { return d.node << 2 | static_cast<std::uint64_t>(d.component); });
  sort_unique_keys(keys);
  dofs.resize(keys.size());
  std::transform(keys.begin(), keys.end(), dofs.begin(), [](std::uint64_t k) {
    return Dof{k >> 2, static_cast<DofComponent>(k & 3)};
  });
}

}  // namespace

DofMap build_dof_map(std::span<const ElementRecord> records) {
  // Sorted once and deduplicated: the set's order without a node per Dof.
  std::vector<Dof> provided;
  provided.reserve(6 * records.size());
  for (const ElementRecord& record : records) {
    if (const auto* frame = std::get_if<FrameRecord>(&record)) {
      for (std::size_t i = 0; i < 6; ++i) {
        const bool released_rotation = (i == 2 || i == 5) && frame->element.releases[i];
        if (!released_rotation) provided.push_back(frame->dofs[i]);
      }
    } else {
      const auto& truss = std::get<TrussRecord>(record);
      provided.insert(provided.end(), truss.dofs.begin(), truss.dofs.end());
    }
  }
  sort_unique(provided);
  // Every node is listed once per member end: the room for the repeats would stay with the map
  // for the whole analysis, beside the factor.
  provided.shrink_to_fit();
  return dof_map_from_sorted(std::move(provided));
}

DofMap dof_map_for_axial_forces(std::span<const ElementRecord> records) {
  return build_dof_map(records);
}

}  // namespace corvalith::fem
