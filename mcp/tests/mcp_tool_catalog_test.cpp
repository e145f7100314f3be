// The "tools/list" catalogue: the contract an agent reads before it calls a tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "call_tool.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/mcp/server.hpp"
#include "corvalith/testing/files.hpp"

namespace corvalith::mcp {

using documents::compact_json;

namespace {

using nlohmann::json;

// Sends a new request each time and returns just the array under `result.tools`, so a test works
// on its own parsed copy. The optional reply is dereferenced directly: the request carries an id
// and therefore expects an answer.
json listed_tools() {
  const auto reply = handle_mcp_line(R"({"id":1,"method":"tools/list"})");
  return json::parse(*reply)["result"]["tools"];
}

// The default nlohmann object is a sorted map, so parsing loses the order in which the reply wrote
// its members and the keys come back alphabetically. Expected lists compared with this must be
// alphabetical too; the order on the wire is covered by the byte comparison below.
std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Row i of the table is matched with `tools[i]`, which makes the position of a tool part of the
// contract. Later tests lean on the same positions, such as 6 for `export_svg` and 8 for
// `render_preview`, so moving a tool means updating them as well.
TEST(McpToolCatalog, TenToolsInOrderWithTitlesHintsAndRequiredArguments) {
  struct Expected {
    const char* name;
    const char* title;
    const char* annotations;
    const char* required;  // compact JSON, or "" for no "required" member
  };
  // The annotations are compared as whole strings, so a read-only tool must also leave out the
  // destructive and idempotent hints.
  const char* read_only = R"({"openWorldHint":false,"readOnlyHint":true})";
  const char* idempotent =
      R"({"destructiveHint":true,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})";
  // Used for `edit_model` alone: repeating an edit such as `add_nodes` is not promised to leave
  // the same model, while repeating an export is marked idempotent.
  const char* not_idempotent =
      R"({"destructiveHint":true,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false})";
  const std::vector<Expected> expected = {
      {"validate_project", "Validate project", read_only, R"(["path"])"},
      {"inspect_model", "Inspect model", read_only, R"(["path"])"},
      {"list_catalog", "Search material and profile catalogs", read_only, ""},
      {"analyze", "Static analysis", read_only, R"(["path"])"},
      {"buckling", "Elastic buckling", read_only, R"(["path"])"},
      {"query_member", "Query one member", read_only, R"(["path","member"])"},
      {"export_svg", "Export SVG drawing", idempotent, R"(["path","output"])"},
      {"export_docx", "Export DOCX report", idempotent, R"(["path","output"])"},
      {"render_preview", "Preview drawing (PNG)", read_only, R"(["path"])"},
      {"edit_model", "Edit model (transactional)", not_idempotent, R"(["path","operations"])"},
  };
  const json tools = listed_tools();
  // Fatal on a mismatch, because the loop indexes `tools` by the length of the table.
  ASSERT_EQ(tools.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& tool = tools[i];
    EXPECT_EQ(keys_of(tool), (std::vector<std::string>{"annotations", "description", "inputSchema", "name", "title"}));
    EXPECT_EQ(tool["name"], expected[i].name);
    EXPECT_EQ(tool["title"], expected[i].title) << expected[i].name;
    EXPECT_EQ(compact_json(tool["annotations"]), expected[i].annotations) << expected[i].name;
    const json& schema = tool["inputSchema"];
    EXPECT_EQ(schema["type"], "object");
    // `list_catalog` is the row with an empty string: its schema must omit `required` altogether,
    // not carry an empty array. That leaves two members, `type` and `properties`; the other tools
    // have `required` as a third, and the size checks catch any extra one.
    if (*expected[i].required == '\0') {
      EXPECT_FALSE(schema.contains("required")) << expected[i].name;
      EXPECT_EQ(schema.size(), 2u);
    } else {
      EXPECT_EQ(compact_json(schema["required"]), expected[i].required) << expected[i].name;
      EXPECT_EQ(schema.size(), 3u);
    }
  }
}

TEST(McpToolCatalog, TheReplyIsByteForByteTheStoredOne) {
  // Clients may cache the catalogue: any change to a name, text, schema or key order shows here.
  const auto reply = handle_mcp_line(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  // Stops here when there is no reply, since the next line dereferences it. The stored file ends
  // with a line feed that the reply lacks, so one is added before comparing.
  ASSERT_TRUE(reply.has_value());
  const std::string actual = *reply + "\n";
  const std::string stored = testing::read_file(CORVALITH_SOURCE_DIR "/mcp/tests/data/tools_list.golden.json");
  ASSERT_FALSE(stored.empty());
  // With both ends given, `mismatch` stops at the end of the shorter text, so `at` never exceeds
  // either size and both `substr` calls below are valid. For "abc" against "abx" it gives 2; for
  // "ab" against "abx" also 2, with an empty excerpt for the shorter one.
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), stored.begin(), stored.end()).first - actual.begin());
  // The reply is one line of some 13 kB: show where it departs rather than both lines whole.
  EXPECT_TRUE(actual == stored) << "first difference at byte " << at << ":\n  reply:  " << actual.substr(at, 80)
                                << "\n  stored: " << stored.substr(at, 80);
}

