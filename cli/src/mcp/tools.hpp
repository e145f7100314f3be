// The ten tools of the server: their catalogue for "tools/list", and the call
// that finds a tool, checks its arguments, runs it and builds its result.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::cli::mcp {

/// A tool's text and whether it reports a failure.
struct ToolText {
  std::string text;
  bool is_error = false;
};

/// A text with its flag, or a failure message that the result shows behind "error: ".
using ToolOutcome = core::Expected<ToolText, std::string>;

/// The ten tool definitions in catalogue order, built afresh.
std::vector<nlohmann::json> tool_definitions();

/// The properties of a drawing tool: the eleven drawing arguments, and `output` when it has a description.
nlohmann::json drawing_argument_schema(const nlohmann::json& path_schema, const nlohmann::json& theory_schema,
                                       std::optional<std::string_view> output_description, double largest_side);

/// The tool result, or none when `name` is not one of the ten tools (compared byte for byte).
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

}  // namespace corvalith::cli::mcp
