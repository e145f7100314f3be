// The MCP server: JSON-RPC 2.0 messages, one per line on standard input, one
// compact reply per answered message on standard output. Nothing is kept
// between messages.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::mcp {

/// The reply line (without its line feed) to one input line, or none for a blank line,
/// a notification or a response from the client.
std::optional<std::string> handle_mcp_line(std::string_view line);

/// Serves standard input and output until the input ends (0) or reading or writing fails (2).
std::uint8_t serve_mcp();

}  // namespace corvalith::mcp
