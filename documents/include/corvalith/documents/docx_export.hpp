// One report export, the same for `export-docx` and the report tool: load,
// analyse with the project's own settings, and make the DOCX package.
#pragma once

#include <cstdint>
#include <string>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/limits.hpp"
#include "corvalith/documents/command_failure.hpp"
#include "corvalith/drawing/drawing_options.hpp"

namespace corvalith::documents {

/// The arguments of one report export.
struct DocxExportArgs {
  /// Modes per active load case and per combination; 0 for no buckling analysis.
  std::uint64_t buckling = core::kDefaultReportBucklingModes;
  bool figures = true;
  drawing::Theme theme = drawing::Theme::Color;
};

/// The package bytes of the project's report, or the failure to report; prints nothing.
core::Expected<std::string, CommandFailure> build_docx_report(const std::string& path, const DocxExportArgs& args);

}  // namespace corvalith::documents
