// The element writers: every element is appended in one piece, its numbers
// checked first so that a drawing never holds a NaN or an infinity.
#include "svg_writer.hpp"

#include <cmath>

#include "corvalith/core/number_text.hpp"
#include "corvalith/core/xml_text.hpp"

namespace corvalith::drawing {
namespace {

// One NaN or infinite coordinate rejects the whole point. The element writers ask this before
// their first append, so a rejected element leaves no half-written tag in the content.
bool finite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The fill is written even when absent, because SVG paints a shape without a fill attribute black.
// Colours go in unescaped, so they must hold no quote or markup character.
void append_stroke_attributes(std::string& out, const StrokeStyle& style) {
  out += " fill=\"";
  out += style.fill.value_or("none");
  out += '"';
  if (style.stroke) {
    out += " stroke=\"";
    out += *style.stroke;
    out += "\" stroke-width=\"";
    append_svg_coordinate(out, style.stroke_width);
    out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  }
  if (style.dashed) out += " stroke-dasharray=\"6 4\"";
}

// name="value" with the value as a coordinate, after a blank.
void append_attribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_svg_coordinate(out, value);
  out += '"';
}

std::string_view anchor_word(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::Start:
      return "start";
    case TextAnchor::Middle:
      return "middle";
    case TextAnchor::End:
      return "end";
  }
  // Reached only by a value outside the enumerators; it gives such a value SVG's own default
  // anchor.
  return "start";
}

// Tabs and line breaks are kept as they came; the other controls, DEL and the C1
// controls mean nothing on a drawing, and XML cannot carry most of them.
constexpr core::XmlTextPolicy kDrawingText{.line_breaks_as_blanks = false, .drop_delete_and_c1 = true};

}  // namespace

void append_svg_coordinate(std::string& out, double value) {
  // Marks where this number starts, so that the comparison below sees it alone and not the text
  // already in `out`.
  const std::size_t begin = out.size();
  core::append_fixed_number(out, value, 2);
  // A small negative such as -0.001 rounds to "-0.00"; erasing one character at `begin` takes the
  // sign and leaves "0.00". "-3.50" does not match and keeps its sign.
  if (std::string_view(out).substr(begin) == "-0.00") out.erase(begin, 1);
}

std::string format_svg_coordinate(double value) {
  std::string text;
  append_svg_coordinate(text, value);
  return text;
}

std::string format_svg_number(double value) {
  // The comparison is true for -0.0 as well, which is thus replaced by a positive zero and gives
  // "0". A value of -0.001 is not equal to zero, so its "-0.00" is trimmed to "-0".
  return core::trim_fraction_zeros(core::fixed_number(value == 0.0 ? 0.0 : value, 2));
}

std::string svg_stroke_attributes(const StrokeStyle& style) {
  std::string text;
  append_stroke_attributes(text, style);
  return text;
}

void svg_line(SvgWriter& writer, Point from, Point to, const StrokeStyle& style) {
  if (!finite(from) || !finite(to)) {
    ++writer.skipped;
    return;
  }
  std::string& out = writer.content;
  out += "<line";
  append_attribute(out, "x1", from.x);
  append_attribute(out, "y1", from.y);
  append_attribute(out, "x2", to.x);
  append_attribute(out, "y2", to.y);
  append_stroke_attributes(out, style);
  out += "/>\n";
}

void svg_points(SvgWriter& writer, std::string_view element, std::span<const Point> points, const StrokeStyle& style) {
  // Comes before the finiteness check, so a single point is not counted as skipped even when it is
  // NaN.
  if (points.size() < 2) return;
  // All points are checked before anything is written: one bad point drops the whole shape and
  // counts once, however many others are bad.
  for (const Point& p : points) {
    if (!finite(p)) {
      ++writer.skipped;
      return;
    }
  }
  std::string& out = writer.content;
  out += '<';
  out += element;
  out += " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The blank goes between pairs only: (1, 2) and (3, 4) give "1.00,2.00 3.00,4.00".
    if (i > 0) out += ' ';
    append_svg_coordinate(out, points[i].x);
    out += ',';
    append_svg_coordinate(out, points[i].y);
  }
  out += '"';
  append_stroke_attributes(out, style);
  out += "/>\n";
}

void svg_rect(SvgWriter& writer, Point origin, double width, double height, const StrokeStyle& style) {
  // The finiteness tests are needed beside the sign tests, since a NaN size compares false with `<
  // 0.0`. A size of zero passes and is written.
  if (!finite(origin) || !std::isfinite(width) || !std::isfinite(height) || width < 0.0 || height < 0.0) {
    ++writer.skipped;
    return;
  }
  std::string& out = writer.content;
  out += "<rect";
  append_attribute(out, "x", origin.x);
  append_attribute(out, "y", origin.y);
  append_attribute(out, "width", width);
  append_attribute(out, "height", height);
  append_stroke_attributes(out, style);
  out += "/>\n";
}

void svg_circle(SvgWriter& writer, Point centre, const StrokeStyle& style, double radius) {
  if (!finite(centre) || !std::isfinite(radius) || radius < 0.0) {
    ++writer.skipped;
    return;
  }
  std::string& out = writer.content;
  out += "<circle";
  append_attribute(out, "cx", centre.x);
  append_attribute(out, "cy", centre.y);
  append_attribute(out, "r", radius);
  append_stroke_attributes(out, style);
  out += "/>\n";
}

// Unlike a rectangle's size or a circle's radius, a font size of zero is refused. svg_text decides
// by this same test, so a caller asking beforehand gets the same answer.
bool text_drawable(Point at, double font_size) {
  return finite(at) && std::isfinite(font_size) && font_size > 0.0;
}

void svg_text(SvgWriter& writer, Point at, std::string_view fill, TextAnchor anchor, std::string_view text,
              double font_size) {
  if (!text_drawable(at, font_size)) {
    ++writer.skipped;
    return;
  }
  std::string& out = writer.content;
  out += "<text";
  append_attribute(out, "x", at.x);
  append_attribute(out, "y", at.y);
  append_attribute(out, "font-size", font_size);
  out += " fill=\"";
  out += fill;
  out += "\" text-anchor=\"";
  out += anchor_word(anchor);
  out += "\">";
  // Only the text content is escaped; `fill` above is written as given.
  append_escaped_text(out, text);
  out += "</text>\n";
}

void append_escaped_text(std::string& out, std::string_view text) {
  core::append_xml_text(out, text, kDrawingText);
}

}  // namespace corvalith::drawing
