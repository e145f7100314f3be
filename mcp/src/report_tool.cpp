// `export_docx`: the engineering report of a project written to a file, with
// the same builder as `export-docx`; nothing is written when it fails.

#include <fmt/format.h>

#include "corvalith/core/expected.hpp"
#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/documents/choices.hpp"
#include "corvalith/documents/docx_export.hpp"
#include "tool_arguments.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

using documents::build_docx_report;
using documents::DocxExportArgs;
using documents::Theme;
using documents::write_atomically;

// Builds the whole report package first and only then hands it to the atomic writer, so a failed
// build never reaches the output path. Omitted arguments fall back to the default number of
// buckling modes, figures switched on and the colour theme. A failed build returns its lines
// joined as tool text with the flag set to true, while bad arguments and a failed write return an
// unexpected message.
ToolOutcome export_docx_tool(const nlohmann::json& arguments) {
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  CORVALITH_TRY(output, required_path_arg(arguments, "output"));
  CORVALITH_TRY(buckling, optional_integer_in_range_arg(arguments, "buckling", core::kReportBucklingModes));
  CORVALITH_TRY(figures, optional_bool_arg(arguments, "figures"));
  CORVALITH_TRY(theme, theme_arg(arguments, "theme"));
  const DocxExportArgs args{buckling.value_or(core::kDefaultReportBucklingModes), figures.value_or(true),
                            theme.value_or(Theme::Color)};
  auto package = build_docx_report(path, args);
  if (!package) return ToolText{joined_lines(package.error().lines), true};
  if (auto written = write_atomically(output, *package); !written) {
    return core::unexpected(cannot_write_text(output, written.error()));
  }
  return ToolText{fmt::format("wrote {} ({} bytes)", output, package->size()), false};
}

}  // namespace corvalith::mcp
