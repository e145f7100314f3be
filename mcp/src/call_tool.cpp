// Finding a tool by name and turning its outcome into the tool result. Once the
// tool is found nothing is a protocol error: every failure is a result with
// "isError" true.

#include <fmt/format.h>

#include <array>
#include <utility>
#include <variant>

#include "call_tool.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {
namespace {

using OutcomeHandler = ToolOutcome (*)(const nlohmann::json&);
using ResultHandler = nlohmann::json (*)(const nlohmann::json&);

struct ToolEntry {
  std::string_view name;
  std::variant<OutcomeHandler, ResultHandler> handler;
};

const std::array<ToolEntry, 10> kTools{{
    {"validate_project", validate_project_tool},
    {"inspect_model", inspect_model_tool},
    {"list_catalog", list_catalog_tool},
    {"analyze", analyze_tool},
    {"buckling", buckling_tool},
    {"query_member", query_member_tool},
    {"export_svg", export_svg_tool},
    {"export_docx", export_docx_tool},
    {"render_preview", render_preview_tool},
    {"edit_model", edit_model_tool},
}};

}  // namespace

std::optional<nlohmann::json> call_tool(std::string_view name, const nlohmann::json& arguments) {
  for (const auto& tool : kTools) {
    if (tool.name != name) continue;
    if (const auto* handler = std::get_if<ResultHandler>(&tool.handler)) return (*handler)(arguments);
    return tool_outcome_result(std::get<OutcomeHandler>(tool.handler)(arguments));
  }
  return std::nullopt;
}

nlohmann::json tool_text_result(std::string text, bool is_error) {
  return nlohmann::json{{"content", nlohmann::json::array({{{"text", std::move(text)}, {"type", "text"}}})},
                        {"isError", is_error}};
}

nlohmann::json tool_outcome_result(ToolOutcome outcome) {
  if (!outcome) return tool_text_result("error: " + std::move(outcome).error(), true);
  return tool_text_result(std::move(outcome->text), outcome->is_error);
}

core::Expected<void, std::string> check_case_or_combination(const std::optional<std::string>& case_name,
                                                            const std::optional<std::string>& combination) {
  if (case_name && combination) return core::unexpected(std::string("give either `case` or `combination`, not both"));
  return {};
}

std::string cannot_write_text(std::string_view output, const io::IoError& error) {
  return fmt::format("cannot write {}: {}", output, io::io_error_text(error));
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace corvalith::mcp
