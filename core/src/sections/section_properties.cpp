// Dispatch over the shape kinds and the orientation-aware getters of a section.

#include "corvalith/core/section_properties.hpp"

#include <type_traits>

#include "sections/built_up.hpp"
#include "sections/section_properties_internal.hpp"
#include "sections/shape_families.hpp"

namespace corvalith::core {

// Chooses the property function for a shape's kind at compile time and answers the section getters
// from its result. Kinds without a branch of their own are split into pieces and summed. Built-up
// shapes come back here once per part, through section_part_properties. The getters apply the
// section's quarter turn only by choosing between the two stored axes; the properties themselves
// stay in the shape's own frame. Nothing is cached, so each getter call computes the whole set
// again.
SectionProperties section_properties(const SectionShape& shape) {
  return std::visit(
      [&shape](const auto& s) -> SectionProperties {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, RectangularShape>)
          return sections::rectangular_properties(s);
        else if constexpr (std::is_same_v<S, CircularShape>)
          return sections::circular_properties(s);
        else if constexpr (std::is_same_v<S, GenericShape>)
          return sections::generic_properties(s);
        else if constexpr (std::is_same_v<S, HollowRectangularShape>)
          return sections::hollow_rectangular_properties(s);
        else if constexpr (std::is_same_v<S, HollowCircularShape>)
          return sections::hollow_circular_properties(s);
        else if constexpr (std::is_same_v<S, TaperedIShape>)
          return sections::tapered_i_shape_properties(s);
        else if constexpr (std::is_same_v<S, BuiltUpShape>)
          return built_up_properties(s.parts);
        else
          return sections::open_shape_properties(shape, *shape_elementary_parts(shape));
      },
      shape);
}

double section_area(const Section& section) {
  return section_properties(section.shape).area;
}

std::optional<double> section_width(const Section& section) {
  const SectionProperties p = section_properties(section.shape);
  if (!p.geometry) return std::nullopt;
  // A quarter turn makes the shape's height the width seen in the section: a shape 100 wide and
  // 200 high reports 200 when turned.
  return section.rotated_90 ? p.geometry->height : p.geometry->width;
}

std::optional<double> section_depth(const Section& section) {
  const SectionProperties p = section_properties(section.shape);
  if (!p.geometry) return std::nullopt;
  return section.rotated_90 ? p.geometry->width : p.geometry->height;
}

double section_inertia(const Section& section) {
  const SectionProperties p = section_properties(section.shape);
  // For a turned generic shape this is NaN, as its second inertia is not known.
  return section.rotated_90 ? p.inertia_vertical : p.inertia_horizontal;
}

std::optional<double> section_out_of_plane_inertia(const Section& section) {
  const SectionProperties p = section_properties(section.shape);
  // Absent geometry stands for an unknown second axis here, so a generic shape yields nullopt
  // instead of its NaN inertia, turned or not.
  if (!p.geometry) return std::nullopt;
  return section.rotated_90 ? p.inertia_horizontal : p.inertia_vertical;
}

std::optional<double> section_shear_area(const Section& section) {
  const SectionProperties p = section_properties(section.shape);
  // Empty when the shape has no shear area, as for a generic one; a built-up shape holding a part
  // without one gives NaN instead.
  return section.rotated_90 ? p.shear_area_horizontal : p.shear_area_vertical;
}

}  // namespace corvalith::core
