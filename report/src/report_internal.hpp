// The pieces of the report builder that decide what is reported and where the
// table of contents goes.
#pragma once

#include <string>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "docx/body.hpp"

namespace corvalith::report {

/// Every load case result in id order, then every combination result in id order.
std::vector<const analysis::CaseResult*> all_result_sets(const analysis::AnalysisResults& results);

/// The result sets computed from the model's current revision, in the same order.
std::vector<const analysis::CaseResult*> current_static_results(const std::vector<const analysis::CaseResult*>& sets,
                                                                const core::Model& model);

/// The buckling results computed from the model's current revision, in the same order.
std::vector<const analysis::BucklingResult*> current_buckling_results(
    const std::vector<analysis::BucklingResult>& results, const core::Model& model);

/// The body text with the contents field in place of the "<!--toc-->" marker.
std::string insert_table_of_contents(DocumentBody body);

}  // namespace corvalith::report
