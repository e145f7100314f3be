// Geometric properties of section shapes: area, centroidal second moments,
// bounding box, centroid and shear areas. Computed afresh on every call.
#pragma once

#include <optional>
#include <vector>

#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// Bounding box and centroid in the shape's own frame (x from the left edge, y from the bottom).
struct SectionGeometry {
  double width = 0.0;
  double height = 0.0;
  double centroid_x = 0.0;
  double centroid_y = 0.0;
};

struct SectionProperties {
  std::optional<SectionGeometry> geometry;      ///< absent for generic and for a built-up without parts
  std::optional<double> shear_area_vertical;    ///< shear parallel to the height
  std::optional<double> shear_area_horizontal;  ///< shear parallel to the width
  double area = 0.0;
  double inertia_horizontal = 0.0;  ///< about the centroidal axis parallel to the width
  double inertia_vertical = 0.0;    ///< about the centroidal axis parallel to the height
};

/// A rectangle or root-fillet spandrel of an open shape, with its own centroidal inertias.
struct ElementaryPart {
  double area = 0.0;
  double centroid_x = 0.0;
  double centroid_y = 0.0;
  double inertia_horizontal = 0.0;
  double inertia_vertical = 0.0;
};

/// Properties of any shape kind; never fails (bad dimensions give bad numbers).
SectionProperties section_properties(const SectionShape& shape);

/// The pieces of an I, channel, T, angle or asymmetric I; none for every other kind.
std::optional<std::vector<ElementaryPart>> shape_elementary_parts(const SectionShape& shape);

/// Properties of a built-up shape from its parts, each oriented and placed by its own settings.
SectionProperties built_up_properties(const std::vector<SectionPart>& parts);

/// A part's shape properties after its rotation and flips, still in the part's own frame.
SectionProperties section_part_properties(const SectionPart& part);

/// Left, bottom, right and top of an oriented part in the section frame (NaN without geometry).
struct PartBounds {
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  double top = 0.0;
};

/// The oriented part's bounding box in the section frame.
PartBounds section_part_bounds(const SectionPart& part);

/// A point in the section frame.
struct SectionPoint {
  double x = 0.0;
  double y = 0.0;
};

/// The oriented part's centroid in the section frame (NaN without geometry).
SectionPoint section_part_centroid(const SectionPart& part);

/// One part's oriented properties with its centroid in the section frame.
struct PlacedPartProperties {
  SectionProperties properties;
  double centroid_x = 0.0;
  double centroid_y = 0.0;
};

/// One entry per part, in list order.
std::vector<PlacedPartProperties> collect_part_properties(const std::vector<SectionPart>& parts);

/// Hands over a shape a built-up part may have; none for generic and built-up shapes.
std::optional<SectionShape> take_part_shape(SectionShape shape);

/// Cross-section area.
double section_area(const Section& section);
/// Width across the plane of bending; none without geometry.
std::optional<double> section_width(const Section& section);
/// Depth in the plane of bending; none without geometry.
std::optional<double> section_depth(const Section& section);
/// Second moment of area for in-plane bending (NaN for a turned generic section).
double section_inertia(const Section& section);
/// The other second moment of area; none without geometry.
std::optional<double> section_out_of_plane_inertia(const Section& section);
/// Shear area for the in-plane shear force; none where the shape defines none.
std::optional<double> section_shear_area(const Section& section);

}  // namespace corvalith::core
