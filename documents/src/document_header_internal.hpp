// The header every result document starts with, the diagnostic entries, and the
// failure documents every request builds on.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/command_output.hpp"
#include "corvalith/documents/document_header.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::documents {

/// Whether a header carries the sign convention of internal forces.
enum class ForceConvention { Included, Omitted };

/// The keys every result document starts with: `schema_version`, `status`, `analysis_type` (a name or null),
/// `model_revision`, `units`, `sign_conventions`, `diagnostics`, and `internal_force_convention` when included.
nlohmann::json document_header(std::string_view status, nlohmann::json analysis_type,
                               std::optional<std::uint64_t> model_revision,
                               const std::vector<core::Diagnostic>& diagnostics, ForceConvention convention);

/// {code, entity: {kind, id} or null, message, severity}.
nlohmann::json diagnostic_json(const core::Diagnostic& diagnostic);

/// "second_order_static_2d" or "linear_static_2d".
std::string_view static_analysis_type(core::AnalysisOrder order);

/// The failed form of any document: its "failed" header with `error`, the message lines and the status.
CommandOutput failure_output(nlohmann::json failed_header, const std::vector<core::Diagnostic>& diagnostics,
                             const std::string& message, ExitStatus status);

/// The answer to a project that cannot be loaded: the failure document with status 2. For a file too
/// large to read the command line prints the message alone, so that no output file is touched.
CommandOutput load_failure_output(nlohmann::json failed_header, const io::ProjectFileError& error);

/// The header of an analysis document, with empty result arrays.
nlohmann::json analysis_document_header(std::string_view status, core::AnalysisOrder order,
                                        std::optional<std::uint64_t> model_revision,
                                        const std::vector<core::Diagnostic>& diagnostics);

/// One line per diagnostic in its text form, or "error: {message}" when there is none.
std::vector<std::string> error_lines(const std::vector<core::Diagnostic>& diagnostics, const std::string& message);

}  // namespace corvalith::documents
