// Base64 text of binary data: the standard alphabet with "=" padding and no line breaks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace corvalith::mcp {

/// The bytes in base64.
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace corvalith::mcp
