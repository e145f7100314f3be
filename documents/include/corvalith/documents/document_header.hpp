// What other front ends take from the result documents' shared pieces: the
// diagnostic entries and the failure form of the analysis document.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::documents {

/// The diagnostics as an array of entries, in list order.
nlohmann::json diagnostics_json(const std::vector<core::Diagnostic>& diagnostics);

/// The failure form of the analysis document: the header with status "failed" and `error`.
nlohmann::json analysis_error_document(core::AnalysisOrder order, std::optional<std::uint64_t> model_revision,
                                       const std::vector<core::Diagnostic>& diagnostics, const std::string& message);

}  // namespace corvalith::documents
