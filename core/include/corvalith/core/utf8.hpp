// UTF-8 as every text of the program is checked, repaired, walked, counted and written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalith::core {

/// One character of UTF-8 text, or one piece of it that is no character.
struct Utf8Step {
  char32_t code_point = 0;  ///< the character; 0 when `valid` is false
  std::size_t length = 0;   ///< the bytes taken, at least 1
  bool valid = false;
};

namespace detail {
/// utf8_step at a byte of 0x80 or more, which only a decoding can tell.
Utf8Step utf8_sequence_step(std::string_view text, std::size_t at);
}  // namespace detail

/// The character that starts at byte `at` (< text.size()). Overlong forms, surrogates,
/// values past U+10FFFF, stray continuation bytes and cut sequences are not valid; such a
/// step takes the longest start of a well-formed sequence found there (at least its first
/// byte), so that the next step begins at the first byte that could start a character.
/// Every byte of an invalid step after the first is a continuation byte.
inline Utf8Step utf8_step(std::string_view text, std::size_t at) {
  // Most text is ASCII, whose bytes are whole characters: only the others need decoding.
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte < 0x80 ? Utf8Step{byte, 1, true} : detail::utf8_sequence_step(text, at);
}

/// True when the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

/// The text with each invalid step replaced by one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

/// The number of bytes that are not continuation bytes: the number of code points of
/// well-formed text; bytes that are not UTF-8 count as they might start a character.
std::size_t code_point_count(std::string_view text);

/// Appends the UTF-8 form of `code_point`, which must be at most U+10FFFF.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace corvalith::core
