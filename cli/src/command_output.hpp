// What the document-producing handlers return, shared by the command line and the MCP server.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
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
  /// The command line writes the document nowhere (a refused oversized project); the tools still answer it.
  bool command_line_writes_no_document = false;
};

/// Prints the messages to standard error, then the pretty document to standard
/// output or atomically into the output file; returns the status (2 when the file cannot be written).
/// A document that the command line writes nowhere is neither printed nor written.
int emit_json_output(const CommandOutput& output, const std::optional<std::string>& output_path);

class JsonStreamWriter;

/// Writes one whole document into the writer it is given.
using DocumentWriter = std::function<void(JsonStreamWriter&)>;

/// emit_json_output for a document written piece by piece, never held whole:
/// standard output or the output file (atomically) get the same bytes.
int emit_streamed_json(const DocumentWriter& write_document, std::uint8_t status,
                       const std::optional<std::string>& output_path);

}  // namespace corvalith::cli
