// Rolled and welded open shapes: split into rectangles and root-fillet
// spandrels, then summed with the parallel-axis rule.

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "sections/shape_families.hpp"

namespace corvalith::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double cube(double v) {
  return v * v * v;
}

ElementaryPart rectangle(double width, double height, double x, double y) {
  return ElementaryPart{width * height, x, y, width * cube(height) / 12.0, height * cube(width) / 12.0};
}

// The region between an r × r square and the quarter circle that fills a
// re-entrant corner. `offset` is the distance of its centroid from both faces.
double spandrel_offset(double r) {
  // The constants are 10 - 3·pi and 12 - 3·pi, which puts the centroid about 0.2234·r from each
  // face: r = 10 gives 2.234.
  return r * 0.5752220392306207 / 2.5752220392306207;
}

// A zero radius keeps the piece in its list position with nothing in it, so
// every kind always has the same number of pieces.
ElementaryPart spandrel(double r, double x, double y) {
  if (r == 0.0) return ElementaryPart{0.0, x, y, 0.0, 0.0};
  constexpr double pi = std::numbers::pi;
  const double w = spandrel_offset(r);
  // The factor is 1 - pi/4, the square less its quarter circle: r = 10 leaves 21.46 of 100.
  const double area = 0.21460183660255172 * r * r;
  // Distance of the quarter circle's centroid from its straight edges, 4r / (3·pi).
  const double a = 4.0 * r / 9.42477796076938;
  const double quarter = ((r * pi) * r) * 0.25;
  const double r4 = (r * r) * (r * r);
  // Works about a face first: the square gives r⁴/3, and from it goes the quarter circle, taken to
  // its own centroid and then moved to r - a from the face. The last term shifts the remainder
  // from the face to the spandrel's own centroid.
  const double own =
      r4 / 3.0 - ((pi * r4 * 0.0625 - (a * a) * quarter) + quarter * ((r - a) * (r - a))) - area * (w * w);
  return ElementaryPart{area, x, y, own, own};
}

std::vector<ElementaryPart> i_profile_parts(const IProfileShape& s) {
  const double h = s.height, b = s.flange_width, tw = s.web_thickness, tf = s.flange_thickness;
  const double r = s.root_radius;
  const double hw = h - 2.0 * tf;
  const double w = spandrel_offset(r);
  // Each fillet centroid lies w beyond the web face and w beyond the inner flange face: b = 100,
  // tw = 10 and r = 10 put the left one at 50 - 5 - 2.234 = 42.77 and the right one at 57.23.
  const double left = b / 2.0 - tw / 2.0 - w;
  const double right = b / 2.0 + tw / 2.0 + w;
  const double low = tf + w;
  const double high = (h - tf) - w;
  return {rectangle(b, tf, b / 2.0, tf / 2.0),
          rectangle(b, tf, b / 2.0, h - tf / 2.0),
          rectangle(tw, hw, b / 2.0, h / 2.0),
          spandrel(r, left, low),
          spandrel(r, left, high),
          spandrel(r, right, low),
          spandrel(r, right, high)};
}

std::vector<ElementaryPart> channel_parts(const ChannelShape& s) {
  const double h = s.height, b = s.flange_width, tw = s.web_thickness, tf = s.flange_thickness;
  const double r = s.root_radius;
  const double hw = h - 2.0 * tf;
  const double w = spandrel_offset(r);
  // The web stands flush with the left edge, so only its right side has corners to fill and there
  // are two spandrels instead of four.
  return {rectangle(b, tf, b / 2.0, tf / 2.0), rectangle(b, tf, b / 2.0, h - tf / 2.0),
          rectangle(tw, hw, tw / 2.0, h / 2.0), spandrel(r, tw + w, tf + w), spandrel(r, tw + w, (h - tf) - w)};
}

std::vector<ElementaryPart> t_section_parts(const TSectionShape& s) {
  const double h = s.height, b = s.flange_width, tw = s.web_thickness, tf = s.flange_thickness;
  // The flange is at the top and the web ends at its underside, so y = 0 is the foot of the web.
  return {rectangle(b, tf, b / 2.0, h - tf / 2.0), rectangle(tw, h - tf, b / 2.0, (h - tf) / 2.0)};
}

std::vector<ElementaryPart> angle_parts(const AngleShape& s) {
  const double h = s.height, b = s.width, t = s.thickness, r = s.root_radius;
  const double w = spandrel_offset(r);
  // The upright leg takes the full height and the other leg starts at x = t, so the corner counts
  // once: b = 80 and t = 8 leave a rectangle 72 wide centred at x = 44.
  return {rectangle(t, h, t / 2.0, h / 2.0), rectangle(b - t, t, (b - t) * 0.5 + t, t / 2.0),
          spandrel(r, t + w, t + w)};
}

// The wider flange sets the bounding box; fmax ignores a width that is not a number.
double asymmetric_i_width(const AsymmetricIShape& s) {
  return std::fmax(s.top_flange_width, s.bottom_flange_width);
}

