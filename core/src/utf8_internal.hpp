// The text that stands for bytes that are not UTF-8 wherever core repairs or escapes them.
#pragma once

#include <string_view>

namespace corvalith::core {

/// U+FFFD REPLACEMENT CHARACTER, which stands for bytes that are not UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace corvalith::core
