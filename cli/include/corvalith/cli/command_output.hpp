#pragma once
// What the document-producing handlers return, shared by the command line and the MCP server.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::cli {

/// Message lines for standard error, one JSON document, the exit status.
struct CommandOutput {
  std::vector<std::string> messages;
  nlohmann::json document;
  std::uint8_t status = 0;
};

/// Prints the messages to standard error, then the pretty document to standard
/// output or atomically into the output file; returns the status (2 when the file cannot be written).
int emit_json_output(CommandOutput output, const std::optional<std::string>& output_path);

}  // namespace corvalith::cli
