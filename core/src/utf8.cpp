// UTF-8 decoding, checking, repair and encoding on ICU's UTF-8 macros.

#include "corvalith/core/utf8.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "utf8_internal.hpp"

namespace corvalith::core {

Utf8Step detail::utf8_sequence_step(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t length = text.size();
  std::size_t next = at;
  UChar32 c = 0;
  // ICU steps past the maximal ill-formed start of a sequence, as the Unicode standard
  // recommends, and then sets a negative value.
  U8_NEXT(bytes, next, length, c);
  if (c < 0) return Utf8Step{0, next - at, false};
  return Utf8Step{static_cast<char32_t>(c), next - at, true};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, the whole of most lines and paths, are passed over byte by byte.
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = utf8_step(bytes, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      out += bytes[i++];
      continue;
    }
    const Utf8Step step = utf8_step(bytes, i);
    if (step.valid) {
      out.append(bytes.substr(i, step.length));
    } else {
      out += kReplacementCharacter;
    }
    i += step.length;
  }
  return out;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += U8_IS_TRAIL(c) ? 0 : 1;
  return count;
}

void append_utf8(std::string& out, char32_t code_point) {
  std::uint8_t bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, code_point);
  out.append(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace corvalith::core
