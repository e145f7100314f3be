// The nodal and member loads of each load case, gathered once per model
// revision, so that solving many cases never walks every load for each one.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "corvalith/core/model.hpp"

namespace corvalith::fem {

/// The nodal and member loads of one load case, each list in ascending load id. The lists refer
/// to the model's own loads, which must outlive them: a large model has a load on nearly every
/// member, and a copy of each would stay beside the factorisation.
struct CaseLoads {
  std::vector<std::reference_wrapper<const core::NodalLoad>> nodal;
  std::vector<std::reference_wrapper<const core::MemberLoad>> member;
};

/// The loads of one load case; empty lists when it has none.
CaseLoads loads_of_case(const core::Model& model, core::Id load_case_id);

/// The case's entry of the grouping, or empty lists when it has none.
const CaseLoads& case_loads_in(const std::map<core::Id, CaseLoads>& grouped, core::Id load_case_id);

}  // namespace corvalith::fem
