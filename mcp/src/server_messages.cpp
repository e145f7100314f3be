// What one JSON-RPC message gets as its reply: the four methods, the protocol
// errors and the framing of a reply line.

#include <fmt/format.h>

#include <array>

#include "call_tool.hpp"
#include "corvalith/core/version.hpp"
#include "corvalith/core/white_space.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/io/json_document.hpp"
#include "corvalith/mcp/server.hpp"
#include "server_internal.hpp"
#include "tool_definitions.hpp"

namespace corvalith::mcp {

using documents::compact_json;

namespace {

// Answers one line of input with at most one line of output. handle_mcp_line parses the text,
// handle_mcp_message chooses a branch from `id` and `method`, and the small builders wrap the
// outcome as a result or an error object. An empty optional means that nothing is sent back, which
// is how blank lines, notifications and responses from the client end. Nothing here remembers an
// earlier message, so "tools/list" is answered even if "initialize" never came.
constexpr std::array<std::string_view, 4> kProtocolVersions{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

constexpr std::string_view kInstructions =
    "Corvalith: linear elastic static analysis (first or second order) and elastic buckling of 2D frames, beams and "
    "trusses. Tools take a project file path (Corvalith JSON, absolute or relative to the server's working "
    "directory). All values are SI (m, N, N*m, Pa, rad), Y up, counterclockwise rotations and moments positive. "
    "Results are only valid when `status` is `success`; report diagnostics and failures as they are.";

nlohmann::json success_response(nlohmann::json id, nlohmann::json result) {
  return nlohmann::json{{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

nlohmann::json tools_call(nlohmann::json id, const nlohmann::json& params) {
  const auto name = params.find("name");
  if (name == params.end() || !name->is_string()) {
    return rpc_error_response(std::move(id), -32602, "missing tool `name`");
  }
  const auto arguments = params.find("arguments");
  const nlohmann::json empty = nlohmann::json::object();
  // A reference into `params`, which the caller keeps alive for the whole call; it is read again
  // for the error text after call_tool returns.
  const std::string& tool = name->get_ref<const std::string&>();
  // Only a missing member becomes {}; an explicit null reaches call_tool as null. `empty` is a
  // named const object so that both branches are lvalues of one type and the arguments are not
  // copied.
  auto result = call_tool(tool, arguments == params.end() ? empty : *arguments);
  if (!result) return rpc_error_response(std::move(id), -32602, fmt::format("unknown tool: {}", tool));
  return success_response(std::move(id), std::move(*result));
}

}  // namespace

nlohmann::json rpc_error_response(nlohmann::json id, std::int64_t code, std::string_view message) {
  // nlohmann::json turns a braced list into an object when each element is a pair that starts with
  // a string, so the inner list becomes {"code": ..., "message": ...}.
  return nlohmann::json{
      {"error", {{"code", code}, {"message", std::string(message)}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

nlohmann::json initialize_result(const nlohmann::json& params) {
  // The fallback is the first entry, so the newest version must stay in front. Asking for
  // "2024-11-05" returns just that; an unlisted "2023-01-01", a number or no version at all
  // returns "2025-11-25".
  std::string_view version = kProtocolVersions[0];
  if (const auto asked = params.find("protocolVersion"); asked != params.end() && asked->is_string()) {
    for (const auto known : kProtocolVersions) {
      if (asked->get_ref<const std::string&>() == known) version = known;
    }
  }
  return nlohmann::json{
      {"capabilities", {{"tools", {{"listChanged", false}}}}},
      {"instructions", std::string(kInstructions)},
      {"protocolVersion", std::string(version)},
      {"serverInfo", {{"name", "corvalith"}, {"title", "Corvalith"}, {"version", CORVALITH_VERSION}}},
  };
}

std::optional<nlohmann::json> handle_mcp_message(const nlohmann::json& message) {
  // A batch, which is a JSON array, ends here too and gets one error with a null id.
  if (!message.is_object()) return rpc_error_response(nullptr, -32600, "expected a single JSON-RPC message object");
  const auto id = message.find("id");
  // Presence counts, not the value: {"id": null, "method": "ping"} is answered, with a null id.
  const bool has_id = id != message.end();
  const auto method = message.find("method");
  if (method != message.end() && method->is_string()) {
    // A notification is never run, whatever it names.
    if (!has_id) return std::nullopt;
    const auto params_member = message.find("params");
    // Params of another type are replaced by {}, so the handlers below can rely on an object;
    // "tools/call" with an array then fails with "missing tool `name`".
    const nlohmann::json params =
        params_member != message.end() && params_member->is_object() ? *params_member : nlohmann::json::object();
    const std::string& name = method->get_ref<const std::string&>();
    if (name == "ping") return success_response(*id, nlohmann::json::object());
    if (name == "initialize") return success_response(*id, initialize_result(params));
    if (name == "tools/list") return success_response(*id, nlohmann::json{{"tools", tool_definitions()}});
    if (name == "tools/call") return tools_call(*id, params);
    return rpc_error_response(*id, -32601, fmt::format("method not found: {}", name));
  }
  // A response from the client to a request the server never sends.
  if (message.contains("result") || message.contains("error")) return std::nullopt;
  // Also reached when `method` is there but is no string: {"id": 7, "method": 5} gets -32600 with
  // id 7.
  return rpc_error_response(has_id ? *id : nlohmann::json(nullptr), -32600, "missing `method`");
}

std::optional<std::string> handle_mcp_line(std::string_view line) {
  if (core::trim_white_space(line).empty()) return std::nullopt;
  auto message = io::parse_json_document(line);
  if (!message) {
    return compact_json(rpc_error_response(nullptr, -32700, "parse error: " + io::json_error_text(message.error())));
  }
  auto reply = handle_mcp_message(*message);
  if (!reply) return std::nullopt;
  return compact_json(*reply);
}

}  // namespace corvalith::mcp
