// One argument of a tool as a table row: the name its handler accepts and the schema "tools/list"
// shows for it, so that the two are read from one place and cannot drift apart.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::mcp {

/// The JSON type of an argument's value.
enum class JsonType { String, Integer, Number, Boolean, Array };

/// A schema keyword's value as it is written: absent, whole, with a fraction, true or false, or text.
using SchemaValue = std::variant<std::monostate, std::int64_t, double, bool, std::string_view>;

/// A whole number as the schema writes it, without a fraction.
template <class Number>
constexpr SchemaValue whole(Number value) {
  return SchemaValue{static_cast<std::int64_t>(value)};
}

/// The names an argument may take, in the order the schema lists them.
using ChoiceList = std::span<const std::string_view> (*)();

/// One argument: its name, type, description and, where present, default, bounds, choices and items.
struct ToolArgument {
  std::string_view name = {};
  JsonType type = JsonType::String;
  std::string_view description = {};  ///< none when empty
  SchemaValue default_value = {};
  SchemaValue minimum = {};  ///< the fewest items for an array
  SchemaValue maximum = {};  ///< the most items for an array
  ChoiceList choices = nullptr;
  nlohmann::json (*items)() = nullptr;  ///< the schema of each item of an array
  bool required = false;
};

/// The argument names of a table, in its order.
std::vector<std::string_view> argument_names(std::span<const ToolArgument> table);

/// The schema of one argument.
nlohmann::json argument_schema(const ToolArgument& argument);

/// {"properties", "required" (when any argument is), "type": "object"} of a table.
nlohmann::json object_schema(std::span<const ToolArgument> table);

}  // namespace corvalith::mcp
