// The server's tools, one row each in catalogue order: what "tools/list" shows of a tool and the
// handler that "tools/call" runs once the arguments have passed the tool's table. A new tool is one
// row here and its handler.
#pragma once

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "call_tool.hpp"
#include "tool_argument.hpp"

namespace corvalith::mcp {

/// What a tool does to files, as the catalogue's hints tell a client.
enum class ToolEffect { ReadOnly, WritesIdempotent, WritesNotIdempotent };

/// A handler that answers with a text (or a failure message), given arguments that passed its table.
using OutcomeHandler = ToolOutcome (*)(const nlohmann::json&);
/// A handler that builds the whole tool result itself, for content that is not one text.
using ResultHandler = nlohmann::json (*)(const nlohmann::json&);

/// One tool: its name, its texts for the catalogue, its argument table and its handler.
struct ToolRow {
  std::string_view name;
  std::string_view title;
  std::string description;
  ToolEffect effect = ToolEffect::ReadOnly;
  std::span<const ToolArgument> arguments;
  std::variant<OutcomeHandler, ResultHandler> handler;
};

/// Every tool, in catalogue order.
std::span<const ToolRow> tool_registry();

/// The tool of exactly this name, letter case included, or none.
const ToolRow* find_tool(std::string_view name);

}  // namespace corvalith::mcp