TEST(McpToolCatalog, PropertiesAreExactlyTheArgumentsEachToolAccepts) {
  // Written out here rather than read from the argument tables, so that a dropped, added or renamed
  // argument fails; in the order that the refusal of an unknown argument lists them.
  const std::vector<std::string> drawing = {"path",      "case",   "combination", "diagram", "mode",  "theory",
                                            "reactions", "labels", "theme",       "width",   "height"};
  // `output` goes last because the refusal lists it after the shared drawing arguments.
  // `render_preview` takes the shared list as it is.
  std::vector<std::string> export_svg = drawing;
  export_svg.emplace_back("output");
  const std::map<std::string, std::vector<std::string>> accepted = {
      {"validate_project", {"path"}},
      {"inspect_model", {"path"}},
      {"list_catalog", {"kind", "family", "query", "limit"}},
      {"analyze", {"path", "case", "combination", "theory", "summary"}},
      {"buckling", {"path", "case", "combination", "modes"}},
      {"query_member", {"path", "case", "combination", "theory", "member", "positions", "normalized", "samples"}},
      {"export_svg", export_svg},
      {"export_docx", {"path", "output", "buckling", "figures", "theme"}},
      {"render_preview", drawing},
      {"edit_model", {"path", "operations", "create_if_missing", "dry_run"}},
  };
  const json tools = listed_tools();
  // Together with `at`, which throws for a name missing from the map, this catches a tool added on
  // one side only.
  ASSERT_EQ(tools.size(), accepted.size());
  for (const json& tool : tools) {
    const std::string name = tool["name"].get<std::string>();
    const std::vector<std::string>& names = accepted.at(name);
    const auto keys = keys_of(tool["inputSchema"]["properties"]);
    // Compared as sets because `keys_of` is alphabetical while the table keeps the order of the
    // refusal text.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), std::set<std::string>(names.begin(), names.end()))
        << name;
    // The call accepts each of them (null counts as absent) and refuses any other, listing them in order.
    json arguments = json::object();
    // A null `path` would be reported as missing if the call got that far, so the expected text
    // also shows that unknown names are checked before required ones.
    for (const auto& argument : names) arguments[argument] = nullptr;
    // `zzz` sorts after the accepted names. Since the first unknown name in sorted order is the
    // one reported, an accepted name refused by mistake would appear in the message in its place.
    arguments["zzz"] = 1;
    std::string listed;
    for (const auto& argument : names) listed += (listed.empty() ? "" : ", ") + argument;
    const auto text = call_tool(name, arguments)->at("content")[0]["text"].get<std::string>();
    EXPECT_EQ(text, "error: unknown argument `zzz`; expected one of: " + listed) << name;
  }
}

