// The tool definitions that "tools/list" returns: name, title, description,
// argument schema and annotations of each tool of the registry.
#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace corvalith::mcp {

/// The tool definitions in catalogue order, built afresh.
std::vector<nlohmann::json> tool_definitions();

}  // namespace corvalith::mcp
