/*
 * Turns a JSON tree into text, indented by two blanks or all on one line. Both forms run the same
 * recursive walk, which appends to a single string, and they differ only in the indent they pass.
 * Floating-point numbers and string escaping are left to helpers, so the walk itself settles
 * layout and punctuation. Non-finite quantities can be turned into null beforehand, while the tree
 * is being built.
 */
#include "corvalith/cli/json_text.hpp"

#include <cmath>

#include "corvalith/core/number_text.hpp"
#include "json_text.hpp"

namespace corvalith::cli {
namespace {

void write_string(std::string& out, const std::string& text) {
  // The library's escaping is the standard one; invalid UTF-8 is replaced, never an error.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Appends `value` where the text now ends; the caller has already written any line break and
// indent before it. `depth` is the level of the value's closing bracket, and its elements stand
// one deeper. With indent 2 and depth 1, elements get four blanks and the bracket two. A negative
// indent leaves out line breaks and blanks.
void write_value(std::string& out, const nlohmann::json& value, int indent, int depth) {
  const bool pretty = indent >= 0;
  auto newline = [&](int level) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(level) * static_cast<std::size_t>(indent), ' ');
  };
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      return;
    case nlohmann::json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      out += core::json_number(value.get<double>());
      return;
    case nlohmann::json::value_t::string:
      write_string(out, value.get_ref<const std::string&>());
      return;
    // JSON has no form for raw bytes.
    case nlohmann::json::value_t::binary:
      out += "null";
      return;
    case nlohmann::json::value_t::array: {
      // Without this case the pretty form would split an empty array over two lines.
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        write_value(out, element, indent, depth + 1);
      }
      newline(depth);
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        write_string(out, it.key());
        out += pretty ? ": " : ":";
        write_value(out, it.value(), indent, depth + 1);
      }
      newline(depth);
      out += '}';
      return;
    }
  }
}

}  // namespace

nlohmann::json json_quantity(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

std::string pretty_json(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, 2, 0);
  return out;
}

std::string compact_json(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, -1, 0);
  return out;
}

}  // namespace corvalith::cli
