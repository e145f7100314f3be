// The catalogue that an agent reads from "tools/list": each registry row as a tool definition, its
// argument schema built from the same table that the call checks the arguments with.

#include "tool_definitions.hpp"

#include <utility>

#include "tool_registry.hpp"

namespace corvalith::mcp {
namespace {

using nlohmann::json;

json annotations(ToolEffect effect) {
  if (effect == ToolEffect::ReadOnly) return json{{"openWorldHint", false}, {"readOnlyHint", true}};
  return json{{"destructiveHint", true},
              {"idempotentHint", effect == ToolEffect::WritesIdempotent},
              {"openWorldHint", false},
              {"readOnlyHint", false}};
}

json definition(const ToolRow& tool) {
  return json{{"annotations", annotations(tool.effect)},
              {"description", tool.description},
              {"inputSchema", object_schema(tool.arguments)},
              {"name", std::string(tool.name)},
              {"title", std::string(tool.title)}};
}

}  // namespace

std::vector<json> tool_definitions() {
  std::vector<json> tools;
  for (const ToolRow& tool : tool_registry()) tools.push_back(definition(tool));
  return tools;
}

}  // namespace corvalith::mcp
