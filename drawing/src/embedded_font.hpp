// The bytes of the one font that the renderer sets every text in.
#pragma once

#include <cstdint>
#include <span>

namespace corvalith::drawing {

/// The TrueType file built into the library.
std::span<const std::uint8_t> embedded_font_bytes();

}  // namespace corvalith::drawing
