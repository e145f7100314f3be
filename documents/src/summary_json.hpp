// The governing values of one result, the body of a summary row.
#pragma once

#include <nlohmann/json.hpp>

#include "corvalith/analysis/results.hpp"

namespace corvalith::documents {

/// {equilibrium, governing, max_displacement, max_member_deflection, max_reactions, max_rotation, second_order}.
nlohmann::json case_summary_json(const analysis::CaseResult& result);

}  // namespace corvalith::documents
