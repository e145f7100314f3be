// What the document-producing handlers return, shared by the command line and the MCP server.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace corvalith::documents {

/// Message lines for standard error, one JSON document, the exit status.
struct CommandOutput {
  std::vector<std::string> messages;
  nlohmann::json document;
  std::uint8_t status = 0;
  /// The command line writes the document nowhere (a refused oversized project); the tools still answer it.
  bool command_line_writes_no_document = false;
};

}  // namespace corvalith::documents
