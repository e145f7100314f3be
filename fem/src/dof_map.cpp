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

// The integer of a Dof, ordered as the Dof is, node first; for nodes below kKeyedNodes.
std::uint64_t key_of(const Dof& d) {
  return d.node << 2 | static_cast<std::uint64_t>(d.component);
}

Dof dof_of(std::uint64_t key) {
  return Dof{key >> 2, static_cast<DofComponent>(key & 3)};
}

// Calls take(dof) for every Dof a record provides, in record order.
template <class Take>
void for_each_provided(std::span<const ElementRecord> records, Take&& take) {
  for (const ElementRecord& record : records) {
    if (const auto* frame = std::get_if<FrameRecord>(&record)) {
      for (std::size_t i = 0; i < 6; ++i) {
        const bool released_rotation = (i == 2 || i == 5) && frame->element.releases[i];
        if (!released_rotation) take(frame->dofs[i]);
      }
    } else {
      for (const Dof& dof : std::get<TrussRecord>(record).dofs) take(dof);
    }
  }
}

}  // namespace

DofMap build_dof_map(std::span<const ElementRecord> records) {
  std::size_t provided = 0;
  bool keyed = true;
  std::uint64_t largest = 0;
  for_each_provided(records, [&](const Dof& d) {
    ++provided;
    keyed = keyed && d.node < kKeyedNodes;
    if (keyed) largest = std::max(largest, key_of(d));
  });
  // Node ids that follow one another leave a table of the keys hardly larger than the list of
  // what the records provide: marked there, the Dofs come out sorted, once each.
  if (keyed && largest < 4 * static_cast<std::uint64_t>(provided) + 64) {
    std::vector<std::uint8_t> present(provided == 0 ? 0 : static_cast<std::size_t>(largest) + 1, 0);
    for_each_provided(records, [&](const Dof& d) { present[static_cast<std::size_t>(key_of(d))] = 1; });
    std::vector<Dof> dofs;
    dofs.reserve(static_cast<std::size_t>(std::count(present.begin(), present.end(), std::uint8_t{1})));
    for (std::size_t k = 0; k < present.size(); ++k) {
      if (present[k] != 0) dofs.push_back(dof_of(k));
    }
    return dof_map_from_sorted(std::move(dofs));
  }
  // Else sorted, as integers where every node fits, which compare in one step.
  std::vector<Dof> dofs;
  if (keyed) {
    std::vector<std::uint64_t> keys;
    keys.reserve(provided);
    for_each_provided(records, [&](const Dof& d) { keys.push_back(key_of(d)); });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    dofs.reserve(keys.size());
    for (const std::uint64_t k : keys) dofs.push_back(dof_of(k));
    return dof_map_from_sorted(std::move(dofs));
  }
  dofs.reserve(provided);
  for_each_provided(records, [&](const Dof& d) { dofs.push_back(d); });
  std::sort(dofs.begin(), dofs.end());
  dofs.erase(std::unique(dofs.begin(), dofs.end()), dofs.end());
  // Every node is listed once per member end: the room for the repeats would stay with the map
  // for the whole analysis, beside the factor.
  dofs.shrink_to_fit();
  return dof_map_from_sorted(std::move(dofs));
}

DofMap dof_map_for_axial_forces(std::span<const ElementRecord> records) {
  return build_dof_map(records);
}

}  // namespace corvalith::fem
