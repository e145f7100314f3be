// Keeps the analysis targets fast: inputs that would build large systems are
// skipped, and the iteration and subdivision settings are capped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "corvalith/core/model.hpp"

namespace corvalith::fuzz {

/// False for models too large to analyse quickly; otherwise caps the settings in place.
inline bool bound_model(core::Model& model) {
  if (model.nodes.size() > 40 || model.members.size() > 40 || model.load_cases.size() > 8 ||
      model.load_combinations.size() > 8) {
    return false;
  }
  auto& settings = model.analysis.second_order;
  settings.member_subdivisions = std::min<std::uint32_t>(settings.member_subdivisions, 4);
  settings.max_iterations = std::min<std::uint32_t>(settings.max_iterations, 200);
  return true;
}

/// The ids of the active load cases, ascending.
inline std::vector<core::Id> active_cases(const core::Model& model) {
  std::vector<core::Id> ids;
  for (const auto& [id, load_case] : model.load_cases) {
    if (load_case.active) ids.push_back(id);
  }
  return ids;
}

/// The ids of every load combination, ascending.
inline std::vector<core::Id> combinations(const core::Model& model) {
  std::vector<core::Id> ids;
  for (const auto& [id, combination] : model.load_combinations) ids.push_back(id);
  return ids;
}

}  // namespace corvalith::fuzz
