// The hand-written SVG of every drawing: one growing text, the element
// writers that append to it, and the count of elements left out because a
// number could not be drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::drawing {

/// The drawing being built.
struct SvgWriter {
  std::string content;        ///< UTF-8, growing at the end only
  std::uint64_t skipped = 0;  ///< elements not written for a non-finite coordinate or an invalid size
};

/// A position on the page (px, y downward).
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

inline Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point operator*(double k, Point a) {
  return {k * a.x, k * a.y};
}

/// How a shape is painted; an absent fill is written "none", an absent stroke not at all.
struct StrokeStyle {
  std::optional<std::string_view> stroke;
  double stroke_width = 1.0;
  std::optional<std::string_view> fill;
  bool dashed = false;
};

/// An outline of the colour and width, without fill.
inline StrokeStyle outline(std::string_view colour, double width) {
  return {colour, width, std::nullopt, false};
}
/// A fill of the colour, without outline.
inline StrokeStyle filled(std::string_view colour) {
  return {std::nullopt, 1.0, colour, false};
}

enum class TextAnchor { Start, Middle, End };

/// Two decimals, "-0.00" written "0.00": 1200.00, -3.50.
std::string format_svg_coordinate(double value);
/// Appends format_svg_coordinate of the value.
void append_svg_coordinate(std::string& out, double value);
/// Two decimals without trailing zeros or point; an exact zero of either sign is "0": 12.5, 20, -0.
std::string format_svg_number(double value);
/// The fill, stroke and dash attributes of a style, each with its leading blank.
std::string svg_stroke_attributes(const StrokeStyle& style);

/// One `line` element.
void svg_line(SvgWriter& writer, Point from, Point to, const StrokeStyle& style);
/// One `polyline` or `polygon` element; fewer than two points write nothing and count nothing.
void svg_points(SvgWriter& writer, std::string_view element, std::span<const Point> points, const StrokeStyle& style);
/// One `rect` element; a negative size counts as not drawable.
void svg_rect(SvgWriter& writer, Point origin, double width, double height, const StrokeStyle& style);
/// Whether svg_text writes a text at this place and size: a finite place and a finite size above 0.
bool text_drawable(Point at, double font_size);
/// One `text` element with the escaped text; a text that is not drawable counts as such.
void svg_text(SvgWriter& writer, Point at, std::string_view fill, TextAnchor anchor, std::string_view text,
              double font_size);
/// One `circle` element; a negative radius counts as not drawable.
void svg_circle(SvgWriter& writer, Point centre, const StrokeStyle& style, double radius);

/// Appends the text with the XML specials escaped and the characters XML cannot hold dropped.
void append_escaped_text(std::string& out, std::string_view text);

}  // namespace corvalith::drawing
