// Built-up shapes: parts turned, mirrored and placed by their own settings,
// then summed with the parallel-axis rule. Parts do not interact.

#include "sections/built_up.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "corvalith/core/section_properties.hpp"

namespace corvalith::core {
namespace {

// Orients each part's own properties, moves its centroid into the section frame and sums the parts
// about their common centroid. section_part_properties turns first and flips second; bounds_of and
// centroid_of then place the result by offsets that locate the centre of the part's bounding box.
// built_up_properties walks the parts twice, because inertias can only be moved once the common
// centroid is known, and it relies on the placed list matching the part list index by index.
// Absent geometry or shear areas become NaN and spread into the sums that use them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

SectionProperties section_part_properties(const SectionPart& part) {
  SectionProperties p = section_properties(part.shape);
  if (part.rotated_90) {
    // A quarter turn counter-clockwise: the old left edge becomes the bottom.
    std::swap(p.shear_area_vertical, p.shear_area_horizontal);
    std::swap(p.inertia_horizontal, p.inertia_vertical);
    if (p.geometry) {
      const SectionGeometry g = *p.geometry;
      // The turn sends a point (x, y) to (height - y, x): a part 100 wide and 200 high with its
      // centroid at (30, 80) becomes 200 by 100 with its centroid at (120, 30).
      p.geometry = SectionGeometry{g.height, g.width, g.height - g.centroid_y, g.centroid_x};
    }
  }
  // Flips come after the turn, so they mirror within the already swapped width and height; area
  // and inertias do not change under mirroring.
  if (p.geometry && part.flipped_y) p.geometry->centroid_y = p.geometry->height - p.geometry->centroid_y;
  if (p.geometry && part.flipped_x) p.geometry->centroid_x = p.geometry->width - p.geometry->centroid_x;
  return p;
}

namespace {

PartBounds bounds_of(const SectionPart& part, const SectionProperties& p) {
  if (!p.geometry) return {kNaN, kNaN, kNaN, kNaN};
  const double w = p.geometry->width, h = p.geometry->height;
  return {part.offset_x - w / 2.0, part.offset_y - h / 2.0, part.offset_x + w / 2.0, part.offset_y + h / 2.0};
}

SectionPoint centroid_of(const SectionPart& part, const SectionProperties& p) {
  if (!p.geometry) return {kNaN, kNaN};
  const SectionGeometry& g = *p.geometry;
  // Half the box is taken off the offset to reach the part's lower left corner: offset_x 50, width
  // 100 and centroid_x 30 give 30.
  return {part.offset_x + (-0.5) * g.width + g.centroid_x, part.offset_y + (-0.5) * g.height + g.centroid_y};
}

}  // namespace

PartBounds section_part_bounds(const SectionPart& part) {
  return bounds_of(part, section_part_properties(part));
}

SectionPoint section_part_centroid(const SectionPart& part) {
  return centroid_of(part, section_part_properties(part));
}

std::vector<PlacedPartProperties> collect_part_properties(const std::vector<SectionPart>& parts) {
  std::vector<PlacedPartProperties> placed;
  placed.reserve(parts.size());
  for (const SectionPart& part : parts) {
    SectionProperties p = section_part_properties(part);
    const SectionPoint c = centroid_of(part, p);
    // The centroid has to be read before this line, because p is moved from here.
    placed.push_back({std::move(p), c.x, c.y});
  }
  return placed;
}

SectionProperties built_up_properties(const std::vector<SectionPart>& parts) {
  const std::vector<PlacedPartProperties> placed = collect_part_properties(parts);
  // Sums start at -0.0 because adding it leaves every value unchanged, including the sign of a
  // negative zero.
  double area = -0.0, first_x = -0.0, first_y = -0.0;
  for (const PlacedPartProperties& part : placed) {
    area += part.properties.area;
    first_x += part.properties.area * part.centroid_x;
    first_y += part.properties.area * part.centroid_y;
  }
  const double cx = first_x / area;
  const double cy = first_y / area;
  double ih = -0.0, iv = -0.0, shear_v = -0.0, shear_h = -0.0;
  for (const PlacedPartProperties& part : placed) {
    const double dy = part.centroid_y - cy;
    const double dx = part.centroid_x - cx;
    // Parallel-axis rule: two parts of area 10 with centroids at y = 0 and y = 20 have cy = 10, so
    // each adds 10 · 100 = 1000 to its own inertia.
    ih += (dy * dy) * part.properties.area + part.properties.inertia_horizontal;
    iv += (dx * dx) * part.properties.area + part.properties.inertia_vertical;
    shear_v += part.properties.shear_area_vertical.value_or(kNaN);
    shear_h += part.properties.shear_area_horizontal.value_or(kNaN);
  }

  SectionProperties p;
  p.area = parts.empty() ? kNaN : area;
  p.inertia_horizontal = ih;
  p.inertia_vertical = iv;
  p.shear_area_vertical = shear_v;
  p.shear_area_horizontal = shear_h;
  // Leaves geometry absent and must stay ahead of the front() calls, which need at least one part.
  if (parts.empty()) return p;

  // fmin/fmax skip a NaN bound and replace a NaN running value.
  PartBounds box = bounds_of(parts.front(), placed.front().properties);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const PartBounds b = bounds_of(parts[i], placed[i].properties);
    box.left = std::fmin(box.left, b.left);
    box.bottom = std::fmin(box.bottom, b.bottom);
    box.right = std::fmax(box.right, b.right);
    box.top = std::fmax(box.top, b.top);
  }
  p.geometry = SectionGeometry{box.right - box.left, box.top - box.bottom, cx - box.left, cy - box.bottom};
  return p;
}

std::optional<SectionShape> take_part_shape(SectionShape shape) {
  if (std::holds_alternative<GenericShape>(shape) || std::holds_alternative<BuiltUpShape>(shape)) {
    return std::nullopt;
  }
  return shape;
}

}  // namespace corvalith::core
