// The magnitudes a result is drawn by, its deformed shape and its reactions.
#include <array>
#include <cmath>
#include <limits>

#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "layers.hpp"
#include "svg_symbols.hpp"
#include "unit_text.hpp"

namespace corvalith::drawing {
namespace {

// Reduces an analysis result to the sizes it is drawn by, and writes its deformed shape and its
// reactions as SVG groups. The maxima pass over NaN and infinite values, so one bad member does
// not spoil the scale of the others. result_reference_magnitudes yields the force and moment sizes
// against which write_reactions_group tells a real reaction from rounding residue. Both writers
// append to the SvgWriter's content, so the order of the calls is the order of painting.
constexpr std::size_t kStationParts = 24;

// The largest finite |value| among the extremes of a diagram, folded into `largest`.
void fold_extremes(const fem::PiecewisePolynomial& p, double& largest) {
  for (const double v : {fem::polynomial_minimum(p).value, fem::polynomial_maximum(p).value}) {
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  }
}

void fold_finite(std::optional<double> v, double& largest) {
  if (v && std::isfinite(*v)) largest = std::max(largest, std::fabs(*v));
}

}  // namespace

// The result refers into `d` and must not outlive it.
const fem::PiecewisePolynomial& diagram_of(const analysis::MemberDiagrams& d, InternalForce force) {
  switch (force) {
    case InternalForce::N:
      return d.n;
    case InternalForce::V:
      return d.v;
    case InternalForce::M:
      return d.m;
  }
  // Reached when `force` holds none of the three enumerators; the moment diagram is the fallback.
  return d.m;
}

// An infinite extreme is not filtered here, unlike in fold_extremes; largest_diagram_ordinate
// skips it itself.
double member_diagram_magnitude(const fem::PiecewisePolynomial& p) {
  return max_ignoring_nan(std::fabs(fem::polynomial_minimum(p).value), std::fabs(fem::polynomial_maximum(p).value));
}

// Gathers the largest force f, the largest moment g and the model's extent lx, then converts
// between forces and moments through lx so that both references describe the same load level.
ReferenceMagnitudes result_reference_magnitudes(const analysis::CaseResult& result) {
  // The bounds start inverted, so the first finite end point replaces all four.
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  bool any = false;
  for (const auto& [id, member] : result.member_results) {
    const std::array<core::Point2, 2> ends{
        member.start, {member.start.x + member.length * member.cos, member.start.y + member.length * member.sin}};
    for (const core::Point2& p : ends) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      any = true;
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  }
  // Without a finite end point the bounds are still infinite, hence the explicit zero.
  const double lx = any ? std::max(max_x - min_x, max_y - min_y) : 0.0;
  double f = 0.0;
  double g = 0.0;
  for (const auto& [node, reaction] : result.reactions) {
    fold_finite(reaction.rx, f);
    fold_finite(reaction.ry, f);
    fold_finite(reaction.mz, g);
  }
  for (const auto& [id, diagrams] : result.member_diagrams) {
    fold_extremes(diagrams.n, f);
    fold_extremes(diagrams.v, f);
    fold_extremes(diagrams.m, g);
  }
  ReferenceMagnitudes references;
  // With f = 10, g = 200 and lx = 5 the force reference is max(10, 200 / 5) = 40 and the moment
  // reference is max(200, 10 * 5) = 200. A zero extent leaves f as it is and avoids the division.
  references.force = lx > 0.0 ? std::max(f, g / lx) : f;
  references.moment = std::max(g, f * lx);
  return references;
}

double largest_diagram_ordinate(const analysis::CaseResult& result, InternalForce force) {
  double largest = 0.0;
  for (const auto& [id, diagrams] : result.member_diagrams) {
    const double magnitude = member_diagram_magnitude(diagram_of(diagrams, force));
    if (std::isnan(magnitude) || magnitude == std::numeric_limits<double>::infinity()) continue;
    largest = std::max(largest, magnitude);
  }
  return largest;
}

// Returns `start` when no station exceeds it, so a maximum can be carried from one map of members
// to the next.
double largest_station_displacement(const analysis::ResultMap<analysis::MemberResult>& members, double start) {
  double largest = start;
  for (const auto& [id, member] : members) {
    for (const analysis::MemberStation& station : analysis::member_stations(member, kStationParts)) {
      const double d = std::hypot(station.dx, station.dy);
      if (std::isfinite(d) && d > largest) largest = d;
    }
  }
  return largest;
}

void write_result_layer_group(SvgWriter& writer, std::string_view group_id,
                              const analysis::ResultMap<analysis::MemberResult>& members,
                              const DrawingTransform& transform, const Palette& palette, double scale) {
  writer.content += "<g id=\"";
  writer.content += group_id;
  writer.content += "\">\n";
  StrokeStyle style = outline(palette.deformed, 1.8);
  style.dashed = true;
  std::array<Point, kStationParts + 1> points;
  for (const auto& [id, member] : members) {
    const std::vector<analysis::MemberStation> stations = analysis::member_stations(member, kStationParts);
    // Reads 25 stations, one more than the 24 parts, so member_stations must return at least that
    // many.
    for (std::size_t i = 0; i < points.size(); ++i) {
      const analysis::MemberStation& s = stations[i];
      // The displacement is magnified in model units, before the transform maps the point to the
      // page.
      points[i] = transform.apply(s.position.x + scale * s.dx, s.position.y + scale * s.dy);
    }
    svg_points(writer, "polyline", points, style);
  }
  writer.content += "</g>\n";
}

void write_reactions_group(SvgWriter& writer, PageTexts& texts, const analysis::CaseResult& result,
                           const core::Model& model, const DrawingTransform& transform, const core::UnitSettings& units,
                           const Palette& palette, const ReferenceMagnitudes& references) {
  const std::string_view colour = palette.reaction;
  const double force_threshold = 1e-9 * references.force;
  // The comparison is strict, so a zero reaction stays undrawn even when the reference, and with
  // it the threshold, is zero.
  const auto drawn = [](std::optional<double> v, double threshold) {
    return v && std::isfinite(*v) && std::fabs(*v) > threshold;
  };
  writer.content += "<g id=\"reactions\">\n";
  for (const auto& [node_id, reaction] : result.reactions) {
    const auto node = model.nodes.find(node_id);
    if (node == model.nodes.end()) continue;
    const Point p = transform.apply(node->second.x, node->second.y);
    // The value beyond the arrow's tail.
    const auto arrow = [&](double r, Point d) {
      // `d` is the unit direction of the force on the page. For a node at (100, 100) and a force
      // to the right, the tail is at x = 40, the tip at 82 and the label starts from 36. The
      // length is fixed and the arrow shows the sign, so the text gives the absolute value.
      svg_labelled_arrow(writer, texts, p - 60.0 * d, p - 18.0 * d, d, p - 64.0 * d, colour,
                         drawing_force_text(units.force, 2, std::fabs(r)));
    };
    if (drawn(reaction.rx, force_threshold)) arrow(*reaction.rx, {*reaction.rx > 0.0 ? 1.0 : -1.0, 0.0});
    // Page y grows downwards, so an upward reaction points along -1.
    if (drawn(reaction.ry, force_threshold)) arrow(*reaction.ry, {0.0, *reaction.ry > 0.0 ? -1.0 : 1.0});
    if (drawn(reaction.mz, 1e-9 * references.moment)) {
      svg_moment_arc(writer, texts, p, *reaction.mz > 0.0, colour,
                     drawing_moment_text(units.moment, 2, std::fabs(*reaction.mz)));
    }
  }
  writer.content += "</g>\n";
}

}  // namespace corvalith::drawing
