// Small models for the element, load, buckling and second-order tests.
#pragma once

#include <cstddef>

#include "corvalith/core/model.hpp"
#include "corvalith/testing/model_builder.hpp"

namespace corvalith::fem::testing {

// These models are placed into the maps directly, without the edit operations,
// so that their revision stays 0.

using corvalith::testing::kArea;
using corvalith::testing::kE;
using corvalith::testing::kInertia;

/// A model with material 1 (steel-like, α = 1.2e-5), section 1 (generic: kArea, kInertia) and load case 1.
inline core::Model base_model() {
  core::Model model;
  model.materials[1] = corvalith::testing::steel();
  model.sections[1] = corvalith::testing::generic_section(1);
  model.load_cases[1] = corvalith::testing::load_case(1, "case");
  return model;
}

/// Places node(id, x, y).
inline void add_node(core::Model& model, core::Id id, double x, double y) {
  model.nodes[id] = corvalith::testing::node(id, x, y);
}

/// Places a frame member of material 1 and section 1.
inline core::Member& add_member(core::Model& model, core::Id id, core::Id start, core::Id end) {
  return model.members[id] = corvalith::testing::member(id, start, end);
}

/// Places a support at the node.
inline void add_support(core::Model& model, core::Id node, bool ux, bool uy, bool rz) {
  model.supports[node] = corvalith::testing::support(ux, uy, rz);
}

/// Places a nodal load of load case 1.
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
