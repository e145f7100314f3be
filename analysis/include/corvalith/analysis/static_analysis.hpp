// The entry of every static analysis, first or second order.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::analysis {

/// Validates, solves and checks one result per requested load case and combination.
core::Expected<AnalysisResults, AnalysisError> analyze_static(const core::Model& model,
                                                              const std::vector<core::Id>& load_case_ids,
                                                              const std::vector<core::Id>& load_combination_ids,
                                                              core::AnalysisOrder order);

/// analyze_static in the order the model's analysis settings ask for.
core::Expected<AnalysisResults, AnalysisError> analyze_static_default_order(
    const core::Model& model, const std::vector<core::Id>& load_case_ids,
    const std::vector<core::Id>& load_combination_ids);

}  // namespace corvalith::analysis
