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

/// How far above its baseline a text's box reaches, in em: capitals and digits rise about 0.75 em.
inline constexpr double kTextAscent = 0.8;
/// How far below its baseline a text's box reaches, in em: the descenders.
inline constexpr double kTextDescent = 0.25;

/// How far right of a text's left end its anchor point lies, for a text of the width.
double anchor_offset(TextAnchor anchor, double width);

/// The box a text covers on the page: its width as text_width measures it, from kTextAscent above the
/// baseline to kTextDescent below it.
struct TextBox {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  /// True when the two boxes share an area of positive width and height.
  bool overlaps(const TextBox& other) const;
};

/// The box of the text at the point, of the anchor and font size.
TextBox text_box(Point at, TextAnchor anchor, std::string_view text, double font_size);

/// The box of a text of the width (px) at the point, of the anchor and font size.
TextBox text_box_of_width(Point at, TextAnchor anchor, double width, double font_size);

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
