// The two roads to a section's stiffness: one material, or the E-weighted parts of a built-up section.
#pragma once

#include <vector>

#include "corvalith/core/cross_section_stiffness.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// One part of a built-up section, read across the section's axis of bending.
struct CompositePart {
  Material material;  ///< a copy of the part's own material or of the section's default
  double area = 0.0;
  double y = 0.0;           ///< centroid across the axis of bending, section frame
  double inertia = 0.0;     ///< own in-plane second moment about the part's centroid
  double shear_area = 0.0;  ///< in-plane shear area, NaN when the part has none
};

/// The stiffness of a section of one material, in the section's orientation.
CrossSectionStiffness homogeneous_section_stiffness(const Section& section, const Material& material);

/// The parts of a built-up section in order, or the first part material the model lacks.
Expected<std::vector<CompositePart>, Id> composite_parts(const Section& section, const Material& default_material,
                                                         const Model& model);

/// E-weighted sums of composite parts; `depth` is the section's depth (NaN without geometry).
CrossSectionStiffness composite_section_sums(const std::vector<CompositePart>& parts, double depth);

}  // namespace corvalith::core
