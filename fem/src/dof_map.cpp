// Building the DOF map from the element records, and finding the equation of a degree of freedom.

#include "corvalith/fem/dof_map.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include "dof_map_internal.hpp"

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

namespace {

constexpr std::size_t kNoEquation = static_cast<std::size_t>(-1);

}  // namespace

NodeEquationIndex::NodeEquationIndex(const DofMap& map) : map_(map) {
  if (map.dofs.empty()) return;
  std::size_t nodes = 0;
  for (std::size_t i = 0; i < map.dofs.size(); ++i) nodes += i == 0 || map.dofs[i].node != map.dofs[i - 1].node;
  first_node_ = map.dofs.front().node;
  const core::Id span = map.dofs.back().node - first_node_;
  // Node ids that follow one another leave a table hardly larger than the list of nodes.
  if (span >= 2 * static_cast<core::Id>(nodes) + 64) return;
  first_.assign(static_cast<std::size_t>(span) + 1, kNoEquation);
  for (std::size_t i = map.dofs.size(); i-- > 0;) first_[static_cast<std::size_t>(map.dofs[i].node - first_node_)] = i;
}

std::optional<std::size_t> NodeEquationIndex::equation(const Dof& dof) const {
  if (first_.empty()) return map_.equation(dof);
  if (dof.node < first_node_ || dof.node - first_node_ >= first_.size()) return std::nullopt;
  // A node has at most three equations, side by side.
  const std::size_t first = first_[static_cast<std::size_t>(dof.node - first_node_)];
  if (first == kNoEquation) return std::nullopt;
  for (std::size_t i = first; i < map_.dofs.size() && map_.dofs[i].node == dof.node; ++i) {
    if (map_.dofs[i].component == dof.component) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> NodeEquationIndex::equation_near(const Dof& dof, std::size_t guess) const {
  if (guess < map_.dofs.size() && map_.dofs[guess] == dof) return guess;
  return equation(dof);
}

DofMap dof_map_for_axial_forces(std::span<const ElementRecord> records) {
  return build_dof_map(records);
}

}  // namespace corvalith::fem
