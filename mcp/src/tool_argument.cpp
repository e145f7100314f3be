// The schema of a tool's arguments as "tools/list" shows it, built from the tool's table.

#include "tool_argument.hpp"

#include <string>

#include "corvalith/core/overloaded.hpp"

namespace corvalith::mcp {
namespace {

using nlohmann::json;

// Turns a table of argument rows into the JSON schema shown to clients. object_schema walks the
// table and calls argument_schema for each row, which uses json_type_name for the type and put for
// the keywords that may be absent. An array row can nest a further schema through its `items`
// function, which may itself call object_schema. Nothing is cached, so each call builds a new
// value.
std::string_view json_type_name(JsonType type) {
  switch (type) {
    case JsonType::String:
      return "string";
    case JsonType::Integer:
      return "integer";
    case JsonType::Number:
      return "number";
    case JsonType::Boolean:
      return "boolean";
    case JsonType::Array:
      return "array";
  }
  return "string";
}

// The held alternative decides what is written: monostate leaves the keyword out, text is copied
// into a string, and the generic lambda keeps a number's own type, so an int64 1 is written as 1
// and a double 1.0 as 1.0.
void put(json& schema, const char* keyword, const SchemaValue& value) {
  std::visit(
      core::Overloaded{[](std::monostate) {}, [&](std::string_view text) { schema[keyword] = std::string(text); },
                       [&](auto number) { schema[keyword] = number; }},
      value);
}

}  // namespace

std::vector<std::string_view> argument_names(std::span<const ToolArgument> table) {
  std::vector<std::string_view> names;
  names.reserve(table.size());
  for (const ToolArgument& argument : table) names.push_back(argument.name);
  return names;
}

json argument_schema(const ToolArgument& argument) {
  const bool array = argument.type == JsonType::Array;
  json schema{{"type", std::string(json_type_name(argument.type))}};
  if (!argument.description.empty()) schema["description"] = std::string(argument.description);
  put(schema, "default", argument.default_value);
  put(schema, array ? "minItems" : "minimum", argument.minimum);
  put(schema, array ? "maxItems" : "maximum", argument.maximum);
  if (argument.choices != nullptr) {
    json names = json::array();
    // The list is fetched by calling the row's function now, so a table holds only the function's
    // address.
    for (const std::string_view name : argument.choices()) names.push_back(std::string(name));
    schema["enum"] = std::move(names);
  }
  if (argument.items != nullptr) schema["items"] = argument.items();
  return schema;
}

json object_schema(std::span<const ToolArgument> table) {
  json properties = json::object();
  json required = json::array();
  for (const ToolArgument& argument : table) {
    // Names must be unique within a table: a second row with the same name would replace the first
    // one's schema here.
    properties[std::string(argument.name)] = argument_schema(argument);
    if (argument.required) required.push_back(std::string(argument.name));
  }
  json schema{{"properties", std::move(properties)}, {"type", "object"}};
  if (!required.empty()) schema["required"] = std::move(required);
  return schema;
}

}  // namespace corvalith::mcp
