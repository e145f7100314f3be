// Printing a command's messages and writing its document where it was asked for.

#include "corvalith/cli/command_output.hpp"

#include <iostream>

#include "corvalith/cli/atomic_writer.hpp"
#include "corvalith/cli/json_text.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::cli {

int emit_json_output(const CommandOutput& output, const std::optional<std::string>& output_path) {
  for (const std::string& line : output.messages) std::cerr << line << '\n';
  std::cerr.flush();
  if (output.document.is_null()) return output.status;
  const std::string text = pretty_json(output.document) + "\n";
  if (!output_path) {
    std::cout << text;
    std::cout.flush();
    return output.status;
  }
  if (auto written = write_atomically(*output_path, text); !written) {
    std::cerr << "error: cannot write " << io::lossy_utf8(*output_path) << ": " << io::io_error_text(written.error()) << '\n';
    return exit_code(ExitStatus::Unusable);
  }
  return output.status;
}

}  // namespace corvalith::cli
