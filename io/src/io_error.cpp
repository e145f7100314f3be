// The file error of an errno value, and its display text with the system's error number.

#include "corvalith/io/io_error.hpp"

#include <cstring>

#include <fmt/format.h>

namespace corvalith::io {

IoError io_error_from_errno(int error_number) {
  char buffer[256] = {};
  // The GNU form returns the text, which may or may not live in the buffer.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return IoError{error_number, text};
}

std::string io_error_text(const IoError& error) {
  if (error.os_error == 0) return error.message;
  return fmt::format("{} (os error {})", error.message, error.os_error);
}

}  // namespace corvalith::io