// Compares text, not numbers, because nlohmann treats 10000 and 10000.0 as equal and would hide a
// change between integer and floating form.
TEST(McpToolCatalog, DrawingSizesHaveFloatingMaximumsAndIntegerDefaults) {
  const json tools = listed_tools();
  const std::string svg = compact_json(tools[6]["inputSchema"]["properties"]["width"]);
  const std::string preview = compact_json(tools[8]["inputSchema"]["properties"]["height"]);
  EXPECT_EQ(svg,
            R"({"default":1200,"description":"Page width (px).","maximum":10000.0,"minimum":240,"type":"number"})");
  EXPECT_EQ(preview,
            R"({"default":850,"description":"Page height (px).","maximum":3000.0,"minimum":200,"type":"number"})");
  // The preview returns its image in the reply, so it offers no file to write.
  EXPECT_FALSE(tools[8]["inputSchema"]["properties"].contains("output"));
  EXPECT_EQ(compact_json(tools[6]["inputSchema"]["properties"]["output"]),
            R"({"description":"SVG file to write.","type":"string"})");
}

// The same argument name can be described in one tool and bare in another: `theme` has a
// description in `export_docx` but none in `export_svg`.
TEST(McpToolCatalog, SchemasWithoutDescriptionAndTheEditOperations) {
  const json tools = listed_tools();
  EXPECT_FALSE(tools[2]["inputSchema"]["properties"]["kind"].contains("description"));
  EXPECT_FALSE(tools[6]["inputSchema"]["properties"]["theme"].contains("description"));
  EXPECT_TRUE(tools[7]["inputSchema"]["properties"]["theme"].contains("description"));
  const json& operations = tools[9]["inputSchema"]["properties"]["operations"];
  EXPECT_FALSE(operations.contains("description"));
  // The schema constrains just `op`; the fields that each operation needs are not expressed here.
  // A new operation has to be added to this list at its place in the order, and an empty list of
  // operations is ruled out by `minItems`.
  EXPECT_EQ(
      compact_json(operations),
      R"({"items":{"properties":{"op":{"enum":["add_material_from_catalog","add_section_from_catalog",)"
      R"("add_member_profile","add_nodes","add_members","set_member_profile","set_member_releases","remove_members",)"
      R"("remove_nodes","set_support","add_load_case","add_nodal_load","add_member_load","add_load_combination",)"
      R"("set_analysis_settings"],"type":"string"}},"required":["op"],"type":"object"},"minItems":1,"type":"array"})");
  // The length is in bytes, not characters. It pins the size of this long text without repeating
  // it; the wording itself is held by the stored reply.
  EXPECT_EQ(tools[9]["description"].get<std::string>().size(), 1684u);
  EXPECT_EQ(compact_json(tools[5]["inputSchema"]["properties"]["positions"]),
            R"({"description":"Stations as distances from the start node (m), or fractions of the length with )"
            R"(`normalized`.","items":{"type":"number"},"maxItems":1000,"minItems":1,"type":"array"})");
  // Material families and profile series share one enumeration, and their order counts.
  EXPECT_EQ(compact_json(tools[2]["inputSchema"]["properties"]["family"]["enum"]),
            R"(["steel","concrete","timber","aluminium","masonry","IPE","HEA","HEB","IPN","UPE","CHS","SHS","RHS",)"
            R"("L-equal","L-unequal"])");
}

// Both list requests use id 1 so that the whole replies can be compared, and the unknown `cursor`
// must make no difference. The reply to `initialize` is dropped because its effect on the later
// list is what matters.
TEST(McpToolCatalog, EveryListIsTheSameAlsoBeforeInitialize) {
  const auto first = handle_mcp_line(R"({"id":1,"method":"tools/list"})");
  handle_mcp_line(R"({"id":2,"method":"initialize"})");
  EXPECT_EQ(handle_mcp_line(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})"), first);
}

}  // namespace
}  // namespace corvalith::mcp
