// Unicode text operations shared by every name and query comparison and by the cuts of drawn texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::core {

/// The full default Unicode lower-case mapping of the whole text (language-neutral,
/// context-sensitive: a word-final capital sigma becomes "ς").
std::string unicode_lower_case(std::string_view text);

/// The byte offset after each user-perceived character (extended grapheme cluster) of the
/// UTF-8 text, in order: a base with its combining marks, an emoji joined by zero-width
/// joiners, a flag or a conjunct is one. Bytes that are not UTF-8 count as one each.
std::vector<std::size_t> grapheme_ends(std::string_view text);

/// True for a character of the Unicode White_Space property: a blank of any kind (the no-break and
/// ideographic spaces too), a tab or a line end.
bool is_white_space(char32_t code_point);

/// True for a decimal digit of any script (Unicode general category Nd): "7", "٧" and "७" alike.
bool is_decimal_digit(char32_t code_point);

/// Equal in length and equal after folding the ASCII letters A to Z onto a to z.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace corvalith::core
