// Trimming Unicode white space from the ends of a user's text, as every name comparison and label does.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

/// Removes every character with the Unicode White_Space property at both ends.
std::string trim_white_space(std::string_view text);

}  // namespace corvalith::core
