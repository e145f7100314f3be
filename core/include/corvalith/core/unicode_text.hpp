// Unicode text operations shared by every name and query comparison.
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

/// Equal in length and equal after folding the ASCII letters A to Z onto a to z.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace corvalith::core
