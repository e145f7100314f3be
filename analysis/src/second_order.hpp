// The second-order road of the static analysis: a subdivided copy with
// imperfections, every case and combination iterated on its own.
#pragma once

#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/refine.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"

namespace corvalith::analysis {

/// Second-order results of the requested cases and combinations; `warnings` come from the validation.
core::Expected<AnalysisResults, AnalysisError> analyze_second_order(const core::Model& model,
                                                                    const std::vector<core::Id>& load_case_ids,
                                                                    const std::vector<core::Id>& load_combination_ids,
                                                                    const std::vector<core::Diagnostic>& warnings);

/// Adds the factored loads of a combination to the refined model as one new load case; returns its id.
core::Expected<core::Id, core::ModelError> combination_as_load_case(RefinedModel& refined, core::Id combination_id);

}  // namespace corvalith::analysis
