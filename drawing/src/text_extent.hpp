// How wide a text is on the page, so that a drawing can keep its texts inside it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "svg_writer.hpp"

namespace corvalith::drawing {

/// The width (px) that a text at the font size may take: its advance in the embedded font that the
/// program's own renderer sets it in, widened by a fifth for viewers that substitute their own
/// sans-serif, which runs up to that much wider. Without a readable font, 0.6 em per character.
double text_width(std::string_view text, double font_size);

/// A bound on text_width found without shaping: every character as wide as the font's widest.
double text_width_bound(std::string_view text, double font_size);

/// No text of a drawing is set smaller than this (px): below it a text cannot be read.
inline constexpr double kSmallestFontSize = 6.0;

/// A text as set into a room: its characters and its font size.
struct FittedText {
  std::string text;
  double font_size = 0.0;
};

/// The text at the font size when its width is at most `room`; else at the size that fits, rounded down
/// to the 0.01 px the drawing writes, but never below kSmallestFontSize; and where it does not fit even
/// at that size, cut after a whole character and ended with "…" so that it fits (or "…" alone).
FittedText fitted_text(std::string_view text, double font_size, double room);

}  // namespace corvalith::drawing
