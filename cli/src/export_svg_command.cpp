// The export-svg command: the drawing built, then written atomically or its failure printed.

#include <string>

#include "corvalith/core/utf8.hpp"
#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/svg_export.hpp"
#include "corvalith/io/io_error.hpp"
#include "handlers.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

using documents::build_svg_drawing;
using documents::exit_code;
using documents::ExitStatus;
using documents::SvgExportArgs;
using documents::write_atomically;

// The drawing is complete in memory before the output path is used, so a failed build returns
// without reaching the writer.
int run_export_svg(const std::string& path, const SvgExportArgs& args, const std::string& output) {
  auto svg = build_svg_drawing(path, args);
  if (!svg) {
    // A failed build brings its own lines and status, while the failed write below has to make
    // both here.
    for (const std::string& line : svg.error().lines) print_message_line(line);
    return svg.error().status;
  }
  if (auto written = write_atomically(output, *svg); !written) {
    // A path may hold bytes that are not valid UTF-8, so it is converted before it joins the
    // message.
    print_message_line("error: cannot write " + core::lossy_utf8(output) + ": " + io::io_error_text(written.error()));
    return exit_code(ExitStatus::Unusable);
  }
  return 0;
}

}  // namespace corvalith::cli
