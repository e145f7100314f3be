// The ten tool definitions that "tools/list" returns: name, title, description,
// argument schema and annotations of each.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace corvalith::mcp {

/// The ten tool definitions in catalogue order, built afresh.
std::vector<nlohmann::json> tool_definitions();

/// The properties of a drawing tool: the eleven drawing arguments, and `output` when it has a description.
nlohmann::json drawing_argument_schema(const nlohmann::json& path_schema, const nlohmann::json& theory_schema,
                                       std::optional<std::string_view> output_description, double largest_side);

}  // namespace corvalith::mcp
