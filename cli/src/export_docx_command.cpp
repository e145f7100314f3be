// The export-docx command: the report built, then written atomically or its failure printed.

#include <string>
#include <utility>

#include "corvalith/core/utf8.hpp"
#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/documents/command_failure.hpp"
#include "corvalith/documents/docx_export.hpp"
#include "corvalith/io/io_error.hpp"
#include "handlers.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

using documents::build_docx_report;
using documents::command_failure;
using documents::CommandFailure;
using documents::DocxExportArgs;
using documents::write_atomically;

// A failed build and a failed write both end up in `failure`, so one loop prints the lines and one
// return gives the status. The writer is reached only with a finished report.
int run_export_docx(const std::string& path, const DocxExportArgs& args, const std::string& output) {
  auto bytes = build_docx_report(path, args);
  CommandFailure failure;
  if (bytes) {
    auto written = write_atomically(output, *bytes);
    if (written) return 0;
    // Status 2 is set here for a file that cannot be written, whereas a failed build brings a
    // status of its own.
    failure =
        command_failure("cannot write " + core::lossy_utf8(output) + ": " + io::io_error_text(written.error()), 2);
  } else {
    // The error is moved out, so `bytes` must not be read after this.
    failure = std::move(bytes).error();
  }
  for (const std::string& line : failure.lines) print_message_line(line);
  return failure.status;
}

}  // namespace corvalith::cli
