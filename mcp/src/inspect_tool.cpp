// `inspect_model`: a compact overview of a freshly loaded project in SI units.
// Values that cannot be computed are null and their reason is listed under
// `problems`; an incomplete model is never a failure of the tool.

#include <fmt/format.h>

#include <array>

#include "corvalith/core/cross_section_stiffness.hpp"
#include "corvalith/core/enum_names.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/io/project_loader.hpp"
#include "section_json.hpp"
#include "tool_arguments.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

using documents::json_quantity;
using documents::pretty_json;

namespace {

using nlohmann::json;

// Turns a loaded project into one JSON overview: small builders each render one part of the model,
// and inspect_model_tool puts the parts together. The builders read the model through const
// references and change nothing in it. member_profiles_json and self_weight_json also append to a
// shared `problems` list, so both must run before that list is copied into the overview. A bad
// path argument or a project that does not load ends the call; after that, gaps in the model
// become nulls.
constexpr double kStandardGravity = 9.80665;

// Null keeps the key in the reply and lets a reader tell an absent text from an empty one.
json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Active load cases and members with releases are counted by walking the tables; the other figures
// are plain table sizes. A member counts once however many releases it has, so one released at
// both ends adds 1.
json counts_json(const core::Model& model) {
  std::size_t active = 0;
  for (const auto& [id, load_case] : model.load_cases) active += load_case.active ? 1 : 0;
  std::size_t released = 0;
  for (const auto& [id, member] : model.members) released += core::releases_any(member.releases) ? 1 : 0;
  return json{{"active_load_cases", active},
              {"load_cases", model.load_cases.size()},
              {"load_combinations", model.load_combinations.size()},
              {"materials", model.materials.size()},
              {"member_loads", model.member_loads.size()},
              {"member_profiles", model.member_profiles.size()},
              {"members", model.members.size()},
              {"members_with_releases", released},
              {"nodal_loads", model.nodal_loads.size()},
              {"nodes", model.nodes.size()},
              {"sections", model.sections.size()},
              {"supports", model.supports.size()}};
}

// Corners are written as [x, y] pairs. When the model yields no bounding box, the whole value is
// null rather than a pair of made-up corners.
json bounds_json(const core::Model& model) {
  const auto box = core::model_bounding_box(model);
  if (!box) return nullptr;
  return json{{"max", json::array({json_quantity(box->max_x), json_quantity(box->max_y)})},
              {"min", json::array({json_quantity(box->min_x), json_quantity(box->min_y)})}};
}

json materials_json(const core::Model& model) {
  json list = json::array();
  for (const auto& [id, material] : model.materials) {
    list.push_back(json{{"E", json_quantity(material.young_modulus)},
                        {"alpha", json_quantity(material.thermal_expansion)},
                        {"id", id},
                        {"name", material.name},
                        {"nu", json_quantity(material.poisson_ratio)},
                        {"rho", json_quantity(material.density)}});
  }
  return list;
}

// Extends the property object shared with the catalogue. Those properties already follow the
// section's orientation, so `rotated_90` is for information and a reader must not swap the axes
// again.
json sections_json(const core::Model& model) {
  json list = json::array();
  for (const auto& [id, section] : model.sections) {
    json entry = section_properties_json(section);
    entry["id"] = id;
    entry["name"] = section.name;
    entry["rotated_90"] = section.rotated_90;
    list.push_back(std::move(entry));
  }
  return list;
}

json member_profiles_json(const core::Model& model, std::vector<std::string>& problems) {
  json list = json::array();
  for (const auto& [id, profile] : model.member_profiles) {
    // The stiffness keys start as null and are overwritten only when a value exists, so an
    // incomplete profile keeps the same keys as a complete one.
    json entry{{"EA", nullptr},
               {"EI", nullptr},
               {"GA_s", nullptr},
               {"id", id},
               {"material_id", profile.material_id},
               {"name", profile.name},
               {"rho_A", nullptr},
               {"section_id", profile.section_id}};
    const auto section = core::get_section(model, profile.section_id);
    const auto material = core::get_material(model, profile.material_id);
    std::optional<core::CrossSectionStiffness> stiffness;
    // Both lookups must succeed before the double dereference, which goes through the lookup
    // result and then the pointer it holds. The stiffness computation can still fail by itself and
    // then leaves `stiffness` empty.
    if (section && material) {
      if (auto computed = core::section_stiffness(**section, **material, model)) stiffness = std::move(*computed);
    }
    if (stiffness) {
      entry["EA"] = json_quantity(stiffness->axial_stiffness);
      entry["EI"] = json_quantity(stiffness->bending_stiffness);
      // Shear stiffness is optional even in a successful result. GA_s then stays null while the
      // other three values are filled in, and no problem is listed for it.
      if (stiffness->shear_stiffness) entry["GA_s"] = json_quantity(*stiffness->shear_stiffness);
      entry["rho_A"] = json_quantity(stiffness->mass_per_length);
    } else {
      // This one message serves a failed section lookup, a failed material lookup and a failed
      // stiffness computation. The profile is still added to the list, with its nulls.
      problems.push_back(fmt::format("member profile {} `{}`: its section or a material is missing", id, profile.name));
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// The category is optional and becomes null when unset. Inactive load cases are listed too, told
// apart by `active`.
json load_cases_json(const core::Model& model) {
  json list = json::array();
  for (const auto& [id, load_case] : model.load_cases) {
    list.push_back(json{
        {"active", load_case.active},
        {"category", load_case.category ? json(core::kLoadCategoryNames.name(*load_case.category)) : json(nullptr)},
        {"id", id},
        {"name", load_case.name},
        {"self_weight", load_case.include_self_weight}});
  }
  return list;
}

// Each `load_case_id` is copied as stored without looking the load case up, so a reference to a
// load case that no longer exists stays visible in the reply.
json load_combinations_json(const core::Model& model) {
  json list = json::array();
  for (const auto& [id, combination] : model.load_combinations) {
    json factors = json::array();
    for (const auto& factor : combination.factors) {
      factors.push_back(json{{"factor", json_quantity(factor.factor)}, {"load_case_id", factor.load_case_id}});
    }
    list.push_back(json{{"factors", std::move(factors)}, {"id", id}, {"name", combination.name}});
  }
  return list;
}

// The second-order settings are written whatever `order` is, so a reader must check `order` before
// taking them as being in use.
json analysis_settings_json(const core::AnalysisSettings& settings) {
  const auto& second = settings.second_order;
  return json{{"order", core::kAnalysisOrderNames.name(settings.order)},
              {"second_order",
               {{"displacement_tolerance", json_quantity(second.displacement_tolerance)},
                {"max_iterations", second.max_iterations},
                {"member_subdivisions", second.member_subdivisions},
                {"residual_tolerance", json_quantity(second.residual_tolerance)}}}};
}

// Adds mass per length times length over the members. Two members of 10 kg/m, 3 m and 5 m long,
// give 80 kg and a weight of 784.532 N. One unknown member makes both totals null, since a partial
// sum would pass for the whole, while a model without members gives zero. The note repeats the
// value of kStandardGravity as text, so the two must be changed together.
json self_weight_json(const core::Model& model, std::vector<std::string>& problems) {
  double mass = 0.0;
  bool known = true;
  for (const auto& [id, member] : model.members) {
    const auto stiffness = core::member_section_stiffness(model, member);
    const auto length = core::member_length(model, id);
    // The finite check keeps a NaN or infinite length out of the running sum, which it would spoil
    // for good. The loop goes on after a failure so that each affected member gets its own entry
    // in `problems`.
    if (!stiffness || !length || !std::isfinite(*length)) {
      problems.push_back(fmt::format("member {}: its mass cannot be computed (missing node, section or material)", id));
      known = false;
      continue;
    }
    mass += stiffness->mass_per_length * *length;
  }
  return json{{"mass", known ? json_quantity(mass) : json(nullptr)},
              {"note",
               "Sum of rho*A*L over all members (kg) and its weight at g0 = 9.80665 m/s^2 (N); load cases may use "
               "another gravity."},
              {"weight", known ? json_quantity(kStandardGravity * mass) : json(nullptr)}};
}

}  // namespace

ToolOutcome inspect_model_tool(const json& arguments) {
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  auto project = io::load_project(path);
  if (!project) return core::unexpected(io::project_file_error_display(project.error()));
  // A reference into `project`, which has to stay alive until the overview is built.
  const core::Model& model = project->model;
  std::vector<std::string> problems;
  json overview{
      {"file", path},
      {"project",
       {{"author", optional_text(project->project.author)},
        {"description", optional_text(project->project.description)},
        {"name", project->project.name}}},
      {"model_revision", model.revision},
      {"units",
       {{"density", "kg/m^3"},
        {"force", "N"},
        {"length", "m"},
        {"mass_per_length", "kg/m"},
        {"modulus", "Pa"},
        {"rigidity", "EA, GA_s in N; EI in N*m^2"}}},
      {"bounds", bounds_json(model)},
      {"counts", counts_json(model)},
      {"materials", materials_json(model)},
      {"sections", sections_json(model)},
  };
  // These parts are added one by one because some of them fill `problems`. Their place in the
  // object does not depend on this order, as nlohmann::json keeps its keys sorted.
  overview["member_profiles"] = member_profiles_json(model, problems);
  overview["load_cases"] = load_cases_json(model);
  overview["load_combinations"] = load_combinations_json(model);
  overview["analysis_settings"] = analysis_settings_json(model.analysis);
  overview["self_weight"] = self_weight_json(model, problems);
  // This copies the list, so a builder that reports problems must be called above this line.
  // Without problems it is an empty array, not null.
  overview["problems"] = problems;
  return ToolText{pretty_json(overview), false};
}

}  // namespace corvalith::mcp
