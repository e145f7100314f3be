// Printing a command's messages and writing its document where it was asked for.

#include "command_output.hpp"

#include "atomic_writer.hpp"
#include "corvalith/cli/json_text.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

int emit_json_output(const CommandOutput& output, const std::optional<std::string>& output_path) {
  for (const std::string& line : output.messages) print_message_line(line);
  // A null document means the messages are the whole result: nothing is printed to standard output
  // and an existing output file stays as it was.
  if (output.document.is_null()) return output.status;
  const std::string text = pretty_json(output.document) + "\n";
  if (!output_path) return print_product(text, output.status);
  if (auto written = write_atomically(*output_path, text); !written) {
    print_message_line("error: cannot write " + io::lossy_utf8(*output_path) + ": " +
                       io::io_error_text(written.error()));
    // The failed write overrides the command's own status, so a run that succeeded with 0 still
    // exits with 2.
    return exit_code(ExitStatus::Unusable);
  }
  return output.status;
}

}  // namespace corvalith::cli
