// Placeholder until the drawing and report builders are merged.
#include "tool_handlers.hpp"
namespace corvalith::cli::mcp {
ToolOutcome export_svg_tool(const nlohmann::json&) {
  return core::unexpected(std::string("not built"));
}
ToolOutcome export_docx_tool(const nlohmann::json&) {
  return core::unexpected(std::string("not built"));
}
nlohmann::json render_preview_tool(const nlohmann::json&) {
  return tool_text_result("error: not built", true);
}
}  // namespace corvalith::cli::mcp
