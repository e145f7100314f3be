// The analysis document of a successful static analysis, with full results or
// with the governing values of each load case and combination.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/json_text.hpp"

namespace corvalith::documents {

/// The success document: header, `detail` and one row per load case and combination result.
nlohmann::json analysis_results_document(const core::Model& model, core::AnalysisOrder order,
                                         const analysis::AnalysisResults& results, bool summary);

/// The analysis document written piece by piece, byte for byte as pretty_json of the tree.
void write_analysis_results_document(JsonStreamWriter& writer, const core::Model& model, core::AnalysisOrder order,
                                     const analysis::AnalysisResults& results, bool summary);

}  // namespace corvalith::documents
