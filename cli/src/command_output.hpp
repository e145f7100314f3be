#pragma once
// What the document-producing handlers return, shared by the command line and the MCP server.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::cli {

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

/// Message lines for standard error, one JSON document, the exit status.
struct CommandOutput {
  std::vector<std::string> messages;
  nlohmann::json document;
  std::uint8_t status = 0;
};

/// Prints the messages to standard error, then the pretty document to standard
/// output or atomically into the output file; returns the status (2 when the file cannot be written).
/// A null document (a refused oversized project) is written nowhere.
int emit_json_output(const CommandOutput& output, const std::optional<std::string>& output_path);

}  // namespace corvalith::cli
