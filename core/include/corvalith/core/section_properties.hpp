// Geometric properties of a section in its orientation: area, second moments,
// width, depth and shear areas. Computed afresh on every call.
#pragma once

#include <optional>

#include "corvalith/core/model.hpp"

namespace corvalith::core {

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
