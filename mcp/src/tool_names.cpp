// The tools' names, read from the registry's rows.

#include "corvalith/mcp/tool_names.hpp"

#include "tool_registry.hpp"

namespace corvalith::mcp {

std::vector<std::string_view> tool_names() {
  std::vector<std::string_view> names;
  for (const ToolRow& tool : tool_registry()) names.push_back(tool.name);
  return names;
}

}  // namespace corvalith::mcp
