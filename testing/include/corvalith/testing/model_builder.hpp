// Builds the small models of the tests: records with the values most tests share,
// and additions through the model's edit operations that fail the running test
// when an edit is refused.
#pragma once

#include <string>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"

namespace corvalith::testing {

inline constexpr double kE = 200e9;       // Pa
inline constexpr double kArea = 0.01;     // m²
inline constexpr double kInertia = 1e-4;  // m⁴

/// Material `id` named "steel": E = kE, ν = 0.3, ρ = 7850 kg/m³, α = 1.2e-5 /K.
core::Material steel(core::Id id = 1);
/// A section of stated area and inertia named "generic".
core::Section generic_section(core::Id id, double area = kArea, double inertia = kInertia);
/// A rectangular section (it has a depth and a shear area).
core::Section rectangular_section(core::Id id, std::string name, double width, double height);
/// A node without label or metadata.
core::Node node(core::Id id, double x, double y);
/// A member of material 1 without releases.
core::Member member(core::Id id, core::Id start, core::Id end, core::MemberKind kind = core::MemberKind::Frame2d,
                    core::Id section = 1);
/// A support with the given restraints, inclination and springs.
core::Support support(bool ux, bool uy, bool rz, double angle = 0.0, core::SupportSprings springs = {});
/// An active load case without self-weight.
core::LoadCase load_case(core::Id id, std::string name);

/// Fails the running test, with the model's message, when an edit was refused.
void must(const core::Expected<void, core::ModelError>& done);

/// A model holding only steel() and generic_section(1, area, inertia), inserted in that order.
core::Model steel_model(double area = kArea, double inertia = kInertia);
/// Inserts node(id, x, y).
void add_node(core::Model& model, core::Id id, double x, double y);
/// Inserts member(id, start, end, kind, section) and returns the model's copy.
core::Member& add_member(core::Model& model, core::Id id, core::Id start, core::Id end,
                         core::MemberKind kind = core::MemberKind::Frame2d, core::Id section = 1);
/// Puts support(ux, uy, rz, angle, springs) at the node.
void add_support(core::Model& model, core::Id node, bool ux, bool uy, bool rz, double angle = 0.0,
                 core::SupportSprings springs = {});
/// Inserts load_case(id, name) and returns the model's copy.
core::LoadCase& add_load_case(core::Model& model, core::Id id, std::string name);
/// Inserts a nodal load of the load case.
void add_nodal_load(core::Model& model, core::Id id, core::Id load_case, core::Id node, double fx, double fy,
                    double mz = 0.0);
/// Inserts a member load of the load case, its components in the given system.
void add_member_load(core::Model& model, core::Id id, core::Id load_case, core::Id member, core::MemberLoadKind load,
                     core::CoordinateSystem system);
/// Inserts the combination named "combination {id}".
void add_combination(core::Model& model, core::Id id, std::vector<core::CombinationFactor> factors, double sway = 0.0);

}  // namespace corvalith::testing
