// A section with its material: axial, bending and shear stiffness, mass per
// length and thermal data. Built-up sections are treated as composites whose
// parts may name their own materials.
#pragma once

#include <optional>
#include <variant>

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

/// The stiffness of a section with a material, or the id of a part material the model lacks.
Expected<CrossSectionStiffness, Id> section_stiffness(const Section& section, const Material& material,
                                                      const Model& model);

}  // namespace corvalith::core
