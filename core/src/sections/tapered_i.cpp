// The I shape with sloped inner flange faces: its quarter outline integrated
// by Green's theorem with a 10-point Gauss–Legendre rule per segment.

#include <cmath>
#include <limits>
#include <numbers>

#include "sections/shape_families.hpp"

namespace corvalith::core::sections {
namespace {

// Nodes and weights of the 10-point Gauss–Legendre rule mapped to [0, 1].
constexpr std::array<double, 10> kNodes{
    0.013046735741414128, 0.06746831665550773, 0.16029521585048778, 0.2833023029353764, 0.4255628305091844,
    0.5744371694908156,   0.7166976970646236,  0.8397047841495122,  0.9325316833444923, 0.9869532642585859};
// Entry i belongs to kNodes[i], so both tables must keep the same order; the weights add up to 1,
// the length of the interval.
constexpr std::array<double, 10> kWeights{
    0.03333567215434405, 0.0747256745752903,  0.109543181257991, 0.13463335965499815, 0.14776211235737646,
    0.14776211235737646, 0.13463335965499815, 0.109543181257991, 0.0747256745752903,  0.03333567215434405};

struct OutlinePoint {
  // There is no dx because the integrals below all run over dy.
  double x, y, dy;  // position and dy/dt at one parameter value
};

OutlinePoint point_at(const OutlineSegment& segment, double t) {
  if (const auto* line = std::get_if<OutlineLine>(&segment)) {
    return {line->x0 + t * (line->x1 - line->x0), line->y0 + t * (line->y1 - line->y0), line->y1 - line->y0};
  }
  const auto& arc = std::get<OutlineArc>(segment);
  const double sweep = arc.theta1 - arc.theta0;
  const double theta = arc.theta0 + t * sweep;
  const double cos_theta = std::cos(theta);
  // The derivative of yc + radius · sin(theta) with respect to t brings in the factor sweep, which
  // is negative for an arc run clockwise.
  return {arc.xc + arc.radius * cos_theta, arc.yc + arc.radius * std::sin(theta), arc.radius * cos_theta * sweep};
}

}  // namespace

// Green's theorem turns the area integrals into line integrals: area is x dy, the horizontal
// inertia x·y² dy and the vertical one x³/3 dy. The outline must be closed and run
// counter-clockwise, as the opposite sense flips all signs. On straight segments the integrands
// are polynomials of degree three at most, which the rule integrates exactly up to rounding; arcs
// are approximated.
OutlineIntegrals tapered_i_properties(const std::array<OutlineSegment, 8>& outline) {
  double area = -0.0, ih = -0.0, iv = -0.0;
  for (const OutlineSegment& segment : outline) {
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
      const OutlinePoint p = point_at(segment, kNodes[i]);
      area += kWeights[i] * p.x * p.dy;
      ih += kWeights[i] * (p.x * (p.y * p.y)) * p.dy;
      iv += kWeights[i] * (p.x * p.x * p.x / 3.0) * p.dy;
    }
  }
  // The four quarters are mirror images about axes through the centroid, so scaling suffices and
  // no parallel-axis term is needed.
  return {area * 4.0, ih * 4.0, iv * 4.0};
}

std::array<OutlineSegment, 8> tapered_i_outline(const TaperedIShape& s) {
  const double h = s.height, b = s.flange_width, tw = s.web_thickness, tf = s.flange_thickness;
  const double rr = s.root_radius, rt = s.toe_radius, slope = s.flange_slope;
  // Length along the sloped face per unit of x; a perpendicular distance r from the face is
  // therefore r·k measured vertically.
  const double k = std::sqrt(slope * slope + 1.0);
  // The inner flange face is y = c + slope·x, with the flange thickness measured at b/4.
  const double c = b * slope * (-0.25) + (0.5 * h - tf);
  const double root_x = tw * 0.5 + rr;
  // The root arc's centre is rr to the right of the web face and rr below the flange face,
  // measured at right angles to it. The tangent point follows by going rr from the centre along
  // the face's normal, up and to the left for a positive slope.
  const double root_y = root_x * slope + c - rr * k;
  const double root_tx = root_x - rr * slope / k;
  const double root_ty = root_y + rr / k;
  const double toe_x = b * 0.5 - rt;
  // The toe arc's centre lies on the material side, above the face, and rt inside the flange tip,
  // so its tangent point is found downwards.
  const double toe_y = slope * toe_x + c + k * rt;
  const double toe_tx = toe_x + rt * slope / k;
  const double toe_ty = toe_y - rt / k;
  // Each segment starts where the one before it ends, and the last returns to the centre. The root
  // arc runs clockwise from pi, because the fillet curves into the material, while the toe arc
  // runs counter-clockwise up to 0. With a slope of 0 the arcs meet the face at pi/2 and -pi/2. A
  // zero radius leaves an arc with dy = 0, which adds nothing.
  return {
      OutlineLine{0.0, 0.0, tw / 2.0, 0.0},
      OutlineLine{tw / 2.0, 0.0, tw / 2.0, root_y},
      OutlineArc{rr, std::numbers::pi, std::atan2(root_ty - root_y, root_tx - root_x), root_x, root_y},
      OutlineLine{root_tx, root_ty, toe_tx, toe_ty},
      OutlineArc{rt, std::atan2(toe_ty - toe_y, toe_tx - toe_x), 0.0, toe_x, toe_y},
      OutlineLine{b / 2.0, toe_y, b / 2.0, h / 2.0},
      OutlineLine{b / 2.0, h / 2.0, 0.0, h / 2.0},
      OutlineLine{0.0, h / 2.0, 0.0, 0.0},
  };
}

SectionProperties tapered_i_shape_properties(const TaperedIShape& s) {
  const OutlineIntegrals integrals = tapered_i_properties(tapered_i_outline(s));
  const double h = s.height, b = s.flange_width, tw = s.web_thickness, tf = s.flange_thickness;
  const double area = integrals.area;
  const double web = (h - 2.0 * tf) * tw;
  const double candidate = area - 2.0 * b * tf + (2.0 * s.root_radius + tw) * tf;
  SectionProperties p;
  p.area = area;
  p.inertia_horizontal = integrals.inertia_horizontal;
  p.inertia_vertical = integrals.inertia_vertical;
  p.geometry = SectionGeometry{b, h, b / 2.0, h / 2.0};
  // NaN is tested first because candidate < web is false for it, which would let candidate through
  // when only web is NaN.
  p.shear_area_vertical = (std::isnan(candidate) || std::isnan(web)) ? std::numeric_limits<double>::quiet_NaN()
                          : candidate < web                          ? web
                                                                     : candidate;
  p.shear_area_horizontal = area - web;
  return p;
}

}  // namespace corvalith::core::sections
