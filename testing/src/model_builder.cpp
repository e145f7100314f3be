// The shared test records and the checked additions through the edit operations.

#include "corvalith/testing/model_builder.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "corvalith/core/model_edit.hpp"

namespace corvalith::testing {

core::Material steel(core::Id id) {
  core::Material material;
  material.id = id;
  material.name = "steel";
  material.young_modulus = kE;
  material.poisson_ratio = 0.3;
  material.density = 7850.0;
  material.thermal_expansion = 1.2e-5;
  return material;
}

core::Section generic_section(core::Id id, double area, double inertia) {
  core::Section section;
  section.id = id;
  section.name = "generic";
  // Area comes first, then inertia; both are doubles, so swapping them would still compile.
  section.shape = core::GenericShape{area, inertia};
  return section;
}

core::Section rectangular_section(core::Id id, std::string name, double width, double height) {
  core::Section section;
  section.id = id;
  section.name = std::move(name);
  section.shape = core::RectangularShape{width, height};
  return section;
}

core::Node node(core::Id id, double x, double y) {
  core::Node node;
  node.id = id;
  node.x = x;
  node.y = y;
  return node;
}

core::Member member(core::Id id, core::Id start, core::Id end, core::MemberKind kind, core::Id section) {
  core::Member member;
  member.id = id;
  member.member_type = kind;
  member.start_node = start;
  member.end_node = end;
  // Material 1 is the id that steel() takes by default and steel_model inserts, so members built
  // here fit that model as they are.
  member.material_id = 1;
  member.section_id = section;
  return member;
}

core::Support support(bool ux, bool uy, bool rz, double angle, core::SupportSprings springs) {
  core::Support support;
  support.ux = ux;
  support.uy = uy;
  support.rz = rz;
  support.angle = angle;
  support.springs = springs;
  return support;
}

core::LoadCase load_case(core::Id id, std::string name) {
  core::LoadCase load_case;
  load_case.id = id;
  load_case.name = std::move(name);
  return load_case;
}

void must(const core::Expected<void, core::ModelError>& done) {
  // ASSERT_TRUE returns from this function only: the failure is recorded, but the calling helper
  // and the test run on. The error is read only when there is one, as the message is built on
  // failure alone.
  ASSERT_TRUE(done.has_value()) << core::model_error_text(done.error());
}

// The material and the section both get id 1, the ids that member() refers to by default, so a
// test needs to add only nodes before its members.
core::Model steel_model(double area, double inertia) {
  core::Model model;
  must(core::insert_material(model, steel()));
  must(core::insert_section(model, generic_section(1, area, inertia)));
  return model;
}

void add_node(core::Model& model, core::Id id, double x, double y) {
  must(core::insert_node(model, node(id, x, y)));
}

core::Member& add_member(core::Model& model, core::Id id, core::Id start, core::Id end, core::MemberKind kind,
                         core::Id section) {
  must(core::insert_member(model, member(id, start, end, kind, section)));
  // Reached even when the insert was refused, since must does not stop this function. The
  // reference is to the member in the model, so a test can change its fields afterwards without
  // going through an edit operation.
  return model.members.at(id);
}

void add_support(core::Model& model, core::Id node, bool ux, bool uy, bool rz, double angle,
                 core::SupportSprings springs) {
  // Unlike the insertions, this call does not go through must, so it never fails the test here.
  core::put_support(model, node, support(ux, uy, rz, angle, springs));
}

core::LoadCase& add_load_case(core::Model& model, core::Id id, std::string name) {
  must(core::insert_load_case(model, load_case(id, std::move(name))));
  // Looked up by id after the insert because load_case() built a separate record; changes meant
  // for the model must go through this reference.
  return model.load_cases.at(id);
}

void add_nodal_load(core::Model& model, core::Id id, core::Id load_case, core::Id node, double fx, double fy,
                    double mz) {
  // The values are matched by position: the load's own id, its load case, its node, then the
  // components. The three ids share one type, so a wrong order would compile.
  must(core::insert_nodal_load(model, core::NodalLoad{id, load_case, node, fx, fy, mz}));
}

void add_member_load(core::Model& model, core::Id id, core::Id load_case, core::Id member, core::MemberLoadKind load,
                     core::CoordinateSystem system) {
  // The load kind carries the components itself, and the system says which axes they refer to.
  must(core::insert_member_load(model, core::MemberLoad{id, load_case, member, system, std::move(load)}));
}

void add_combination(core::Model& model, core::Id id, std::vector<core::CombinationFactor> factors, double sway) {
  core::LoadCombination combination;
  combination.id = id;
  // The name follows from the id, so id 3 gives "combination 3" and different ids give different
  // names.
  combination.name = "combination " + std::to_string(id);
  combination.factors = std::move(factors);
  combination.sway_imperfection = sway;
  must(core::insert_load_combination(model, combination));
}

}  // namespace corvalith::testing
