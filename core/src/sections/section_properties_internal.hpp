// Geometric properties of any section shape, from which core's section getters and checks read.
#pragma once

#include <optional>

#include "corvalith/core/model.hpp"
#include "corvalith/core/section_properties.hpp"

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

/// Properties of any shape kind; never fails (bad dimensions give bad numbers).
SectionProperties section_properties(const SectionShape& shape);

}  // namespace corvalith::core
