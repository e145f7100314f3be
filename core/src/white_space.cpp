// Trimming by the Unicode White_Space property, stepping over UTF-8 with ICU's macros.

#include "corvalith/core/white_space.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "corvalith/core/unicode_text.hpp"

namespace corvalith::core {
namespace {

// Byte length of the white-space character that starts at `pos`, or 0 when there is none.
// Malformed UTF-8 counts as a visible character, so it is never trimmed away.
std::int32_t white_space_at(std::string_view text, std::int32_t pos) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t next = pos;
  UChar32 c = 0;
  U8_NEXT(bytes, next, length, c);
  return (c >= 0 && is_white_space(static_cast<char32_t>(c))) ? next - pos : 0;
}

// Byte length of the white-space character that ends just before `end`, or 0.
std::int32_t white_space_before(std::string_view text, std::int32_t end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t start = end;
  UChar32 c = 0;
  U8_PREV(bytes, 0, start, c);
  return (c >= 0 && is_white_space(static_cast<char32_t>(c))) ? end - start : 0;
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  // ICU indexes with 32-bit offsets; labels are far shorter, but stay safe on huge input.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  std::int32_t begin = 0;
  auto end = static_cast<std::int32_t>(text.size());
  while (begin < end) {
    const std::int32_t n = white_space_at(text.substr(0, static_cast<std::size_t>(end)), begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    const std::int32_t n = white_space_before(text, end);
    if (n == 0 || end - n < begin) break;
    end -= n;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string_view trim_white_space_end(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return text;
  auto end = static_cast<std::int32_t>(text.size());
  while (end > 0) {
    const std::int32_t n = white_space_before(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(0, static_cast<std::size_t>(end));
}

}  // namespace corvalith::core
