// The two composite symbols of loads and reactions: the arrow and the moment arc.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "page_texts.hpp"
#include "svg_writer.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {

/// Appends the boxes that a line from `from` to `to` covers, `half_width` to either side: one for a line
/// along an axis; for a slanted one, one per piece about 7 px long, so that the line claims the band it
/// is drawn in rather than the whole box around it.
void append_line_boxes(std::vector<TextBox>& boxes, Point from, Point to, double half_width);
/// Appends the boxes that svg_arrow from `from` to `to` covers, its head included.
void append_arrow_boxes(std::vector<TextBox>& boxes, Point from, Point to);
/// Appends the box around the points, as far beyond them as an arrow's head is wide: the room of a part of
/// a symbol drawn of arrows between them.
void append_arrows_box(std::vector<TextBox>& boxes, std::span<const Point> points);

/// A line of width 1.5 with a filled head of 7 px at `to`; a zero-length arrow has no head.
void svg_arrow(SvgWriter& writer, Point from, Point to, std::string_view colour);
/// svg_arrow from `tail` to `tip`, along the unit direction `u`, with its value in 11 px at `beyond`, a
/// point past the tail (into `texts`), anchored on the side away from the arrow; should it move, it keeps
/// clear of the arrow.
void svg_labelled_arrow(SvgWriter& writer, PageTexts& texts, Point tail, Point tip, Point u, Point beyond,
                        std::string_view colour, std::string_view text);
/// A 270° arc of radius 16 px with its head at the end of the turn and the label beside it (into `texts`,
/// to keep clear of the arc should it move).
void svg_moment_arc(SvgWriter& writer, PageTexts& texts, Point centre, bool counterclockwise, std::string_view colour,
                    std::string_view label);

}  // namespace corvalith::drawing
