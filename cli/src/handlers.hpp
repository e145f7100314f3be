// The subcommand handlers that print: each runs its request and returns the exit status.
#pragma once

#include <optional>
#include <string>

#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/docx_export.hpp"
#include "corvalith/documents/svg_export.hpp"

namespace corvalith::cli {

/// `validate`: diagnostics as text lines and a summary, or the validation document.
int run_validate(const std::string& path, bool json);

/// `analyze` on the command line: the analysis document, written as it is made to
/// standard output or the output file; the exit status.
int run_analyze_command(const std::string& path, const documents::CaseArgs& args, bool summary,
                        const std::optional<std::string>& output_path);

/// `export-svg`: draws and writes the file atomically; failures go to standard error. Returns the exit status.
int run_export_svg(const std::string& path, const documents::SvgExportArgs& args, const std::string& output);

/// `export-docx`: builds the report and writes it atomically; failures go to standard error. Returns the exit status.
int run_export_docx(const std::string& path, const documents::DocxExportArgs& args, const std::string& output);

}  // namespace corvalith::cli
