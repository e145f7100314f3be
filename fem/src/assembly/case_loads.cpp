// Grouping of a model's loads by load case; lists keep the ascending id order
// of the model's maps, so every sum over them adds in the order a scan would.

#include "corvalith/fem/case_loads.hpp"

#include "assembly/case_loads_internal.hpp"

namespace corvalith::fem {

std::map<core::Id, CaseLoads> loads_by_case(const core::Model& model) {
  std::map<core::Id, CaseLoads> grouped;
  for (const auto& [id, load] : model.nodal_loads) grouped[load.load_case_id].nodal.push_back(load);
  for (const auto& [id, load] : model.member_loads) grouped[load.load_case_id].member.push_back(load);
  return grouped;
}

CaseLoads loads_of_case(const core::Model& model, core::Id load_case_id) {
  CaseLoads loads;
  for (const auto& [id, load] : model.nodal_loads) {
    if (load.load_case_id == load_case_id) loads.nodal.push_back(load);
  }
  for (const auto& [id, load] : model.member_loads) {
    if (load.load_case_id == load_case_id) loads.member.push_back(load);
  }
  return loads;
}

const CaseLoads& case_loads_in(const std::map<core::Id, CaseLoads>& grouped, core::Id load_case_id) {
  static const CaseLoads kNone;
  const auto found = grouped.find(load_case_id);
  return found == grouped.end() ? kNone : found->second;
}

}  // namespace corvalith::fem
