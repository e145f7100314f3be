// The diagnostic entries, the analysis header and the failure documents every command builds on.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_output.hpp"
#include "corvalith/cli/document_header.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::cli {

/// {code, entity: {kind, id} or null, message, severity}.
nlohmann::json diagnostic_json(const core::Diagnostic& diagnostic);

/// The diagnostics as an array of entries, in list order.
nlohmann::json diagnostics_json(const std::vector<core::Diagnostic>& diagnostics);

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

}  // namespace corvalith::cli
