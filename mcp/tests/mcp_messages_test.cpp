// Raw JSON-RPC lines and the exact reply lines the server writes for them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "corvalith/core/version.hpp"
#include "corvalith/mcp/server.hpp"
#include "mcp_fixture.hpp"

namespace corvalith::mcp {
namespace {

// Feeds raw lines to the server's line handler and compares the reply as text, so key order,
// number form and spacing are checked along with the meaning. Each row of the main table pairs a
// line with its full reply, or with none where the server must stay silent. Two helpers write the
// expected replies by hand, one for errors of the protocol and one for tool calls that were
// understood but refused. The remaining tests parse the reply, or look at part of it, where the
// full text would be long or would hide the point.
struct LineCase {
  const char* name;
  std::string line;
  std::optional<std::string> reply;  // none: the line gets no reply
};

// A refused tool call is an ordinary result with `isError` set, not a JSON-RPC error, so the model
// that made the call can read the reason. The ID is inserted as raw JSON, so a string ID must come
// with its quotes, while dump() quotes and escapes the text. The keys are in alphabetical order,
// as the server writes them.
std::string tool_error(const std::string& id, const std::string& text) {
  return R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{"content":[{"text":)" + nlohmann::json(text).dump() +
         R"(,"type":"text"}],"isError":true}})";
}

// The ID is raw JSON here too: pass "null" when the line gave no usable ID, or "7" to answer a
// request with ID 7.
std::string rpc_error(const std::string& id, int code, const std::string& message) {
  return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":)" + nlohmann::json(message).dump() +
         R"(},"id":)" + id + R"(,"jsonrpc":"2.0"})";
}

TEST(McpMessages, EveryMessageFormGetsItsExactReply) {
  // Silence depends on the ID being absent, not null: a ping with a null ID is answered, while a
  // tools/call without an ID gets no reply even though its arguments are bad. Lines with `result`
  // or `error` and no method are taken as responses and dropped, but "{}" is an error. Columns
  // count from 1, so in the garbage row the object ends at 24, a blank is 25 and the "x" is 26. A
  // value of 2.0 is refused for `modes` although 2 is in range, because it is not written as an
  // integer.
  const std::vector<LineCase> cases = {
      {"empty line", "", std::nullopt},
      {"blanks and tabs", " \t  ", std::nullopt},
      {"not JSON", R"({"a":)", rpc_error("null", -32700, "parse error: EOF while parsing a value at line 1 column 5")},
      {"garbage after the message", R"({"id":1,"method":"ping"} x)",
       rpc_error("null", -32700, "parse error: trailing characters at line 1 column 26")},
      {"batch array", R"([{"id":1,"method":"ping"}])",
       rpc_error("null", -32600, "expected a single JSON-RPC message object")},
      {"string", R"("ping")", rpc_error("null", -32600, "expected a single JSON-RPC message object")},
      {"number", "3", rpc_error("null", -32600, "expected a single JSON-RPC message object")},
      {"null", "null", rpc_error("null", -32600, "expected a single JSON-RPC message object")},
      {"empty object", "{}", rpc_error("null", -32600, "missing `method`")},
      {"id without method", R"({"id":7})", rpc_error("7", -32600, "missing `method`")},
      {"numeric method, no id", R"({"method":5})", rpc_error("null", -32600, "missing `method`")},
      {"client response with result", R"({"id":1,"result":{}})", std::nullopt},
      {"client response with null error", R"({"id":1,"error":null})", std::nullopt},
      {"notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      {"tools/call as notification", R"({"method":"tools/call","params":{"name":"analyze","arguments":{}}})",
       std::nullopt},
      {"ping", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {"null id is a request", R"({"id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {"string id", R"({"id":"a-1","method":"ping"})", R"({"id":"a-1","jsonrpc":"2.0","result":{}})"},
      {"fractional id", R"({"id":1.5,"method":"ping"})", R"({"id":1.5,"jsonrpc":"2.0","result":{}})"},
      {"object id", R"({"id":{"k":[1]},"method":"ping"})", R"({"id":{"k":[1]},"jsonrpc":"2.0","result":{}})"},
      {"repeated key keeps the last", R"({"id":1,"id":2,"method":"ping"})", R"({"id":2,"jsonrpc":"2.0","result":{}})"},
      {"method names are case-sensitive", R"({"id":1,"method":"Ping"})",
       rpc_error("1", -32601, "method not found: Ping")},
      {"unknown method", R"({"id":1,"method":"resources/list"})",
       rpc_error("1", -32601, "method not found: resources/list")},
      {"params not an object", R"({"id":1,"method":"tools/call","params":[1]})",
       rpc_error("1", -32602, "missing tool `name`")},
      {"missing name", R"({"id":1,"method":"tools/call","params":{}})", rpc_error("1", -32602, "missing tool `name`")},
      {"numeric name", R"({"id":1,"method":"tools/call","params":{"name":5}})",
       rpc_error("1", -32602, "missing tool `name`")},
      {"unknown tool", R"({"id":1,"method":"tools/call","params":{"name":"Analyze"}})",
       rpc_error("1", -32602, "unknown tool: Analyze")},
      {"arguments not an object", R"({"id":3,"method":"tools/call","params":{"name":"analyze","arguments":[]}})",
       tool_error("3", "error: `arguments` must be a JSON object")},
      {"no arguments is an empty object", R"({"id":3,"method":"tools/call","params":{"name":"analyze"}})",
       tool_error("3", "error: `path` (a file path) is required")},
      {"unknown argument",
       R"({"id":3,"method":"tools/call","params":{"name":"analyze","arguments":{"path":"a.json","output":"b"}}})",
       tool_error("3", "error: unknown argument `output`; expected one of: path, case, combination, theory, summary")},
      {"wrong-typed argument", R"({"id":3,"method":"tools/call","params":{"name":"analyze","arguments":{"path":5}}})",
       tool_error("3", "error: `path` must be a string")},
      {"integer written as 2.0",
       R"({"id":3,"method":"tools/call","params":{"name":"buckling","arguments":{"path":"a","modes":2.0}}})",
       tool_error("3", "error: `modes` must be an integer in 1..=100")},
  };
  for (const auto& c : cases) {
    // Both sides are optionals, so a row without a reply fails if the server returns even an empty
    // string.
    EXPECT_EQ(handle_mcp_line(c.line), c.reply) << c.name;
  }
}

TEST(McpMessages, InitializeNegotiatesOneOfFourVersions) {
  // A version the server knows is returned as sent. A later date, a number, a missing field and
  // params that are not an object all give 2025-11-25, so the client always receives a version to
  // decide on and no error.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
      {R"({"protocolVersion":"2030-01-01"})", "2025-11-25"},
      {R"({"protocolVersion":20250326})", "2025-11-25"},
      {R"({})", "2025-11-25"},
      {R"("not an object")", "2025-11-25"},
  };
  for (const auto& [params, version] : cases) {
    // The params are pasted in as raw JSON, which is why the string row keeps its own quotes.
    const auto reply = handle_mcp_line(R"({"id":0,"method":"initialize","params":)" + params + "}");
    ASSERT_TRUE(reply) << params;
    const auto result = nlohmann::json::parse(*reply)["result"];
    EXPECT_EQ(result["protocolVersion"], version) << params;
  }
  // With no params at all, initialize still has to succeed.
  const auto result = nlohmann::json::parse(*handle_mcp_line(R"({"id":0,"method":"initialize"})"))["result"];
  EXPECT_EQ(result["capabilities"].dump(), R"({"tools":{"listChanged":false}})");
  // The version is joined in by literal concatenation, so CORVALITH_VERSION must be a string
  // literal and not a variable.
  EXPECT_EQ(result["serverInfo"].dump(),
            R"({"name":"corvalith","title":"Corvalith","version":")" CORVALITH_VERSION R"("})");
  // size() counts bytes, not characters. A change to the instructions that alters their length
  // needs a new number here.
  EXPECT_EQ(result["instructions"].get<std::string>().size(), 415u);
}

TEST(McpMessages, NestingDeeperThanTheReaderAllowsIsAParseError) {
  // The brackets are balanced, so depth is the only thing wrong with the line: 200 arrays inside
  // the outer object make 201 levels.
  std::string deep = R"({"id":1,"method":"ping","params":)";
  for (int i = 0; i < 200; ++i) deep += "[";
  for (int i = 0; i < 200; ++i) deep += "]";
  deep += "}";
  const auto reply = nlohmann::json::parse(*handle_mcp_line(deep));
  EXPECT_EQ(reply["error"]["code"], -32700);
  // The ID comes before the deep part of the line, but a line that fails to parse gives no message
  // to take it from, so the reply carries null.
  EXPECT_TRUE(reply["id"].is_null());
  // The column is left out of the comparison, so the test does not depend on the exact depth
  // limit.
  EXPECT_NE(reply["error"]["message"].get<std::string>().find("recursion limit exceeded at line 1 column"),
            std::string::npos);
}

TEST(McpMessages, RepliesAreOneCompactLineWithTheDocumentsNumberForm) {
  // Whole floating-point values keep ".0" in replies as in the documents; control characters are escaped.
  const auto reply = handle_mcp_line(R"({"id":[10000.0, 1e-7, -0.0],"method":"Tab\there"})");
  ASSERT_TRUE(reply);
  // In the raw string above, \t is a JSON escape, while here it is a real tab that rpc_error()
  // escapes again. The ID has to keep 10000.0 from becoming 10000, and -0.0 from losing its sign.
  EXPECT_EQ(*reply, rpc_error("[10000.0,1e-7,-0.0]", -32601, "method not found: Tab\there"));
  // Messages are separated by line ends, so a newline inside a reply would split it in two for the
  // client.
  EXPECT_EQ(reply->find('\n'), std::string::npos);
}

}  // namespace
}  // namespace corvalith::mcp
