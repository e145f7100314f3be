// The catalogue of the ten tools that an agent reads from "tools/list": names,
// titles, descriptions written for a language model, argument schemas and hints.
// The schemas are built from the argument tables that the tools' checks read.

#include <fmt/format.h>

#include <span>
#include <utility>

#include "tool_argument_tables.hpp"
#include "tool_definitions.hpp"

namespace corvalith::mcp {
namespace {

using nlohmann::json;

json read_only_annotations() {
  return json{{"openWorldHint", false}, {"readOnlyHint", true}};
}

json writing_annotations(bool idempotent) {
  return json{
      {"destructiveHint", true}, {"idempotentHint", idempotent}, {"openWorldHint", false}, {"readOnlyHint", false}};
}

json definition(std::string_view name, std::string_view title, std::string_view description,
                std::span<const ToolArgument> arguments, json annotations) {
  return json{{"annotations", std::move(annotations)},
              {"description", std::string(description)},
              {"inputSchema", object_schema(arguments)},
              {"name", std::string(name)},
              {"title", std::string(title)}};
}

}  // namespace

std::vector<json> tool_definitions() {
  std::vector<json> tools;
  tools.push_back(definition("validate_project", "Validate project",
                             "Check an Corvalith project for modelling errors and warnings before analysis. Returns "
                             "`valid`, error/warning counts and coded diagnostics.",
                             kValidateProjectArguments, read_only_annotations()));
  tools.push_back(definition(
      "inspect_model", "Inspect model",
      "Compact overview of an Corvalith project without reading the raw file: metadata, bounding box, counts, "
      "materials, sections (A, I, A_s, h, b), member profiles with EA, EI, GA_s and rho*A, load cases and "
      "combinations, analysis settings and total self-weight, in SI units. Quantities that cannot be computed are "
      "null and listed in `problems`.",
      kInspectModelArguments, read_only_annotations()));
  tools.push_back(definition(
      "list_catalog", "Search material and profile catalogs",
      "Search Corvalith's built-in material grades (steel, concrete, timber, aluminium, masonry: E, nu, rho, alpha) "
      "and EN steel profiles (IPE, HEA, HEB, UPE, CHS, SHS, RHS, angles: h, b, A, I, A_s, unit mass) with exact SI "
      "values. Use the returned names verbatim instead of guessing properties.",
      kListCatalogArguments, read_only_annotations()));
  tools.push_back(definition(
      "analyze", "Static analysis",
      "Linear elastic static analysis (first or second order) of an Corvalith project. Without `case` or "
      "`combination`, analyses every active load case and every combination. Returns displacements, reactions, "
      "member end forces, exact per-member N/V/M extrema and maximum deflections (with their position x) in SI units "
      "(contract in docs/cli.md); valid only when `status` is `success`. Use `summary` on large models to get only "
      "the governing values.",
      kAnalyzeArguments, read_only_annotations()));
  tools.push_back(definition(
      "buckling", "Elastic buckling",
      "Linearized elastic buckling of one load case or combination (default: the first active case): critical load "
      "factors and normalized mode shapes, lowest first. An empty `modes` list means nothing is in compression.",
      kBucklingArguments, read_only_annotations()));
  tools.push_back(definition(
      "query_member", "Query one member",
      fmt::format("Exact N, V, M and displacements at stations along one member for one load case or combination "
                  "(default: the first active case), plus the member's N/V/M extrema, largest deflection and the zero "
                  "crossings of N, V and M (e.g. inflection points). SI units, x from the start node. Give `positions` "
                  "or `samples`, not both (default: {} evenly spaced stations).",
                  core::kDefaultMemberSamples),
      kQueryMemberArguments, read_only_annotations()));
  tools.push_back(definition("export_svg", "Export SVG drawing",
                             "Draw an Corvalith project as an SVG file: geometry, the loads of one case and "
                             "optionally one result layer of that case or a combination. Writes `output` (replacing "
                             "it) and returns its path.",
                             kExportSvgArguments, writing_annotations(true)));
  tools.push_back(definition(
      "export_docx", "Export DOCX report",
      "Write a complete engineering report of an Corvalith project as a Word document: model, loads, analysis "
      "settings, the results of every active load case and every combination (tables and N/V/M drawings) and, with "
      "`buckling`, elastic buckling. Analyses with the project's settings; if an analysis fails, nothing is written. "
      "Writes `output` (replacing it) and returns its path.",
      kExportDocxArguments, writing_annotations(true)));
  tools.push_back(definition(
      "render_preview", "Preview drawing (PNG)",
      "Look at an Corvalith project: the drawing `export_svg` would write (geometry, supports, loads of one case and "
      "optionally one result layer: deformed shape, N, V, M or a buckling mode), returned inline as a PNG image plus "
      "a one-line text description. Writes nothing; use it to check the model and results visually.",
      kRenderPreviewArguments, read_only_annotations()));

  tools.push_back(definition(
      "edit_model", "Edit model (transactional)",
      "Apply an ordered batch of edits to an Corvalith project as one transaction: all succeed and the file is saved "
      "atomically, or the first failure is reported and nothing is written. Returns the IDs each operation assigned "
      "and the validation diagnostics of the result. SI units (m, N, N/m, N*m, K). New objects take an optional "
      "`id`, else the largest existing ID + 1. Operations (`op` + fields): add_material_from_catalog {name, id?}; "
      "add_section_from_catalog {name, id?, rotated_90?}; add_member_profile {section_id, material_id, name?, "
      "theory?, id?}; add_nodes {nodes: [{x, y, label?, id?}]}; add_members {members: [{start, end, profile_id | "
      "material_id + section_id, type? frame2d|truss2d, theory? euler_bernoulli|timoshenko, releases? {start: "
      "[axial|shear|moment], end: [...]}, label?, id?}]}; set_member_profile {members: [ids], profile_id}; "
      "set_member_releases {members: [ids], start?, end?}; remove_members {members: [ids], with_loads?}; "
      "remove_nodes {nodes: [ids]}; set_support {node, ux?, uy?, rz?, springs? [kx, ky, krz], angle?} (nothing "
      "restrained removes it); add_load_case {name, category? dead|live|snow|wind|custom, active?, self_weight?, "
      "description?, id?}; add_nodal_load {load_case, node, fx?, fy?, mz?, id?}; add_member_load {load_case, member, "
      "coordinate_system? global|local|global_projected, load: {type: "
      "uniform|partial_uniform|linearly_varying|concentrated_force|concentrated_moment|thermal, ...file-format "
      "fields}, id?}; add_load_combination {name, factors: [{load_case, factor}], sway_imperfection?, description?, "
      "id?}; set_analysis_settings {order? first-order|second-order, max_iterations?, displacement_tolerance?, "
      "residual_tolerance?, member_subdivisions?}.",
      kEditModelArguments, writing_annotations(false)));
  return tools;
}

}  // namespace corvalith::mcp
