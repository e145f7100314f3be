// Closed formulas for the shapes that need no split into pieces.

#include <limits>
#include <numbers>

#include "sections/shape_families.hpp"

namespace corvalith::core::sections {
namespace {

// Computes area, inertias, bounding box and shear areas directly from the dimensions of solid and
// hollow rectangles and circles, and passes on what a generic shape states. The functions are
// independent of each other and check no dimensions, so a NaN input simply travels through the
// arithmetic.
double cube(double v) {
  return v * v * v;
}

}  // namespace

SectionProperties rectangular_properties(const RectangularShape& shape) {
  const double b = shape.width;
  const double h = shape.height;
  SectionProperties p;
  p.area = h * b;
  p.inertia_horizontal = cube(h) * b / 12.0;
  p.inertia_vertical = cube(b) * h / 12.0;
  p.geometry = SectionGeometry{b, h, b / 2.0, h / 2.0};
  // 5/6 as a stored constant so that the product rounds the same everywhere.
  p.shear_area_vertical = p.area * 0.8333333333333334;
  p.shear_area_horizontal = p.area * 0.8333333333333334;
  return p;
}

SectionProperties circular_properties(const CircularShape& shape) {
  const double d = shape.diameter;
  constexpr double pi = std::numbers::pi;
  SectionProperties p;
  p.area = ((d * pi) * d) * 0.25;
  // 0.015625 is 1/64, exact in binary, for pi · d⁴ / 64: d = 2 gives 16 · pi / 64, about 0.785.
  const double inertia = (((d * d) * (d * d)) * pi) * 0.015625;
  p.inertia_horizontal = inertia;
  p.inertia_vertical = inertia;
  p.geometry = SectionGeometry{d, d, d / 2.0, d / 2.0};
  p.shear_area_vertical = 0.9 * p.area;
  p.shear_area_horizontal = 0.9 * p.area;
  return p;
}

SectionProperties generic_properties(const GenericShape& shape) {
  SectionProperties p;
  p.area = shape.area;
  p.inertia_horizontal = shape.inertia;
  // A generic shape states one inertia only, so the other axis is NaN; geometry and both shear
  // areas stay absent, which the section getters pass on as nullopt.
  p.inertia_vertical = std::numeric_limits<double>::quiet_NaN();
  return p;
}

SectionProperties hollow_rectangular_properties(const HollowRectangularShape& shape) {
  const double b = shape.width;
  const double h = shape.height;
  const double t = shape.thickness;
  const double bi = b - 2.0 * t;
  const double hi = h - 2.0 * t;
  SectionProperties p;
  p.area = h * b - hi * bi;
  // The hole can be subtracted without a parallel-axis term because outer and inner rectangle
  // share one centre.
  p.inertia_horizontal = (cube(h) * b - cube(hi) * bi) / 12.0;
  p.inertia_vertical = (cube(b) * h - cube(bi) * hi) / 12.0;
  p.geometry = SectionGeometry{b, h, b / 2.0, h / 2.0};
  // The area is split in the ratio of height to width, so both shear areas add up to the whole:
  // 200 high and 100 wide gives two thirds vertically and one third horizontally.
  p.shear_area_vertical = p.area * h / (h + b);
  p.shear_area_horizontal = p.area * b / (h + b);
  return p;
}

SectionProperties hollow_circular_properties(const HollowCircularShape& shape) {
  const double outer = shape.diameter;
  const double inner = outer - 2.0 * shape.thickness;
  constexpr double pi = std::numbers::pi;
  SectionProperties p;
  p.area = (outer * outer - inner * inner) * pi * 0.25;
  const double inertia = ((outer * outer) * (outer * outer) - (inner * inner) * (inner * inner)) * pi * 0.015625;
  p.inertia_horizontal = inertia;
  p.inertia_vertical = inertia;
  p.geometry = SectionGeometry{outer, outer, outer / 2.0, outer / 2.0};
  // Twice the area over pi, about 0.637 of it, in both directions.
  p.shear_area_vertical = (p.area + p.area) / pi;
  p.shear_area_horizontal = (p.area + p.area) / pi;
  return p;
}

}  // namespace corvalith::core::sections
