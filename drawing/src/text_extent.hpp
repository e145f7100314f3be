// How wide a text is on the page, so that a drawing can keep its texts inside it.
#pragma once

#include <cstddef>
#include <string_view>

#include "svg_writer.hpp"

namespace corvalith::drawing {

/// The width (px) that a text at the font size may take: its advance in the embedded font that the
/// program's own renderer sets it in, widened by a fifth for viewers that substitute their own
/// sans-serif, which runs up to that much wider. Without a readable font, 0.6 em per character.
double text_width(std::string_view text, double font_size);

/// A bound on text_width found without shaping: every character as wide as the font's widest.
double text_width_bound(std::string_view text, double font_size);

/// The font size, at most `font_size`, at which the text's width is at most `room`: unchanged when it
/// fits, else reduced and rounded down to the 0.01 px the drawing writes (at least 0.01).
double fitting_font_size(std::string_view text, double font_size, double room);

/// The x of a text of the anchor, moved just far enough to keep the whole text on a page of the
/// width; unchanged while it is on the page. A text wider than the page starts at its left edge.
double x_on_page(double x, TextAnchor anchor, std::string_view text, double font_size, double page_width);

}  // namespace corvalith::drawing
