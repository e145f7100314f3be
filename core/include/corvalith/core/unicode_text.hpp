#pragma once
// Unicode text operations shared by every name and query comparison.

#include <string>
#include <string_view>

namespace corvalith::core {

/// The full default Unicode lower-case mapping of the whole text (language-neutral,
/// context-sensitive: a word-final capital sigma becomes "ς").
std::string unicode_lower_case(std::string_view text);

}  // namespace corvalith::core
