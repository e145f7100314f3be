// The check families the validator runs, in its order, and the text builders
// they share. Each appends findings; none fails or changes the model.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::core::validation {

using Diagnostics = std::vector<Diagnostic>;

/// Smallest member length and smallest loaded length, in m.
inline constexpr double kLengthTolerance = 1e-9;

/// Appends a diagnostic with the given subject, code and message; the severity follows the code.
void report(Diagnostics& out, std::optional<EntityRef> subject, DiagnosticCode code, std::string message);

/// A frame member releasing exactly the two end moments.
bool pinned_at_both_ends(const Member& member);

// Members, materials and sections.
/// The FEM003 finding of one missing node, material or section of a member.
void check_member_reference(Diagnostics& out, const Member& member, const EntityRef& reference);
/// References, closed members, length, slenderness and repeated node pairs.
void check_members_first_pass(const Model& model, Diagnostics& out);
/// Texts "Young's modulus E = ...", one per failed test, in E, ν, ρ, α order.
std::vector<std::string> material_problems(const Material& material);
/// One FEM004 per material problem.
void check_materials(const Model& model, Diagnostics& out);
/// The first problem of a section, as inserted into "Section {} has {}.".
std::optional<std::string> section_problems(const Section& section);
/// The first problem of a shape's dimensions.
std::optional<std::string> shape_geometry_problem(const SectionShape& shape);
/// Dimensions of an I (fillet factor 2) or a channel (1).
std::optional<std::string> i_profile_geometry_problem(double height, double flange_width, double web_thickness,
                                                      double flange_thickness, double root_radius,
                                                      double fillet_factor);
/// The first problem among the parts of a built-up shape.
std::optional<std::string> built_up_parts_problem(const std::vector<SectionPart>& parts);
/// The first problem of each section, else a zero inertia a frame member needs.
void check_sections(const Model& model, Diagnostics& out);
/// Timoshenko members whose section has no shear area.
void check_members_second_pass(const Model& model, Diagnostics& out);
/// Settings ignored on axial bars, and members that are a mechanism by themselves.
void check_members_third_pass(const Model& model, Diagnostics& out);

// Nodes, supports and support displacements.
/// Start and end node id of every member, in ascending member id order.
std::vector<Id> member_end_node_ids(const Model& model);
/// Every node id a member names, whether or not the node exists.
std::set<Id> connected_node_ids(const Model& model);
/// Coordinates, supports, unused nodes and every free part of the structure.
void check_nodes_and_supports(const Model& model, Diagnostics& out);
/// Prescribed displacements that cannot act at their node.
void check_support_displacements(const Model& model, Diagnostics& out);

// Loads, combinations, settings, imperfections and profiles.
/// Nodal loads, then the member loads, then the load cases.
void check_nodal_loads_and_load_cases(const Model& model, Diagnostics& out);
/// References, non-finite values, fit and thermal data of every member load.
void check_member_loads(const Model& model, Diagnostics& out);
/// Whether a load of this kind lies on a member of length L (1e-9 m slack).
bool member_load_fits(const MemberLoadKind& load, double length);
/// "name = value" for every value that is not finite, in the given order.
std::vector<std::string> member_load_values_text(const std::vector<std::pair<std::string, double>>& values);
/// Empty combinations and missing, non-finite or repeated factors.
void check_load_combinations(const Model& model, Diagnostics& out);
/// The second-order settings, whatever the analysis order.
void check_analysis_settings(const Model& model, Diagnostics& out);
/// Bow imperfections of members, then sway of load cases and combinations.
void check_imperfections(const Model& model, Diagnostics& out);
/// Profile references, members disagreeing with their profile, part materials.
void check_member_profiles(const Model& model, Diagnostics& out);

}  // namespace corvalith::core::validation
