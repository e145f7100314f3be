// The grouping of a model's loads by load case that the prepared problem keeps.
#pragma once

#include <map>

#include "corvalith/core/model.hpp"
#include "corvalith/fem/case_loads.hpp"

namespace corvalith::fem {

/// The loads of every load case that has any, by load case id, from one pass over the model's loads.
std::map<core::Id, CaseLoads> loads_by_case(const core::Model& model);

}  // namespace corvalith::fem
