// The server loop on given descriptors and the handling of one message object.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "corvalith/mcp/server.hpp"

namespace corvalith::mcp {

/// The same on the given descriptors; the two failure messages go to `errors`.
std::uint8_t serve_mcp_on(int input_fd, int output_fd, std::ostream& errors);

/// The reply object to one message object, or none when the message gets no reply.
std::optional<nlohmann::json> handle_mcp_message(const nlohmann::json& message);

/// {"error": {"code", "message"}, "id", "jsonrpc": "2.0"}.
nlohmann::json rpc_error_response(nlohmann::json id, std::int64_t code, std::string_view message);

/// The result of "initialize" for the protocol version the client asked for.
nlohmann::json initialize_result(const nlohmann::json& params);

}  // namespace corvalith::mcp
