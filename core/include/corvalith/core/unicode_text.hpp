// Unicode text operations shared by every name and query comparison.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

/// The full default Unicode lower-case mapping of the whole text (language-neutral,
/// context-sensitive: a word-final capital sigma becomes "ς").
std::string unicode_lower_case(std::string_view text);

/// Equal in length and equal after folding the ASCII letters A to Z onto a to z.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace corvalith::core
