// The MCP server's line handler: any line gets no reply or exactly one line of
// valid JSON-RPC, and handling a line leaves the server answering as before.
// File arguments must name files inside one scratch directory, so that no tool
// call reaches a file of the machine.

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "corvalith/core/utf8.hpp"
#include "corvalith/io/json_document.hpp"
#include "corvalith/mcp/server.hpp"
#include "fuzz_oracle.hpp"

namespace {

using corvalith::fuzz::require;
namespace fs = std::filesystem;

constexpr std::string_view kPing = R"({"id":0,"method":"ping"})";
constexpr std::string_view kList = R"({"id":0,"method":"tools/list"})";

std::string g_ping_reply;
std::string g_list_reply;
fs::path g_scratch;
fs::path g_cwd;

constexpr std::string_view kScratch = "/tmp/corvalith-fuzz-mcp/";

bool inside_scratch(const nlohmann::json& value) {
  if (!value.is_string()) return true;
  const auto& text = value.get_ref<const std::string&>();
  return text.rfind(kScratch, 0) == 0 && text.find("..") == std::string::npos;
}

// True unless the line is a call of a tool that writes, naming a file outside the scratch directory.
bool safe_to_run(std::string_view line) {
  auto message = corvalith::io::parse_json_document(line);
  if (!message || !message->is_object()) return true;
  const auto params = message->find("params");
  if (params == message->end() || !params->is_object()) return true;
  const auto arguments = params->find("arguments");
  if (arguments == params->end() || !arguments->is_object()) return true;
  for (const char* name : {"path", "output"}) {
    if (const auto it = arguments->find(name); it != arguments->end() && !inside_scratch(*it)) return false;
  }
  return true;
}

void check_reply(const std::string& reply) {
  require(reply.find('\n') == std::string::npos, "a reply spans more than one line");
  const auto value = nlohmann::json::parse(reply, nullptr, false);
  require(!value.is_discarded() && value.is_object(), "a reply is not a JSON object: " + reply.substr(0, 200));
  require(value.value("jsonrpc", "") == "2.0", "a reply lacks \"jsonrpc\": \"2.0\"");
  require(value.contains("id"), "a reply lacks its id");
  require(value.size() == 3 && (value.contains("result") != value.contains("error")),
          "a reply is neither one result nor one error");
  if (value.contains("error")) {
    const auto& error = value["error"];
    require(error.is_object() && error.size() == 2 && error["code"].is_number_integer() && error["message"].is_string(),
            "a malformed error object");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_scratch = fs::path(std::string(kScratch));
  fs::create_directories(g_scratch);
  fs::copy_file(fs::path(CORVALITH_SOURCE_DIR) / "examples/portal-frame.json", g_scratch / "frame.json",
                fs::copy_options::overwrite_existing);
  g_cwd = fs::current_path();
  g_ping_reply = corvalith::mcp::handle_mcp_line(kPing).value();
  g_list_reply = corvalith::mcp::handle_mcp_line(kList).value();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // The loop hands over single lines of valid UTF-8 only.
  if (line.find('\n') != std::string_view::npos || !corvalith::core::is_valid_utf8(line) || !safe_to_run(line))
    return 0;
  if (const auto reply = corvalith::mcp::handle_mcp_line(line)) check_reply(*reply);
  require(fs::current_path() == g_cwd, "the working directory changed");
  require(corvalith::mcp::handle_mcp_line(kPing) == g_ping_reply, "ping answers differently after a line");
  require(corvalith::mcp::handle_mcp_line(kList) == g_list_reply, "tools/list answers differently after a line");
  return 0;
}
