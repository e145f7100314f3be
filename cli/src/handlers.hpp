// The subcommand handlers: each loads what it needs and returns an exit status or a CommandOutput.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "case_selection.hpp"
#include "command_output.hpp"

namespace corvalith::cli {

/// `validate`: diagnostics as text lines and a summary, or the validation document.
int run_validate(const std::string& path, bool json);

/// The validation document of a project, with its message lines and status.
CommandOutput validation_document(const std::string& path);

/// `analyze`: loads, selects, analyses and builds the analysis document.
CommandOutput run_analyze(const std::string& path, const CaseArgs& args, bool summary);

/// `analyze` on the command line: the same document, written as it is made to
/// standard output or the output file; the exit status.
int run_analyze_command(const std::string& path, const CaseArgs& args, bool summary,
                        const std::optional<std::string>& output_path);

/// `buckling`: loads, selects one case or combination and builds the buckling document.
CommandOutput run_buckling(const std::string& path, const CaseArgs& args, std::uint32_t modes);

}  // namespace corvalith::cli
