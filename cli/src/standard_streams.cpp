// Standard output goes through write(2) directly: a buffered stream would hide
// the error of a full disk or a closed pipe until a flush nobody checks.

#include "standard_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "corvalith/core/line_text.hpp"
#include "corvalith/documents/exit_status.hpp"

namespace corvalith::cli {

core::Expected<void, io::IoError> write_standard_output(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return core::unexpected(io::io_error_from_errno(errno));
    // A write that takes nothing would loop for ever.
    if (n == 0) return core::unexpected(io::io_error_from_errno(EIO));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

int standard_output_failure(const io::IoError& error) {
  print_message_line("error: cannot write standard output: " + io::io_error_text(error));
  return documents::exit_code(documents::ExitStatus::Unusable);
}

int print_product(std::string_view text, int status) {
  if (auto written = write_standard_output(text); !written) return standard_output_failure(written.error());
  return status;
}

void print_message_line(std::string_view line) {
  std::cerr << core::single_line_text(line) << '\n';
  std::cerr.flush();
}

}  // namespace corvalith::cli
