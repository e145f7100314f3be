// The handler of each tool, as the dispatch calls it: arguments that passed the
// tool's table in, the outcome (or, for the preview, the whole result) out.
#pragma once

#include <nlohmann/json.hpp>

#include "call_tool.hpp"

namespace corvalith::mcp {

ToolOutcome validate_project_tool(const nlohmann::json& arguments);
ToolOutcome inspect_model_tool(const nlohmann::json& arguments);
ToolOutcome list_catalog_tool(const nlohmann::json& arguments);
ToolOutcome analyze_tool(const nlohmann::json& arguments);
ToolOutcome buckling_tool(const nlohmann::json& arguments);
ToolOutcome query_member_tool(const nlohmann::json& arguments);
ToolOutcome export_svg_tool(const nlohmann::json& arguments);
ToolOutcome export_docx_tool(const nlohmann::json& arguments);
nlohmann::json render_preview_tool(const nlohmann::json& arguments);
ToolOutcome edit_model_tool(const nlohmann::json& arguments);

}  // namespace corvalith::mcp
