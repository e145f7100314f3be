// Placeholder until the report builder is merged.
#include "tool_handlers.hpp"
namespace corvalith::cli::mcp {
ToolOutcome export_docx_tool(const nlohmann::json&) {
  return core::unexpected(std::string("not built"));
}
}  // namespace corvalith::cli::mcp
