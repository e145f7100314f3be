#pragma once
// The pieces every result document shares: the header, diagnostic entries and
// the message lines of a failed request.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/diagnostic.hpp"

namespace corvalith::cli {

/// {code, entity: {kind, id} or null, message, severity}.
nlohmann::json diagnostic_json(const core::Diagnostic& diagnostic);

/// The diagnostics as an array of entries, in list order.
nlohmann::json diagnostics_json(const std::vector<core::Diagnostic>& diagnostics);

/// The header of an analysis document, with empty result arrays.
nlohmann::json analysis_document_header(std::string_view status, bool second_order,
                                        std::optional<std::uint64_t> model_revision,
                                        const std::vector<core::Diagnostic>& diagnostics);

/// The failure form of the analysis document: the header with status "failed" and `error`.
nlohmann::json analysis_error_document(bool second_order, std::optional<std::uint64_t> model_revision,
                                       const std::vector<core::Diagnostic>& diagnostics, const std::string& message);

/// One line per diagnostic in its text form, or "error: {message}" when there is none.
std::vector<std::string> error_lines(const std::vector<core::Diagnostic>& diagnostics, const std::string& message);

}  // namespace corvalith::cli
