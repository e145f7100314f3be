// Built-up shapes: each part turned, mirrored and placed in the section frame, then summed.
#pragma once

#include <vector>

#include "corvalith/core/model.hpp"
#include "sections/section_properties_internal.hpp"

namespace corvalith::core {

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

}  // namespace corvalith::core
