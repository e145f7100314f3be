// A section with its material: axial, bending and shear stiffness, mass per
// length and thermal data. Built-up sections are treated as composites whose
// parts may name their own materials.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// Thermal data of a section of one material.
struct SingleMaterialThermal {
  double thermal_expansion = 0.0;  ///< α, 1/K
  std::optional<double> depth;     ///< in the plane of bending, m; absent without geometry
};

/// Thermal data of a built-up section, E-weighted about its elastic centre.
struct CompositeThermal {
  bool part_without_expansion = false;     ///< some part's α is exactly 0
  double mean_expansion = 0.0;             ///< axial strain per uniform K
  double axial_strain_per_gradient = 0.0;  ///< axial strain per K across the depth
  double curvature_per_uniform = 0.0;      ///< 1/(K·m)
  double curvature_per_gradient = 0.0;     ///< 1/(K·m)
};

using SectionThermal = std::variant<SingleMaterialThermal, CompositeThermal>;

struct CrossSectionStiffness {
  std::optional<double> shear_stiffness;  ///< G·A_s in N; absent without an in-plane shear area
  SectionThermal thermal;
  double axial_stiffness = 0.0;    ///< E·A in N
  double bending_stiffness = 0.0;  ///< E·I in N·m², in the plane of bending
  double mass_per_length = 0.0;    ///< ρ·A in kg/m
};

/// One part of a built-up section, read across the section's axis of bending.
struct CompositePart {
  Material material;  ///< a copy of the part's own material or of the section's default
  double area = 0.0;
  double y = 0.0;           ///< centroid across the axis of bending, section frame
  double inertia = 0.0;     ///< own in-plane second moment about the part's centroid
  double shear_area = 0.0;  ///< in-plane shear area, NaN when the part has none
};

/// The stiffness of a section with a material, or the id of a part material the model lacks.
Expected<CrossSectionStiffness, Id> section_stiffness(const Section& section, const Material& material,
                                                      const Model& model);

/// The stiffness of a section of one material, in the section's orientation.
CrossSectionStiffness homogeneous_section_stiffness(const Section& section, const Material& material);

/// The parts of a built-up section in order, or the first part material the model lacks.
Expected<std::vector<CompositePart>, Id> composite_parts(const Section& section, const Material& default_material,
                                                         const Model& model);

/// E-weighted sums of composite parts; `depth` is the section's depth (NaN without geometry).
CrossSectionStiffness composite_section_sums(const std::vector<CompositePart>& parts, double depth);

}  // namespace corvalith::core
