#pragma once
// Models for the analysis tests, built with the model's own edit operations.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "corvalith/core/model.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::analysis::testing {

inline constexpr double kE = 200e9;
inline constexpr double kArea = 0.01;
inline constexpr double kInertia = 1e-4;

/// Stops the test when an edit fails; models here are always well formed.
inline void must(const core::Expected<void, core::ModelError>& done) {
  ASSERT_TRUE(done.has_value()) << core::model_error_text(done.error());
}

inline void add_load_case(core::Model& model, core::Id id, const char* name) {
  core::LoadCase load_case;
  load_case.id = id;
  load_case.name = name;
  must(core::insert_load_case(model, load_case));
}

/// Material 1 (E = kE, ρ = 7850) and section 1 (generic kArea, kInertia); load case 1 "dead".
inline core::Model base_model() {
  core::Model model;
  core::Material steel;
  steel.id = 1;
  steel.name = "steel";
  steel.young_modulus = kE;
  steel.poisson_ratio = 0.3;
  steel.density = 7850.0;
  steel.thermal_expansion = 1.2e-5;
  must(core::insert_material(model, steel));
  core::Section section;
  section.id = 1;
  section.name = "generic";
  section.shape = core::GenericShape{kArea, kInertia};
  must(core::insert_section(model, section));
  add_load_case(model, 1, "dead");
  return model;
}

inline void add_node(core::Model& model, core::Id id, double x, double y) {
  core::Node node;
  node.id = id;
  node.x = x;
  node.y = y;
  must(core::insert_node(model, node));
}

inline void add_member(core::Model& model, core::Id id, core::Id start, core::Id end,
                       core::MemberKind kind = core::MemberKind::Frame2d) {
  core::Member member;
  member.id = id;
  member.member_type = kind;
  member.start_node = start;
  member.end_node = end;
  member.material_id = 1;
  member.section_id = 1;
  must(core::insert_member(model, member));
}

inline void add_support(core::Model& model, core::Id node, bool ux, bool uy, bool rz) {
  core::Support support;
  support.ux = ux;
  support.uy = uy;
  support.rz = rz;
  core::put_support(model, node, support);
}

inline void add_nodal_load(core::Model& model, core::Id id, core::Id load_case, core::Id node, double fx, double fy,
                           double mz = 0.0) {
  must(core::insert_nodal_load(model, core::NodalLoad{id, load_case, node, fx, fy, mz}));
}

inline void add_member_load(core::Model& model, core::Id id, core::Id load_case, core::Id member,
                            core::MemberLoadKind load, core::CoordinateSystem system = core::CoordinateSystem::Global) {
  must(core::insert_member_load(model, core::MemberLoad{id, load_case, member, system, std::move(load)}));
}

inline void add_combination(core::Model& model, core::Id id, std::vector<core::CombinationFactor> factors,
                            double sway = 0.0) {
  core::LoadCombination combination;
  combination.id = id;
  combination.name = "combination " + std::to_string(id);
  combination.factors = std::move(factors);
  combination.sway_imperfection = sway;
  must(core::insert_load_combination(model, combination));
}

/// A continuous beam along x over spans of the given lengths: nodes 1 … n + 1, members 1 … n,
/// pinned at node 1 and on rollers elsewhere.
inline core::Model continuous_beam(const std::vector<double>& spans) {
  core::Model model = base_model();
  double x = 0.0;
  add_node(model, 1, 0.0, 0.0);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    x += spans[i];
    add_node(model, i + 2, x, 0.0);
    add_member(model, i + 1, i + 1, i + 2);
  }
  add_support(model, 1, true, true, false);
  for (std::size_t i = 0; i < spans.size(); ++i) add_support(model, i + 2, false, true, false);
  return model;
}

/// A fixed-base portal: columns 1 (node 1 → 2) and 3 (node 4 → 3) of the height, beam 2 (node 2 → 3).
inline core::Model portal_frame(double width, double height) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, height);
  add_node(model, 3, width, height);
  add_node(model, 4, width, 0.0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_member(model, 3, 4, 3);
  add_support(model, 1, true, true, true);
  add_support(model, 4, true, true, true);
  return model;
}

/// A pinned-pinned column of the height on the y axis: nodes 1 (pin) and 2 (roller in x), member 1.
inline core::Model pinned_column(double height) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, height);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, false);
  add_support(model, 2, true, false, false);
  return model;
}

}  // namespace corvalith::analysis::testing
