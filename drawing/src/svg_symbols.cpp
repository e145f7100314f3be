// The two composite symbols of loads and reactions: the arrow and the moment arc.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "svg_symbols.hpp"

namespace corvalith::drawing {
namespace {

// Draws arrows and moment arcs with their labels, and describes the space that lines and arrows
// take up as boxes. The labelled symbols draw their strokes first and then hand the text to
// PageTexts together with boxes covering the symbol. The head dimensions are shared by the drawing
// and the box functions, so a change to them moves both.
constexpr double kHeadLength = 7.0;
constexpr double kHeadHalfWidth = 3.5;

// The filled triangle whose tip is `tip`, pointing along `d`.
void arrow_head(SvgWriter& writer, Point tip, Point d, std::string_view colour) {
  const double length = std::hypot(d.x, d.y);
  // A direction of zero or non-finite length cannot be normalised, so no head is drawn.
  if (!std::isfinite(length) || !(length > 0.0)) return;
  const Point u{d.x / length, d.y / length};
  // For the tip (100, 50) and a direction to the right the base is at (93, 50) and the corners are
  // at y = 53.5 and 46.5.
  const Point base = tip - kHeadLength * u;
  const std::array<Point, 3> head{tip, base + kHeadHalfWidth * Point{-u.y, u.x},
                                  base + kHeadHalfWidth * Point{u.y, -u.x}};
  svg_points(writer, "polygon", head, filled(colour));
}

}  // namespace

// A level or upright line fits one box exactly, but a single box round a slanted one would claim
// the whole rectangle it crosses, so that line is cut into pieces of about 7 px, eight at most. A
// step of (15, 20) is 25 px long and gives ceil(25 / 7) = 4 boxes.
void append_line_boxes(std::vector<TextBox>& boxes, Point from, Point to, double half_width) {
  // At most this many boxes stand for a slanted line.
  constexpr std::size_t kMostPieces = 8;
  const Point d = to - from;
  const double length = std::hypot(d.x, d.y);
  std::size_t pieces = 1;
  // The finite check also keeps NaN and infinity out of the conversion to an integer, which is
  // undefined for them.
  if (d.x != 0.0 && d.y != 0.0 && std::isfinite(length)) {
    pieces = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(length / kHeadLength)), 1, kMostPieces);
  }
  for (std::size_t i = 0; i < pieces; ++i) {
    const Point a = from + (static_cast<double>(i) / static_cast<double>(pieces)) * d;
    // The last piece ends at `to` itself, free of rounding.
    const Point b = i + 1 == pieces ? to : from + (static_cast<double>(i + 1) / static_cast<double>(pieces)) * d;
    boxes.push_back({std::min(a.x, b.x) - half_width, std::max(a.x, b.x) + half_width, std::min(a.y, b.y) - half_width,
                     std::max(a.y, b.y) + half_width});
  }
}

void append_arrow_boxes(std::vector<TextBox>& boxes, Point from, Point to) {
  // The head is wider than the shaft, so its half width covers both.
  append_line_boxes(boxes, from, to, kHeadHalfWidth);
}

// One box round all the points together, widened by half a head; no points add no box.
void append_arrows_box(std::vector<TextBox>& boxes, std::span<const Point> points) {
  if (points.empty()) return;
  TextBox box{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const Point& p : points) {
    box = {std::min(box.left, p.x), std::max(box.right, p.x), std::min(box.top, p.y), std::max(box.bottom, p.y)};
  }
  boxes.push_back(
      {box.left - kHeadHalfWidth, box.right + kHeadHalfWidth, box.top - kHeadHalfWidth, box.bottom + kHeadHalfWidth});
}

void svg_arrow(SvgWriter& writer, Point from, Point to, std::string_view colour) {
  svg_line(writer, from, to, outline(colour, 1.5));
  arrow_head(writer, to, to - from, colour);
}

// `u` is the arrow's direction and `beyond` a point past its tail, from which the text runs away
// from the arrow.
void svg_labelled_arrow(SvgWriter& writer, PageTexts& texts, Point tail, Point tip, Point u, Point beyond,
                        std::string_view colour, std::string_view text) {
  constexpr double kSize = 11.0;
  svg_arrow(writer, tail, tip, colour);
  std::vector<TextBox> arrow;
  append_arrow_boxes(arrow, tail, tip);
  const auto at = [&](double y, TextAnchor anchor) {
    texts.add(
        writer,
        {.at = {beyond.x, y}, .fill = colour, .anchor = anchor, .text = text, .font_size = kSize, .symbol = arrow});
  };
  if (std::fabs(u.x) > std::fabs(u.y)) {
    // An arrow to the right has its tail on the left, so the text ends at `beyond`. The 3.85 px,
    // 0.35 of the font size, lower the baseline to centre the text on the shaft.
    at(beyond.y + 3.85, u.x > 0.0 ? TextAnchor::End : TextAnchor::Start);
  } else if (u.y > 0.0) {
    at(beyond.y - 2.0, TextAnchor::Middle);
  } else {
    // The arrow points up and the text hangs below the tail, so the baseline drops by one font
    // size.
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
    // Starts at -45 degrees and sweeps 270 degrees in steps of 15, ending at 225 counterclockwise
    // or at -315, the same as 45, clockwise. The y coordinate subtracts the sine because page y
    // grows downwards.
    const double theta = -std::numbers::pi / 4.0 + i * turn * (3.0 * std::numbers::pi / 2.0) / kSteps;
    arc[static_cast<std::size_t>(i)] = {centre.x + kRadius * std::cos(theta), centre.y - kRadius * std::sin(theta)};
  }
  svg_points(writer, "polyline", arc, outline(colour, 1.5));
  // The last chord gives the head its direction.
  arrow_head(writer, arc[kSteps], arc[kSteps] - arc[kSteps - 1], colour);
  // Radius plus half a head, 19.5 px, so the label at 20 px to the right starts just outside the
  // box.
  constexpr double kReach = kRadius + kHeadHalfWidth;
  const TextBox turn_box{centre.x - kReach, centre.x + kReach, centre.y - kReach, centre.y + kReach};
  texts.add(writer, {.at = {centre.x + 20.0, centre.y - 16.0},
                     .fill = colour,
                     .anchor = TextAnchor::Start,
                     .text = label,
                     .font_size = 11.0,
                     .symbol = {&turn_box, 1}});
}

}  // namespace corvalith::drawing
