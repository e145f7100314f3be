#pragma once
// Small models for the element, load, buckling and second-order tests.

#include <cstddef>

#include "corvalith/core/model.hpp"

namespace corvalith::fem::testing {

inline constexpr double kE = 200e9;
inline constexpr double kArea = 0.01;
inline constexpr double kInertia = 1e-4;

/// A model with material 1 (steel-like, α = 1.2e-5) and section 1 (generic: kArea, kInertia).
inline core::Model base_model() {
  core::Model model;
  core::Material steel;
  steel.id = 1;
  steel.name = "steel";
  steel.young_modulus = kE;
  steel.poisson_ratio = 0.3;
  steel.density = 7850.0;
  steel.thermal_expansion = 1.2e-5;
  model.materials[1] = steel;
  core::Section section;
  section.id = 1;
  section.name = "generic";
  section.shape = core::GenericShape{kArea, kInertia};
  model.sections[1] = section;
  core::LoadCase load_case;
  load_case.id = 1;
  load_case.name = "case";
  model.load_cases[1] = load_case;
  return model;
}

inline void add_node(core::Model& model, core::Id id, double x, double y) {
  core::Node node;
  node.id = id;
  node.x = x;
  node.y = y;
  model.nodes[id] = node;
}

inline core::Member& add_member(core::Model& model, core::Id id, core::Id start, core::Id end) {
  core::Member member;
  member.id = id;
  member.start_node = start;
  member.end_node = end;
  member.material_id = 1;
  member.section_id = 1;
  return model.members[id] = member;
}

inline void add_support(core::Model& model, core::Id node, bool ux, bool uy, bool rz) {
  core::Support support;
  support.ux = ux;
  support.uy = uy;
  support.rz = rz;
  model.supports[node] = support;
}

inline void add_nodal_load(core::Model& model, core::Id id, core::Id node, double fx, double fy, double mz) {
  model.nodal_loads[id] = core::NodalLoad{id, 1, node, fx, fy, mz};
}

/// A vertical column from (0, 0) to (0, height) split into `parts` members, nodes 1 … parts + 1 upward.
inline core::Model column_model(double height, std::size_t parts) {
  core::Model model = base_model();
  for (std::size_t i = 0; i <= parts; ++i) {
    add_node(model, i + 1, 0.0, height * static_cast<double>(i) / static_cast<double>(parts));
  }
  for (std::size_t i = 1; i <= parts; ++i) add_member(model, i, i, i + 1);
  return model;
}

}  // namespace corvalith::fem::testing
