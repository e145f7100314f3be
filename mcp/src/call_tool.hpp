// The call that finds one of the server's tools, runs it and builds its
// result, and what every tool's handler answers with.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::mcp {

/// A tool's text and whether it reports a failure.
struct ToolText {
  std::string text;
  bool is_error = false;
};

/// A text with its flag, or a failure message that the result shows behind "error: ".
using ToolOutcome = core::Expected<ToolText, std::string>;

/// The tool result, or none when `name` is no tool of the registry (compared byte for byte).
std::optional<nlohmann::json> call_tool(std::string_view name, const nlohmann::json& arguments);

/// {"content": [{"text", "type": "text"}], "isError"}.
nlohmann::json tool_text_result(std::string text, bool is_error);

/// The result of an outcome: its text and flag, or "error: " and the message with the flag set.
nlohmann::json tool_outcome_result(ToolOutcome outcome);

/// Refuses `case` and `combination` given together.
core::Expected<void, std::string> check_case_or_combination(const std::optional<std::string>& case_name,
                                                            const std::optional<std::string>& combination);

/// "cannot write {path}: {error}".
std::string cannot_write_text(std::string_view output, const io::IoError& error);

/// The message lines of a failed builder, joined with line feeds.
std::string joined_lines(const std::vector<std::string>& lines);

}  // namespace corvalith::mcp
