// Finding a tool by name, checking its arguments against its table and turning
// its outcome into the tool result. Once the tool is found nothing is a protocol
// error: every failure is a result with "isError" true.

#include <fmt/format.h>

#include <utility>
#include <variant>

#include "call_tool.hpp"
#include "tool_arguments.hpp"
#include "tool_registry.hpp"

namespace corvalith::mcp {

std::optional<nlohmann::json> call_tool(std::string_view name, const nlohmann::json& arguments) {
  const ToolRow* tool = find_tool(name);
  if (!tool) return std::nullopt;
  // No handler reads a name its table does not list, so no file is touched before this passes.
  if (auto checked = check_arguments(arguments, tool->arguments); !checked) {
    return tool_outcome_result(core::unexpected(std::move(checked).error()));
  }
  if (const auto* handler = std::get_if<ResultHandler>(&tool->handler)) return (*handler)(arguments);
  return tool_outcome_result(std::get<OutcomeHandler>(tool->handler)(arguments));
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
