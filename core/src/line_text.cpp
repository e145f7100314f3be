// Escaping of control characters for line-oriented outputs.

#include "corvalith/core/line_text.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "corvalith/core/utf8.hpp"

namespace corvalith::core {
namespace {

bool is_line_breaking(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string single_line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Step step = utf8_step(text, 0);
    const std::size_t length = step.length;
    if (!step.valid) {
      // Each byte of a piece that is no character is shown by its value.
      for (const char byte : text.substr(0, length)) out += fmt::format("\\x{:02x}", static_cast<std::uint8_t>(byte));
      text.remove_prefix(length);
      continue;
    }
    const char32_t c = step.code_point;
    if (!is_line_breaking(c)) {
      out.append(text.substr(0, length));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(c));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace corvalith::core
