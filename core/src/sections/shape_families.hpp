// Properties of each family of shape kinds and the pieces of the open ones; section_properties dispatches here.
#pragma once

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "corvalith/core/model.hpp"
#include "sections/section_properties_internal.hpp"

namespace corvalith::core {

/// A rectangle or root-fillet spandrel of an open shape, with its own centroidal inertias.
struct ElementaryPart {
  double area = 0.0;
  double centroid_x = 0.0;
  double centroid_y = 0.0;
  double inertia_horizontal = 0.0;
  double inertia_vertical = 0.0;
};

/// The pieces of an I, channel, T, angle or asymmetric I; none for every other kind.
std::optional<std::vector<ElementaryPart>> shape_elementary_parts(const SectionShape& shape);

}  // namespace corvalith::core

namespace corvalith::core::sections {

SectionProperties rectangular_properties(const RectangularShape& shape);
SectionProperties circular_properties(const CircularShape& shape);
SectionProperties generic_properties(const GenericShape& shape);
SectionProperties hollow_rectangular_properties(const HollowRectangularShape& shape);
SectionProperties hollow_circular_properties(const HollowCircularShape& shape);

/// Sums the pieces of an open shape and adds its kind's width, height and shear areas.
SectionProperties open_shape_properties(const SectionShape& shape, const std::vector<ElementaryPart>& pieces);

/// A straight piece of a closed outline.
struct OutlineLine {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

/// A circular arc of an outline; angles in rad counter-clockwise from +x.
struct OutlineArc {
  double radius = 0.0, theta0 = 0.0, theta1 = 0.0, xc = 0.0, yc = 0.0;
};

using OutlineSegment = std::variant<OutlineLine, OutlineArc>;

/// Area and the two second moments of a doubly symmetric shape from its quarter outline.
struct OutlineIntegrals {
  double area = 0.0;
  double inertia_horizontal = 0.0;
  double inertia_vertical = 0.0;
};

/// Integrates the quarter outline (origin at the centre) and scales to the whole shape.
OutlineIntegrals tapered_i_properties(const std::array<OutlineSegment, 8>& outline);

/// The quarter outline of a tapered I, counter-clockwise, origin at the section's centre.
std::array<OutlineSegment, 8> tapered_i_outline(const TaperedIShape& shape);

SectionProperties tapered_i_shape_properties(const TaperedIShape& shape);

}  // namespace corvalith::core::sections
