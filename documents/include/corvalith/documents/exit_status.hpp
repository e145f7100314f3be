// The statuses a request ends with, the same for the program's exit and the tools' error flag.
#pragma once

#include <cstdint>

namespace corvalith::documents {

/// The process's exit statuses.
enum class ExitStatus : std::uint8_t {
  Success = 0,   ///< done, the project valid
  Failed = 1,    ///< validation or the analysis failed
  Unusable = 2,  ///< a usage error, an unreadable project, a refused selection or an unwritable output
};

/// The number the process exits with.
constexpr std::uint8_t exit_code(ExitStatus status) {
  return static_cast<std::uint8_t>(status);
}

}  // namespace corvalith::documents
