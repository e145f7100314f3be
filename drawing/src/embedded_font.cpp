// Access to the font bytes that the assembler placed between two symbols.
#include "embedded_font.hpp"

extern "C" {
extern const std::uint8_t corvalith_embedded_font_begin[];
extern const std::uint8_t corvalith_embedded_font_end[];
}

namespace corvalith::drawing {

std::span<const std::uint8_t> embedded_font_bytes() {
  return {corvalith_embedded_font_begin, corvalith_embedded_font_end};
}

}  // namespace corvalith::drawing
