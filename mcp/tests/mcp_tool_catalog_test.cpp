// The "tools/list" catalogue: the contract an agent reads before it calls a tool.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "call_tool.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/mcp/server.hpp"
#include "tool_argument_tables.hpp"

namespace corvalith::mcp {

using documents::compact_json;

namespace {

using nlohmann::json;

json listed_tools() {
  const auto reply = handle_mcp_line(R"({"id":1,"method":"tools/list"})");
  return json::parse(*reply)["result"]["tools"];
}

std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(McpToolCatalog, TenToolsInOrderWithTitlesHintsAndRequiredArguments) {
  struct Expected {
    const char* name;
    const char* title;
    const char* annotations;
    const char* required;  // compact JSON, or "" for no "required" member
  };
  const char* read_only = R"({"openWorldHint":false,"readOnlyHint":true})";
  const char* idempotent =
      R"({"destructiveHint":true,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})";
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
  ASSERT_EQ(tools.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& tool = tools[i];
    EXPECT_EQ(keys_of(tool), (std::vector<std::string>{"annotations", "description", "inputSchema", "name", "title"}));
    EXPECT_EQ(tool["name"], expected[i].name);
    EXPECT_EQ(tool["title"], expected[i].title) << expected[i].name;
    EXPECT_EQ(compact_json(tool["annotations"]), expected[i].annotations) << expected[i].name;
    const json& schema = tool["inputSchema"];
    EXPECT_EQ(schema["type"], "object");
    if (*expected[i].required == '\0') {
      EXPECT_FALSE(schema.contains("required")) << expected[i].name;
      EXPECT_EQ(schema.size(), 2u);
    } else {
      EXPECT_EQ(compact_json(schema["required"]), expected[i].required) << expected[i].name;
      EXPECT_EQ(schema.size(), 3u);
    }
  }
}

TEST(McpToolCatalog, PropertiesAreExactlyTheArgumentsEachToolAccepts) {
  const std::map<std::string, std::span<const ToolArgument>> tables = {
      {"validate_project", kValidateProjectArguments},
      {"inspect_model", kInspectModelArguments},
      {"list_catalog", kListCatalogArguments},
      {"analyze", kAnalyzeArguments},
      {"buckling", kBucklingArguments},
      {"query_member", kQueryMemberArguments},
      {"export_svg", kExportSvgArguments},
      {"export_docx", kExportDocxArguments},
      {"render_preview", kRenderPreviewArguments},
      {"edit_model", kEditModelArguments},
  };
  std::map<std::string, std::set<std::string>> allowed;
  for (const auto& [tool, table] : tables) {
    for (const std::string_view name : argument_names(table)) allowed[tool].emplace(name);
  }
  for (const json& tool : listed_tools()) {
    const auto keys = keys_of(tool["inputSchema"]["properties"]);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), allowed.at(tool["name"])) << tool["name"];
    // A refused name proves the check and the schema agree: each listed property passes the list check.
    if (tool["name"] == "list_catalog" || tool["name"] == "render_preview" || tool["name"] == "edit_model") continue;
    json arguments = json::object();
    for (const auto& key : keys) arguments[key] = nullptr;
    arguments["zzz"] = 1;
    const auto text = call_tool(tool["name"].get<std::string>(), arguments)->at("content")[0]["text"];
    EXPECT_EQ(text.get<std::string>().rfind("error: unknown argument `zzz`", 0), 0u) << text;
  }
}

TEST(McpToolCatalog, DrawingSizesHaveFloatingMaximumsAndIntegerDefaults) {
  const json tools = listed_tools();
  const std::string svg = compact_json(tools[6]["inputSchema"]["properties"]["width"]);
  const std::string preview = compact_json(tools[8]["inputSchema"]["properties"]["height"]);
  EXPECT_EQ(svg,
            R"({"default":1200,"description":"Page width (px).","maximum":10000.0,"minimum":240,"type":"number"})");
  EXPECT_EQ(preview,
            R"({"default":850,"description":"Page height (px).","maximum":3000.0,"minimum":200,"type":"number"})");
  EXPECT_FALSE(tools[8]["inputSchema"]["properties"].contains("output"));
  EXPECT_EQ(compact_json(tools[6]["inputSchema"]["properties"]["output"]),
            R"({"description":"SVG file to write.","type":"string"})");
}

TEST(McpToolCatalog, SchemasWithoutDescriptionAndTheEditOperations) {
  const json tools = listed_tools();
  EXPECT_FALSE(tools[2]["inputSchema"]["properties"]["kind"].contains("description"));
  EXPECT_FALSE(tools[6]["inputSchema"]["properties"]["theme"].contains("description"));
  EXPECT_TRUE(tools[7]["inputSchema"]["properties"]["theme"].contains("description"));
  const json& operations = tools[9]["inputSchema"]["properties"]["operations"];
  EXPECT_FALSE(operations.contains("description"));
  EXPECT_EQ(
      compact_json(operations),
      R"({"items":{"properties":{"op":{"enum":["add_material_from_catalog","add_section_from_catalog",)"
      R"("add_member_profile","add_nodes","add_members","set_member_profile","set_member_releases","remove_members",)"
      R"("remove_nodes","set_support","add_load_case","add_nodal_load","add_member_load","add_load_combination",)"
      R"("set_analysis_settings"],"type":"string"}},"required":["op"],"type":"object"},"minItems":1,"type":"array"})");
  EXPECT_EQ(tools[9]["description"].get<std::string>().size(), 1684u);
  EXPECT_EQ(compact_json(tools[5]["inputSchema"]["properties"]["positions"]),
            R"({"description":"Stations as distances from the start node (m), or fractions of the length with )"
            R"(`normalized`.","items":{"type":"number"},"maxItems":1000,"minItems":1,"type":"array"})");
  EXPECT_EQ(compact_json(tools[2]["inputSchema"]["properties"]["family"]["enum"]),
            R"(["steel","concrete","timber","aluminium","masonry","IPE","HEA","HEB","IPN","UPE","CHS","SHS","RHS",)"
            R"("L-equal","L-unequal"])");
}

TEST(McpToolCatalog, EveryListIsTheSameAlsoBeforeInitialize) {
  const auto first = handle_mcp_line(R"({"id":1,"method":"tools/list"})");
  handle_mcp_line(R"({"id":2,"method":"initialize"})");
  EXPECT_EQ(handle_mcp_line(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})"), first);
}

}  // namespace
}  // namespace corvalith::mcp
