// An error of the operating system's file interface, or one the program raises itself.
#pragma once

#include <string>

namespace corvalith::io {

struct IoError {
  int os_error = 0;     ///< errno, 0 for an error of the program's own
  std::string message;  ///< the C library's description, or the program's own text

  friend bool operator==(const IoError&, const IoError&) = default;
};

/// The error for an errno value, described by the C library.
IoError io_error_from_errno(int error_number);

/// "{description} (os error {n})", or the program's own message alone.
std::string io_error_text(const IoError& error);

}  // namespace corvalith::io