std::vector<ElementaryPart> asymmetric_i_parts(const AsymmetricIShape& s) {
  const double h = s.height, tt = s.top_flange_thickness, tb = s.bottom_flange_thickness;
  const double hw = (h - tt) - tb;
  const double mid = asymmetric_i_width(s) / 2.0;
  // Both flanges and the web are centred on the middle of the wider flange, which keeps the
  // section symmetric about its vertical axis.
  return {rectangle(s.bottom_flange_width, tb, mid, tb / 2.0), rectangle(s.top_flange_width, tt, mid, h - tt / 2.0),
          rectangle(s.web_thickness, hw, mid, hw * 0.5 + tb)};
}

// The larger of two candidate shear areas; not a number when either is.
double larger_or_nan(double a, double b) {
  // Tested explicitly because the comparison below is false for NaN and would return a when only b
  // is not a number.
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  return a < b ? b : a;
}

}  // namespace

// section_properties dereferences this result for every kind it does not name itself, so a kind
// added to SectionShape needs a branch either there or here.
std::optional<std::vector<ElementaryPart>> shape_elementary_parts(const SectionShape& shape) {
  return std::visit(
      [](const auto& s) -> std::optional<std::vector<ElementaryPart>> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, IProfileShape>)
          return i_profile_parts(s);
        else if constexpr (std::is_same_v<S, ChannelShape>)
          return channel_parts(s);
        else if constexpr (std::is_same_v<S, TSectionShape>)
          return t_section_parts(s);
        else if constexpr (std::is_same_v<S, AngleShape>)
          return angle_parts(s);
        else if constexpr (std::is_same_v<S, AsymmetricIShape>)
          return asymmetric_i_parts(s);
        else
          return std::nullopt;
      },
      shape);
}

namespace sections {

SectionProperties open_shape_properties(const SectionShape& shape, const std::vector<ElementaryPart>& pieces) {
  double area = -0.0, first_x = -0.0, first_y = -0.0;
  for (const ElementaryPart& piece : pieces) {
    area += piece.area;
    first_x += piece.area * piece.centroid_x;
    first_y += piece.area * piece.centroid_y;
  }
  const double cx = first_x / area;
  const double cy = first_y / area;
  double ih = -0.0, iv = -0.0;
  for (const ElementaryPart& piece : pieces) {
    const double dy = piece.centroid_y - cy;
    const double dx = piece.centroid_x - cx;
    ih += (dy * dy) * piece.area + piece.inertia_horizontal;
    iv += (dx * dx) * piece.area + piece.inertia_vertical;
  }

  SectionProperties p;
  p.area = area;
  p.inertia_horizontal = ih;
  p.inertia_vertical = iv;
  // The values stay NaN unless one of the branches below recognises the kind.
  double width = kNaN, height = kNaN, shear_v = kNaN, shear_h = kNaN;
  if (const auto* s = std::get_if<IProfileShape>(&shape)) {
    const double hw = s->height - 2.0 * s->flange_thickness;
    width = s->flange_width;
    height = s->height;
    // Area less the flanges, plus the flange strip next to web and fillets, but at least the clear
    // web. Height 200, width 100, web 6, flange 10 and radius 12 give an area of 3203.6, so 3203.6
    // - 2000 + 300 = 1503.6 wins over 180 · 6 = 1080.
    shear_v = larger_or_nan(area - 2.0 * s->flange_width * s->flange_thickness +
                                (2.0 * s->root_radius + s->web_thickness) * s->flange_thickness,
                            hw * s->web_thickness);
    shear_h = area - hw * s->web_thickness;
  } else if (const auto* s = std::get_if<ChannelShape>(&shape)) {
    const double hw = s->height - 2.0 * s->flange_thickness;
    const double r = s->root_radius;
    width = s->flange_width;
    height = s->height;
    // This is area - 2·b·tf + (tw + r)·tf multiplied out, so the flange areas cancel; the first
    // factor is 2·(1 - pi/4) for the two spandrels. The formula no longer contains the area, hence
    // the test that hands on an infinite or NaN area as it is.
    shear_v = std::isfinite(area) ? 0.42920367320510344 * r * r +
                                        (s->flange_thickness * r + (s->height - s->flange_thickness) * s->web_thickness)
                                  : area;
    shear_h = area - hw * s->web_thickness;
  } else if (const auto* s = std::get_if<AsymmetricIShape>(&shape)) {
    const double hw = (s->height - s->top_flange_thickness) - s->bottom_flange_thickness;
    width = asymmetric_i_width(*s);
    height = s->height;
    shear_v = hw * s->web_thickness;
    shear_h = area - hw * s->web_thickness;
  } else if (const auto* s = std::get_if<TSectionShape>(&shape)) {
    width = s->flange_width;
    height = s->height;
    // The web counts up to mid-flange: height 200 and flange 10 give 195 times the web thickness.
    shear_v = (s->height - 0.5 * s->flange_thickness) * s->web_thickness;
    shear_h = s->flange_thickness * s->flange_width;
  } else if (const auto* s = std::get_if<AngleShape>(&shape)) {
    width = s->width;
    height = s->height;
    // Each leg counts at its full length, so the shared corner enters both shear areas.
    shear_v = s->height * s->thickness;
    shear_h = s->thickness * s->width;
  }
  // The centroid comes from the pieces and not from half the box, since channels, T shapes and
  // angles are not symmetric about both axes.
  p.geometry = SectionGeometry{width, height, cx, cy};
  p.shear_area_vertical = shear_v;
  p.shear_area_horizontal = shear_h;
  return p;
}

}  // namespace sections
}  // namespace corvalith::core
