// The structure as drawn: members with their release symbols, supports with
// their restraints and springs, nodes, and the labels of both.
#include <array>
#include <cmath>
#include <numbers>

#include "corvalith/core/labels.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "layers.hpp"

namespace corvalith::drawing {
namespace {

// Draws the model's members, supports and nodes into one SVG group, working in page pixels once
// the transform has been applied. write_structure_group walks the three maps in that order, so
// supports cover member lines and the node dots lie on top. write_support turns a support's angle
// into two page axes, and the spring and restraint helpers place their symbols along these, so
// most of them need no trigonometry of their own.
constexpr double kReleaseMinLength = 40.0;
constexpr double kHingeOffset = 11.0;

double length_of(Point p) {
  return std::hypot(p.x, p.y);
}

void write_member(SvgWriter& writer, PageTexts& texts, const core::Member& member, Point s, Point e,
                  const Palette& palette, bool labels) {
  core::EndReleases releases = member.releases;
  // A Truss2d member's stored releases are ignored; the third and sixth flags are set in their
  // place.
  if (member.member_type == core::MemberKind::Truss2d) releases = {false, false, true, false, false, true};
  const bool light = releases.start_moment && releases.end_moment;
  const std::string_view colour = light ? palette.member_light : palette.member;
  svg_line(writer, s, e, outline(colour, light ? 1.5 : 2.5));

  const Point m = e - s;
  const double drawn = length_of(m);
  // Shorter members get no release symbols, as those of the two ends would crowd each other. At
  // exactly 40 px the hinge centres lie 11 and 29 px along the member.
  if (core::releases_any(releases) && drawn >= kReleaseMinLength) {
    const Point u = (1.0 / drawn) * m;
    StrokeStyle symbol = outline(colour, 1.5);
    // The background fill hides the member line already drawn beneath the symbol.
    symbol.fill = palette.background;
    const auto end_symbols = [&](Point hinge, Point inward, bool force_released, bool moment_released) {
      if (force_released) {
        // With both kinds of release the square moves 9 px further in, 20 px from the member's
        // end. It then spans 16.5 to 23.5 px and clears the circle, which spans 7 to 15 px.
        const Point centre = moment_released ? hinge + 9.0 * inward : hinge;
        svg_rect(writer, centre - Point{3.5, 3.5}, 7.0, 7.0, symbol);
      }
      if (moment_released) svg_circle(writer, hinge, symbol, 4.0);
    };
    end_symbols(s + kHingeOffset * u, u, releases.start_axial || releases.start_shear, releases.start_moment);
    end_symbols(e - kHingeOffset * u, -1.0 * u, releases.end_axial || releases.end_shear, releases.end_moment);
  }

  if (!labels) return;
  // A member of zero drawn length has no normal, so its label goes straight up.
  Point n{0.0, -1.0};
  if (drawn > 0.0) {
    n = {m.y / drawn, -m.x / drawn};
    // Turns the normal so that the label lies above the member whichever way it runs; for an
    // exactly vertical one it lies to the right. A member drawn straight up has n = (-1, 0), which
    // becomes (1, 0).
    if (n.y > 0.0 || (n.x < 0.0 && std::fabs(n.y) < 1e-6)) n = -1.0 * n;
  }
  // A mostly sideways normal anchors the text at the end facing the member, so that it grows away
  // from the line.
  const TextAnchor anchor = std::fabs(n.x) <= std::fabs(n.y) ? TextAnchor::Middle
                            : n.x > 0.0                      ? TextAnchor::Start
                                                             : TextAnchor::End;
  texts.add(writer, 0.5 * (s + e) + 8.0 * n, palette.label, anchor, core::member_display_label(member), 11.0);
}

// A zigzag spring from 6 px to 34 px off the node along d, ending in a ground line.
void write_translational_spring(SvgWriter& writer, Point p, Point d, const StrokeStyle& style) {
  const Point q{-d.y, d.x};
  const Point b = p + 6.0 * d;
  // Eight peaks 2.25 px apart, filling the stretch from 5 to 23 px evenly: the first and last lie
  // half a pitch, 1.125 px, inside it.
  constexpr std::array<double, 8> kZigzag{6.125, 8.375, 10.625, 12.875, 15.125, 17.375, 19.625, 21.875};
  std::array<Point, 12> points;
  points[0] = b;
  points[1] = b + 5.0 * d;
  for (std::size_t i = 0; i < kZigzag.size(); ++i) {
    const double side = i % 2 == 0 ? 4.0 : -4.0;
    points[i + 2] = b + kZigzag[i] * d + side * q;
  }
  points[10] = b + 23.0 * d;
  const Point end = b + 28.0 * d;
  points[11] = end;
  svg_points(writer, "polyline", points, style);
  svg_line(writer, end - 8.0 * q, end + 8.0 * q, style);
}

// One and a half turns in 40 chords, the radius growing from 5 to 12 px around the node.
void write_rotational_spring(SvgWriter& writer, Point p, const StrokeStyle& style) {
  std::array<Point, 41> spiral;
  for (std::size_t i = 0; i < spiral.size(); ++i) {
    const double t = static_cast<double>(i) / 40.0;
    const double theta = 3.0 * std::numbers::pi * t;
    const double r = 5.0 + 7.0 * t;
    spiral[i] = {p.x + r * std::cos(theta), p.y - r * std::sin(theta)};
  }
  svg_points(writer, "polyline", spiral, style);
}

void write_triangle(SvgWriter& writer, Point p, Point b1, Point b2, const StrokeStyle& style) {
  const std::array<Point, 3> triangle{p, b1, b2};
  svg_points(writer, "polygon", triangle, style);
}

// Picks the symbol from the combination of restraints. `ex` and `ey` are unit page axes turned
// with the support, `ey` pointing from the node towards the ground.
void write_restraint(SvgWriter& writer, PageTexts& texts, const core::Support& support, Point p, Point ex, Point ey,
                     const Palette& palette, const StrokeStyle& style) {
  if (support.ux && support.uy && support.rz) {
    const Point a = p - 12.0 * ex;
    const Point b = p + 12.0 * ex;
    svg_line(writer, a, b, outline(palette.support, 2.5));
    write_support_hatching(style, writer, a, b, ex, ey);
  } else if (support.ux && support.uy && !support.rz) {
    const Point c = p + 12.0 * ey;
    const Point b1 = c - 7.2 * ex;
    const Point b2 = c + 7.2 * ex;
    write_triangle(writer, p, b1, b2, style);
    const Point g1 = b1 - 3.0 * ex;
    const Point g2 = b2 + 3.0 * ex;
    svg_line(writer, g1, g2, style);
    write_support_hatching(style, writer, g1, g2, ex, ey);
  } else if (support.uy && !support.ux && !support.rz) {
    const Point c = p + 12.0 * ey;
    const Point b1 = c - 7.2 * ex;
    const Point b2 = c + 7.2 * ex;
    write_triangle(writer, p, b1, b2, style);
    // The detached line without hatching, 4 px below the triangle, sets a support free to slide
    // along `ex` apart from the pinned one.
    svg_line(writer, b1 + 4.0 * ey, b2 + 4.0 * ey, style);
  } else if (support.ux && !support.uy && !support.rz) {
    const Point c = p - 12.0 * ex;
    const Point b1 = c - 7.2 * ey;
    const Point b2 = c + 7.2 * ey;
    write_triangle(writer, p, b1, b2, style);
    svg_line(writer, b1 - 4.0 * ex, b2 - 4.0 * ex, style);
  } else {
    // Takes the remaining combinations, rz alone or with one translation. The box and its text
    // follow the page, not the support's angle, and the text names what is held, for example "ux
    // rz".
    svg_rect(writer, p + Point{-4.8, 3.0}, 9.6, 9.6, style);
    std::string text;
    for (const auto& [restrained, name] : {std::pair{support.ux, "ux"}, {support.uy, "uy"}, {support.rz, "rz"}}) {
      if (!restrained) continue;
      if (!text.empty()) text += ' ';
      text += name;
    }
    texts.add(writer, {p.x, p.y + 23.6}, palette.support, TextAnchor::Middle, text, 8.8);
  }
}

void write_support(SvgWriter& writer, PageTexts& texts, const core::Support& support, Point p, const Palette& palette) {
  // A non-finite angle would put NaN into every coordinate of the symbol, so it counts as zero.
  const double angle = std::isfinite(support.angle) ? support.angle : 0.0;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The sines carry the sign of a page whose y grows downwards. At angle 0 `ex` is (1, 0) and `ey`
  // is (0, 1), down the page; at a quarter turn they are (0, -1) and (1, 0).
  const Point ex{c, -s};
  const Point ey{s, c};
  const StrokeStyle style = outline(palette.support, 1.5);
  // Springs are drawn for finite, positive stiffness, independently of the restraints, so a
  // support may show both.
  const auto positive = [](double k) { return std::isfinite(k) && k > 0.0; };
  if (positive(support.springs.kx)) write_translational_spring(writer, p, -1.0 * ex, style);
  if (positive(support.springs.ky)) write_translational_spring(writer, p, ey, style);
  if (positive(support.springs.krz)) write_rotational_spring(writer, p, style);
  if (core::support_restraint_count(support) > 0) write_restraint(writer, texts, support, p, ex, ey, palette, style);
}

}  // namespace

// Five parallel strokes from the ground line `from`-`to`, both ends included, each leaning back 5
// px against `along` and reaching 6 px towards `away`.
void write_support_hatching(const StrokeStyle& style, SvgWriter& writer, Point from, Point to, Point along,
                            Point away) {
  for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    const Point q = from + t * (to - from);
    svg_line(writer, q, q - 5.0 * along + 6.0 * away, style);
  }
}

void write_structure_group(SvgWriter& writer, PageTexts& texts, const core::Model& model,
                           const DrawingTransform& transform, const Palette& palette, bool labels) {
  writer.content += "<g id=\"structure\">\n";
  for (const auto& [id, member] : model.members) {
    const auto ends = core::member_end_points(model, id);
    // A member whose end points cannot be found is left out, and so is a support on a missing node
    // below; the rest is still drawn.
    if (!ends) continue;
    write_member(writer, texts, member, transform.apply(ends->first.x, ends->first.y),
                 transform.apply(ends->second.x, ends->second.y), palette, labels);
  }
  for (const auto& [node_id, support] : model.supports) {
    const auto node = model.nodes.find(node_id);
    if (node == model.nodes.end()) continue;
    write_support(writer, texts, support, transform.apply(node->second.x, node->second.y), palette);
  }
  for (const auto& [id, node] : model.nodes) {
    const Point p = transform.apply(node.x, node.y);
    svg_circle(writer, p, filled(palette.node), 2.5);
    if (labels) {
      texts.add(writer, p + Point{6.0, -6.0}, palette.label, TextAnchor::Start, core::node_display_label(node), 11.0);
    }
  }
  writer.content += "</g>\n";
}

}  // namespace corvalith::drawing
