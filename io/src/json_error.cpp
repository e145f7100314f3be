// The display text of a JSON error.

#include "corvalith/io/json_error.hpp"

#include <fmt/format.h>

namespace corvalith::io {

std::string json_error_text(const JsonError& error) {
  if (error.line == 0) return error.message;
  return fmt::format("{} at line {} column {}", error.message, error.line, error.column);
}

}  // namespace corvalith::io
