// The catalogue of the ten tools that an agent reads from "tools/list": names,
// titles, descriptions written for a language model, argument schemas and hints.
// It only describes; every tool checks its own arguments.

#include <array>
#include <utility>

#include "edit_tool.hpp"
#include "tool_definitions.hpp"

namespace corvalith::mcp {
namespace {

using nlohmann::json;

json string_property(std::string_view description) {
  return json{{"type", "string"}, {"description", std::string(description)}};
}

json enum_array(std::initializer_list<std::string_view> names) {
  json values = json::array();
  for (const auto name : names) values.push_back(std::string(name));
  return values;
}

json read_only_annotations() {
  return json{{"openWorldHint", false}, {"readOnlyHint", true}};
}

json writing_annotations(bool idempotent) {
  return json{
      {"destructiveHint", true}, {"idempotentHint", idempotent}, {"openWorldHint", false}, {"readOnlyHint", false}};
}

json definition(std::string_view name, std::string_view title, std::string_view description, json properties,
                std::initializer_list<std::string_view> required, json annotations) {
  json schema{{"properties", std::move(properties)}, {"type", "object"}};
  if (required.size() > 0) schema["required"] = enum_array(required);
  return json{{"annotations", std::move(annotations)},
              {"description", std::string(description)},
              {"inputSchema", std::move(schema)},
              {"name", std::string(name)},
              {"title", std::string(title)}};
}

}  // namespace

json drawing_argument_schema(const json& path_schema, const json& theory_schema,
                             std::optional<std::string_view> output_description, double largest_side) {
  json properties{
      {"path", path_schema},
      {"case", string_property("Load case ID or name; default: the first active case.")},
      {"combination", string_property("Load combination ID or name (its result; no loads are drawn).")},
      {"diagram",
       {{"type", "string"},
        {"enum", enum_array({"none", "deformed", "n", "v", "m", "buckling"})},
        {"default", "none"},
        {"description", "Result layer."}}},
      {"mode",
       {{"type", "integer"},
        {"default", 1},
        {"minimum", 1},
        {"maximum", 100},
        {"description", "Buckling mode drawn with diagram `buckling`."}}},
      {"theory", theory_schema},
      {"reactions", {{"type", "boolean"}, {"default", false}, {"description", "Also draw the support reactions."}}},
      {"labels", {{"type", "boolean"}, {"default", true}, {"description", "Draw node and member ID labels."}}},
      {"theme", {{"type", "string"}, {"enum", enum_array({"color", "print"})}, {"default", "color"}}},
      {"width",
       {{"type", "number"},
        {"default", 1200},
        {"minimum", 240},
        {"maximum", largest_side},
        {"description", "Page width (px)."}}},
      {"height",
       {{"type", "number"},
        {"default", 850},
        {"minimum", 200},
        {"maximum", largest_side},
        {"description", "Page height (px)."}}},
  };
  if (output_description) properties["output"] = string_property(*output_description);
  return properties;
}

std::vector<json> tool_definitions() {
  const json path =
      string_property("Corvalith project file (.json), absolute or relative to the server's working directory.");
  const json analysis_case = string_property("Load case ID or name (names match case-insensitively).");
  const json analysis_combination = string_property("Load combination ID or name (names match case-insensitively).");
  const json theory{{"type", "string"},
                    {"enum", enum_array({"first-order", "second-order"})},
                    {"description", "Analysis order; default: the project's analysis settings."}};

  std::vector<json> tools;
  tools.push_back(definition("validate_project", "Validate project",
                             "Check an Corvalith project for modelling errors and warnings before analysis. Returns "
                             "`valid`, error/warning counts and coded diagnostics.",
                             json{{"path", path}}, {"path"}, read_only_annotations()));
  tools.push_back(definition(
      "inspect_model", "Inspect model",
      "Compact overview of an Corvalith project without reading the raw file: metadata, bounding box, counts, "
      "materials, sections (A, I, A_s, h, b), member profiles with EA, EI, GA_s and rho*A, load cases and "
      "combinations, analysis settings and total self-weight, in SI units. Quantities that cannot be computed are "
      "null and listed in `problems`.",
      json{{"path", path}}, {"path"}, read_only_annotations()));
  tools.push_back(definition(
      "list_catalog", "Search material and profile catalogs",
      "Search Corvalith's built-in material grades (steel, concrete, timber, aluminium, masonry: E, nu, rho, alpha) "
      "and EN steel profiles (IPE, HEA, HEB, UPE, CHS, SHS, RHS, angles: h, b, A, I, A_s, unit mass) with exact SI "
      "values. Use the returned names verbatim instead of guessing properties.",
      json{{"kind", {{"type", "string"}, {"enum", enum_array({"materials", "sections", "all"})}, {"default", "all"}}},
           {"family",
            {{"type", "string"},
             {"enum", enum_array({"steel", "concrete", "timber", "aluminium", "masonry", "IPE", "HEA", "HEB", "IPN",
                                  "UPE", "CHS", "SHS", "RHS", "L-equal", "L-unequal"})},
             {"description", "Only this family (case-insensitive)."}}},
           {"query",
            string_property("Every whitespace-separated term must occur in the name, ignoring case (e.g. `300`, "
                            "`S355`, `C30`).")},
           {"limit",
            {{"type", "integer"},
             {"default", 50},
             {"minimum", 1},
             {"maximum", 500},
             {"description", "Most entries returned per kind."}}}},
      {}, read_only_annotations()));
  tools.push_back(definition(
      "analyze", "Static analysis",
      "Linear elastic static analysis (first or second order) of an Corvalith project. Without `case` or "
      "`combination`, analyses every active load case and every combination. Returns displacements, reactions, "
      "member end forces, exact per-member N/V/M extrema and maximum deflections (with their position x) in SI units "
      "(contract in docs/cli.md); valid only when `status` is `success`. Use `summary` on large models to get only "
      "the governing values.",
      json{{"path", path},
           {"case", analysis_case},
           {"combination", analysis_combination},
           {"theory", theory},
           {"summary",
            {{"type", "boolean"},
             {"default", false},
             {"description",
              "Report only the governing values per case and combination (largest displacement, member deflection, "
              "reactions, |N|, |V|, |M| with member and x, equilibrium) instead of every node and member."}}}},
      {"path"}, read_only_annotations()));
  tools.push_back(definition(
      "buckling", "Elastic buckling",
      "Linearized elastic buckling of one load case or combination (default: the first active case): critical load "
      "factors and normalized mode shapes, lowest first. An empty `modes` list means nothing is in compression.",
      json{{"path", path},
           {"case", analysis_case},
           {"combination", analysis_combination},
           {"modes",
            {{"type", "integer"},
             {"default", 1},
             {"minimum", 1},
             {"maximum", 100},
             {"description", "Number of modes."}}}},
      {"path"}, read_only_annotations()));
  tools.push_back(definition(
      "query_member", "Query one member",
      "Exact N, V, M and displacements at stations along one member for one load case or combination (default: the "
      "first active case), plus the member's N/V/M extrema, largest deflection and the zero crossings of N, V and M "
      "(e.g. inflection points). SI units, x from the start node. Give `positions` or `samples`, not both (default: "
      "11 evenly spaced stations).",
      json{
          {"path", path},
          {"case", analysis_case},
          {"combination", analysis_combination},
          {"theory", theory},
          {"member", {{"type", "integer"}, {"minimum", 1}, {"description", "Member ID."}}},
          {"positions",
           {{"type", "array"},
            {"items", {{"type", "number"}}},
            {"minItems", 1},
            {"maxItems", 1000},
            {"description",
             "Stations as distances from the start node (m), or fractions of the length with `normalized`."}}},
          {"normalized",
           {{"type", "boolean"}, {"default", false}, {"description", "`positions` are fractions 0..1 of the length."}}},
          {"samples",
           {{"type", "integer"},
            {"default", 11},
            {"minimum", 2},
            {"maximum", 200},
            {"description", "Number of evenly spaced stations, both ends included."}}}},
      {"path", "member"}, read_only_annotations()));
  tools.push_back(definition("export_svg", "Export SVG drawing",
                             "Draw an Corvalith project as an SVG file: geometry, the loads of one case and "
                             "optionally one result layer of that case or a combination. Writes `output` (replacing "
                             "it) and returns its path.",
                             drawing_argument_schema(path, theory, "SVG file to write.", 10000.0), {"path", "output"},
                             writing_annotations(true)));
  tools.push_back(definition(
      "export_docx", "Export DOCX report",
      "Write a complete engineering report of an Corvalith project as a Word document: model, loads, analysis "
      "settings, the results of every active load case and every combination (tables and N/V/M drawings) and, with "
      "`buckling`, elastic buckling. Analyses with the project's settings; if an analysis fails, nothing is written. "
      "Writes `output` (replacing it) and returns its path.",
      json{{"path", path},
           {"output", string_property("DOCX file to write.")},
           {"buckling",
            {{"type", "integer"},
             {"default", 0},
             {"minimum", 0},
             {"maximum", 20},
             {"description", "Buckling modes per case and combination (0: no buckling chapter)."}}},
           {"figures",
            {{"type", "boolean"},
             {"default", true},
             {"description", "Embed the drawings (geometry, loads, deformed shape, N/V/M, buckling modes)."}}},
           {"theme",
            {{"type", "string"},
             {"enum", enum_array({"color", "print"})},
             {"default", "color"},
             {"description", "Colors of the drawings."}}}},
      {"path", "output"}, writing_annotations(true)));
  tools.push_back(definition(
      "render_preview", "Preview drawing (PNG)",
      "Look at an Corvalith project: the drawing `export_svg` would write (geometry, supports, loads of one case and "
      "optionally one result layer: deformed shape, N, V, M or a buckling mode), returned inline as a PNG image plus "
      "a one-line text description. Writes nothing; use it to check the model and results visually.",
      drawing_argument_schema(path, theory, std::nullopt, 3000.0), {"path"}, read_only_annotations()));

  json op_names = json::array();
  for (const auto name : edit_operation_names()) op_names.push_back(std::string(name));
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
      json{{"path", path},
           {"operations",
            {{"type", "array"},
             {"minItems", 1},
             {"items",
              {{"type", "object"},
               {"required", json::array({"op"})},
               {"properties", {{"op", {{"type", "string"}, {"enum", std::move(op_names)}}}}}}}}},
           {"create_if_missing",
            {{"type", "boolean"},
             {"default", false},
             {"description", "Start an empty project when `path` does not exist."}}},
           {"dry_run",
            {{"type", "boolean"}, {"default", false}, {"description", "Apply and validate, but write nothing."}}}},
      {"path", "operations"}, writing_annotations(false)));
  return tools;
}

}  // namespace corvalith::mcp
