// The pieces every result document shares: the header, diagnostic entries and
// the message lines of a failed request.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::cli {

/// Whether a header carries the sign convention of internal forces.
enum class ForceConvention { Included, Omitted };

/// The keys every result document starts with: `schema_version`, `status`, `analysis_type` (a name or null),
/// `model_revision`, `units`, `sign_conventions`, `diagnostics`, and `internal_force_convention` when included.
nlohmann::json document_header(std::string_view status, nlohmann::json analysis_type,
                               std::optional<std::uint64_t> model_revision,
                               const std::vector<core::Diagnostic>& diagnostics, ForceConvention convention);

/// The failure form of the analysis document: the header with status "failed" and `error`.
nlohmann::json analysis_error_document(core::AnalysisOrder order, std::optional<std::uint64_t> model_revision,
                                       const std::vector<core::Diagnostic>& diagnostics, const std::string& message);

}  // namespace corvalith::cli
