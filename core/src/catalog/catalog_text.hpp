#pragma once
// Text helpers shared by the catalogue searches.

#include <string>
#include <string_view>

namespace corvalith::core::catalog_text {

/// The full Unicode lower-case mapping of the whole text, language-neutral.
std::string lower_case(std::string_view text);

}  // namespace corvalith::core::catalog_text
