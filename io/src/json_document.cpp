// Converts the reader's buffered value into the general JSON value the server works on.

#include "corvalith/io/json_document.hpp"

#include <utility>

#include "schema_v1/json_reader.hpp"

namespace corvalith::io {
namespace {

// Turns one JSON text into a general value in two stages: the reader first buffers the whole text
// as a tree, then a recursion as deep as the nesting rebuilds that tree, moving strings out of it.
// The rebuilding starts only once the reader has accepted the end of the document too, so a syntax
// error never leaves a partial value.
nlohmann::json to_json(schema_v1::BufferedValue&& value) {
  using Kind = schema_v1::BufferedValue::Kind;
  using NumberKind = schema_v1::JsonNumber::Kind;
  switch (value.kind) {
    case Kind::Null:
      return nullptr;
    case Kind::Boolean:
      return value.boolean;
    case Kind::Number:
      switch (value.number.kind) {
        case NumberKind::Unsigned:
          return value.number.unsigned_value;
        case NumberKind::Negative:
          return value.number.negative_value;
        case NumberKind::Float:
          return value.number.float_value;
      }
      // A number kind outside the three cases would otherwise fall through into the string case.
      return value.number.float_value;
    case Kind::String:
      return std::move(value.text);
    case Kind::Array: {
      nlohmann::json array = nlohmann::json::array();
      for (auto& item : value.items) array.push_back(to_json(std::move(item)));
      return array;
    }
    case Kind::Object: {
      nlohmann::json object = nlohmann::json::object();
      // Assignment, not insertion: a repeated key keeps its last value.
      for (auto& [key, item] : value.entries) object[key] = to_json(std::move(item));
      return object;
    }
  }
  return nullptr;
}

}  // namespace

core::Expected<nlohmann::json, JsonError> parse_json_document(std::string_view text) {
  schema_v1::JsonReader reader(text);
  auto value = reader.buffered();
  if (!value) return core::unexpected(reader.to_json_error(value.error()));
  // A complete first value is not enough: `{} x` buffers an empty object and is refused here.
  if (auto end = reader.end_of_document(); !end) return core::unexpected(reader.to_json_error(end.error()));
  return to_json(std::move(*value));
}

}  // namespace corvalith::io
