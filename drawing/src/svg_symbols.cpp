// The two composite symbols of loads and reactions: the arrow and the moment arc.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "svg_symbols.hpp"

namespace corvalith::drawing {
namespace {

constexpr double kHeadLength = 7.0;
constexpr double kHeadHalfWidth = 3.5;

// The filled triangle whose tip is `tip`, pointing along `d`.
void arrow_head(SvgWriter& writer, Point tip, Point d, std::string_view colour) {
  const double length = std::hypot(d.x, d.y);
  if (!std::isfinite(length) || !(length > 0.0)) return;
  const Point u{d.x / length, d.y / length};
  const Point base = tip - kHeadLength * u;
  const std::array<Point, 3> head{tip, base + kHeadHalfWidth * Point{-u.y, u.x},
                                  base + kHeadHalfWidth * Point{u.y, -u.x}};
  svg_points(writer, "polygon", head, filled(colour));
}

// The box that svg_arrow covers, its head included.
TextBox svg_arrow_box(Point from, Point to) {
  return {std::min(from.x, to.x) - kHeadHalfWidth, std::max(from.x, to.x) + kHeadHalfWidth,
          std::min(from.y, to.y) - kHeadHalfWidth, std::max(from.y, to.y) + kHeadHalfWidth};
}

}  // namespace

void svg_arrow(SvgWriter& writer, Point from, Point to, std::string_view colour) {
  svg_line(writer, from, to, outline(colour, 1.5));
  arrow_head(writer, to, to - from, colour);
}

void svg_labelled_arrow(SvgWriter& writer, PageTexts& texts, Point tail, Point tip, Point u, Point beyond,
                        std::string_view colour, std::string_view text) {
  constexpr double kSize = 11.0;
  svg_arrow(writer, tail, tip, colour);
  const auto at = [&](double y, TextAnchor anchor) {
    const double x = x_on_page(beyond.x, anchor, text, kSize, texts.page_width(), texts.widths());
    texts.add(writer, {.at = {x, y},
                       .fill = colour,
                       .anchor = anchor,
                       .text = text,
                       .font_size = kSize,
                       .adjusted = x != beyond.x,
                       .clear_of = svg_arrow_box(tail, tip)});
  };
  if (std::fabs(u.x) > std::fabs(u.y)) {
    at(beyond.y + 3.85, u.x > 0.0 ? TextAnchor::End : TextAnchor::Start);
  } else if (u.y > 0.0) {
    at(beyond.y - 2.0, TextAnchor::Middle);
  } else {
    at(beyond.y + 11.0, TextAnchor::Middle);
  }
}

void svg_moment_arc(SvgWriter& writer, PageTexts& texts, Point centre, bool counterclockwise, std::string_view colour,
                    std::string_view label) {
  constexpr double kRadius = 16.0;
  constexpr int kSteps = 18;
  const double turn = counterclockwise ? 1.0 : -1.0;
  std::array<Point, kSteps + 1> arc;
  for (int i = 0; i <= kSteps; ++i) {
    const double theta = -std::numbers::pi / 4.0 + i * turn * (3.0 * std::numbers::pi / 2.0) / kSteps;
    arc[static_cast<std::size_t>(i)] = {centre.x + kRadius * std::cos(theta), centre.y - kRadius * std::sin(theta)};
  }
  svg_points(writer, "polyline", arc, outline(colour, 1.5));
  arrow_head(writer, arc[kSteps], arc[kSteps] - arc[kSteps - 1], colour);
  constexpr double kReach = kRadius + kHeadHalfWidth;
  texts.add(writer, {.at = {centre.x + 20.0, centre.y - 16.0},
                     .fill = colour,
                     .anchor = TextAnchor::Start,
                     .text = label,
                     .font_size = 11.0,
                     .clear_of = TextBox{centre.x - kReach, centre.x + kReach, centre.y - kReach, centre.y + kReach}});
}

}  // namespace corvalith::drawing
