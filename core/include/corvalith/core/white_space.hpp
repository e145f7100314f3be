// Trimming Unicode white space from the ends of a user's text, as every name comparison, label and cut does.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

/// Removes every character with the Unicode White_Space property at both ends.
std::string trim_white_space(std::string_view text);

/// The text without the characters with the Unicode White_Space property at its end.
std::string_view trim_white_space_end(std::string_view text);

}  // namespace corvalith::core
