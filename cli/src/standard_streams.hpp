// The command line's two streams: the product on standard output, written and
// checked to the last byte, and message lines on standard error, one line each.
#pragma once

#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::cli {

/// Writes all of `text` to standard output, or gives the error of the write that failed.
core::Expected<void, io::IoError> write_standard_output(std::string_view text);

/// Prints "error: cannot write standard output: {}" and gives the status for it, 2.
int standard_output_failure(const io::IoError& error);

/// Writes `text` to standard output; 2 after reporting a failed write, else `status`.
int print_product(std::string_view text, int status);

/// Writes one message line and its line feed on standard error, with its control characters escaped.
void print_message_line(std::string_view line);

}  // namespace corvalith::cli
