// The rows of the tools, in the order "tools/list" shows them. Descriptions are written for a
// language model; limits they name are formatted from their one home.

#include "tool_registry.hpp"

#include <fmt/format.h>

#include <vector>

#include "tool_argument_tables.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

// Keeps the table that the rest of the server reads its tools from, so that name, texts, effect,
// argument table and handler of a tool sit together in one row. The table is built on the first
// call and then stays unchanged for the life of the process. The accessor hands it out whole for
// walks in catalogue order, and the lookup scans the same rows for one name. Both give out views
// into the table and not copies, so their callers own nothing and free nothing.
std::span<const ToolRow> tool_registry() {
  // The table is filled at run time because two descriptions are computed: one goes through
  // fmt::format and one comes from edit_model_description(). A function-local static is
  // initialised once, even when several threads make the first call. `const` keeps the vector from
  // growing, which would move the rows and leave earlier spans and pointers dangling. A row holds
  // its argument table as a span, so that table must live as long as this one. The handler's
  // return type picks the variant alternative: render_preview_tool returns JSON and becomes a
  // ResultHandler, the others become OutcomeHandlers.
  static const std::vector<ToolRow> tools{
      {"validate_project", "Validate project",
       "Check an Corvalith project for modelling errors and warnings before analysis. Returns `valid`, error/warning "
       "counts and coded diagnostics.",
       ToolEffect::ReadOnly, kValidateProjectArguments, validate_project_tool},
      {"inspect_model", "Inspect model",
       "Compact overview of an Corvalith project without reading the raw file: metadata, bounding box, counts, "
       "materials, sections (A, I, A_s, h, b), member profiles with EA, EI, GA_s and rho*A, load cases and "
       "combinations, analysis settings and total self-weight, in SI units. Quantities that cannot be computed are "
       "null and listed in `problems`.",
       ToolEffect::ReadOnly, kInspectModelArguments, inspect_model_tool},
      {"list_catalog", "Search material and profile catalogs",
       "Search Corvalith's built-in material grades (steel, concrete, timber, aluminium, masonry: E, nu, rho, alpha) "
       "and EN steel profiles (IPE, HEA, HEB, UPE, CHS, SHS, RHS, angles: h, b, A, I, A_s, unit mass) with exact SI "
       "values. Use the returned names verbatim instead of guessing properties.",
       ToolEffect::ReadOnly, kListCatalogArguments, list_catalog_tool},
      {"analyze", "Static analysis",
       "Linear elastic static analysis (first or second order) of an Corvalith project. Without `case` or "
       "`combination`, analyses every active load case and every combination. Returns displacements, reactions, "
       "member end forces, exact per-member N/V/M extrema and maximum deflections (with their position x) in SI "
       "units (contract in docs/cli.md); valid only when `status` is `success`. Use `summary` on large models to get "
       "only the governing values.",
       ToolEffect::ReadOnly, kAnalyzeArguments, analyze_tool},
      {"buckling", "Elastic buckling",
       "Linearized elastic buckling of one load case or combination (default: the first active case): critical load "
       "factors and normalized mode shapes, lowest first. An empty `modes` list means nothing is in compression.",
       ToolEffect::ReadOnly, kBucklingArguments, buckling_tool},
      {"query_member", "Query one member",
       fmt::format("Exact N, V, M and displacements at stations along one member for one load case or combination "
                   "(default: the first active case), plus the member's N/V/M extrema, largest deflection and the "
                   "zero crossings of N, V and M (e.g. inflection points). SI units, x from the start node. Give "
                   "`positions` or `samples`, not both (default: {} evenly spaced stations).",
                   core::kDefaultMemberSamples),
       ToolEffect::ReadOnly, kQueryMemberArguments, query_member_tool},
      {"export_svg", "Export SVG drawing",
       "Draw an Corvalith project as an SVG file: geometry, the loads of one case and optionally one result layer of "
       "that case or a combination. Writes `output` (replacing it) and returns its path.",
       ToolEffect::WritesIdempotent, kExportSvgArguments, export_svg_tool},
      {"export_docx", "Export DOCX report",
       "Write a complete engineering report of an Corvalith project as a Word document: model, loads, analysis "
       "settings, the results of every active load case and every combination (tables and N/V/M drawings) and, with "
       "`buckling`, elastic buckling. Analyses with the project's settings; if an analysis fails, nothing is "
       "written. Writes `output` (replacing it) and returns its path.",
       ToolEffect::WritesIdempotent, kExportDocxArguments, export_docx_tool},
      {"render_preview", "Preview drawing (PNG)",
       "Look at an Corvalith project: the drawing `export_svg` would write (geometry, supports, loads of one case "
       "and optionally one result layer: deformed shape, N, V, M or a buckling mode), returned inline as a PNG image "
       "plus a one-line text description. Writes nothing; use it to check the model and results visually.",
       ToolEffect::ReadOnly, kRenderPreviewArguments, render_preview_tool},
      {"edit_model", "Edit model (transactional)", edit_model_description(), ToolEffect::WritesNotIdempotent,
       kEditModelArguments, edit_model_tool},
  };
  // The vector converts to a span over its own storage, which stays valid after the return only
  // because the vector is static.
  return tools;
}

// Compares the name with each row in turn and stops at the first match, so if two rows shared a
// name the later one could not be reached. The result points into the static table and may be
// kept, but it must be tested for null before use.
const ToolRow* find_tool(std::string_view name) {
  for (const ToolRow& tool : tool_registry()) {
    // The loop variable has to be a reference: the address of a by-value copy would dangle as soon
    // as the function returned.
    if (tool.name == name) return &tool;
  }
  // A name that differs in case alone also ends here: "Analyze" does not equal "analyze".
  return nullptr;
}

}  // namespace corvalith::mcp
