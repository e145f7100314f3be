#pragma once
// The subcommand handlers: each loads what it needs and returns an exit status or a CommandOutput.

#include <cstdint>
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

/// `buckling`: loads, selects one case or combination and builds the buckling document.
CommandOutput run_buckling(const std::string& path, const CaseArgs& args, std::uint32_t modes);

}  // namespace corvalith::cli
