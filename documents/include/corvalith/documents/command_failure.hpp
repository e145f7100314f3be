// The failure of an export builder: what the command prints and the status it ends with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::documents {

/// Message lines for standard error (without line feeds) and the exit status, 1 or 2.
struct CommandFailure {
  std::vector<std::string> lines;
  std::uint8_t status = 2;
};

/// The single line "error: {message}" with the status.
CommandFailure command_failure(std::string_view message, std::uint8_t status);

}  // namespace corvalith::documents
