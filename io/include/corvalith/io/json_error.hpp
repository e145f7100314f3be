// The error of the project file's JSON reader and writer.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::io {

/// A message with the line and column it refers to; line 0 means no position.
struct JsonError {
  std::string message;
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  friend bool operator==(const JsonError&, const JsonError&) = default;
};

/// "{message} at line {line} column {column}", or the message alone without a position.
std::string json_error_text(const JsonError& error);

}  // namespace corvalith::io
