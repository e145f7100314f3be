// The arguments of each tool, one table per tool: the handler accepts exactly these names and
// "tools/list" shows exactly these schemas. Bounds and defaults come from the one home of limits.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "corvalith/core/limits.hpp"
#include "corvalith/documents/choices.hpp"
#include "corvalith/drawing/page_size.hpp"
#include "edit_tool.hpp"
#include "list_catalog_tool.hpp"
#include "tool_argument.hpp"

namespace corvalith::mcp {

/// The item schemas of the array arguments.
nlohmann::json number_items();
// Declared ahead of the tables because kEditModelArguments stores its address. Going through a
// function also keeps the rows constexpr, which a nlohmann::json member could not be.
nlohmann::json edit_operation_items();

namespace tool_argument {

// `required`, like bounds and defaults, only shapes the published schema. check_arguments compares
// names and nothing else, so the code that reads the argument must demand it itself, for a path
// with required_path_arg.
inline constexpr ToolArgument kPath{
    .name = "path",
    .description = "Corvalith project file (.json), absolute or relative to the server's working directory.",
    .required = true};
// The type is left at String, so an ID is published as text too: "3", not 3.
inline constexpr ToolArgument kAnalysisCase{.name = "case",
                                            .description = "Load case ID or name (names match case-insensitively)."};
// A row has no field for its relation to another row, so the schema does not say how `case` and
// `combination` act together.
inline constexpr ToolArgument kAnalysisCombination{
    .name = "combination", .description = "Load combination ID or name (names match case-insensitively)."};
// The default depends on the project, so it stands in the description and `default_value` stays
// empty, which leaves the "default" keyword out. The choices come from the function that
// theory_arg also uses for its message.
inline constexpr ToolArgument kTheory{.name = "theory",
                                      .description = "Analysis order; default: the project's analysis settings.",
                                      .choices = documents::theory_choices};

// The drawing arguments that `export_svg` and `render_preview` share, with the largest page side each allows.
constexpr std::array<ToolArgument, 11> drawing_arguments(double largest_side) {
  // The row count in the return type must match this list. An extra row does not compile, but a
  // missing one would leave a row with an empty name at the end, and that would be published as an
  // argument. whole() turns a value into an int64, so that a page size held as a double is written
  // as 10 and not as 10.0.
  return {{
      kPath,
      {.name = "case", .description = "Load case ID or name; default: the first active case."},
      {.name = "combination", .description = "Load combination ID or name (its result; no loads are drawn)."},
      {.name = "diagram",
       .description = "Result layer.",
       .default_value = "none",
       .choices = documents::diagram_choices},
      {.name = "mode",
       .type = JsonType::Integer,
       .description = "Buckling mode drawn with diagram `buckling`.",
       .default_value = whole(core::kDefaultBucklingModes),
       .minimum = whole(core::kBucklingModes.min),
       .maximum = whole(core::kBucklingModes.max)},
      kTheory,
      {.name = "reactions",
       .type = JsonType::Boolean,
       .description = "Also draw the support reactions.",
       .default_value = false},
      {.name = "labels",
       .type = JsonType::Boolean,
       .description = "Draw node and member ID labels.",
       .default_value = true},
      {.name = "theme", .default_value = "color", .choices = documents::theme_choices},
      // The default and the minimum go out whole and the maximum with its fraction, byte for byte the
      // schema that clients may have cached.
      {.name = "width",
       .type = JsonType::Number,
       .description = "Page width (px).",
       .default_value = whole(drawing::kDefaultPageWidth),
       .minimum = whole(drawing::kRequestedPage.min_width),
       .maximum = largest_side},
      {.name = "height",
       .type = JsonType::Number,
       .description = "Page height (px).",
       .default_value = whole(drawing::kDefaultPageHeight),
       .minimum = whole(drawing::kRequestedPage.min_height),
       .maximum = largest_side},
  }};
}

}  // namespace tool_argument

inline constexpr std::array<ToolArgument, 1> kValidateProjectArguments{tool_argument::kPath};
// Equal to the table above but separate, so an argument added to one tool is not accepted by the
// other.
inline constexpr std::array<ToolArgument, 1> kInspectModelArguments{tool_argument::kPath};

// No row is required, so the schema has no "required" list and an empty argument object passes
// check_arguments.
inline constexpr std::array<ToolArgument, 4> kListCatalogArguments{{
    {.name = "kind", .default_value = "all", .choices = catalog_kind_choices},
    {.name = "family", .description = "Only this family (case-insensitive).", .choices = catalog_family_choices},
    {.name = "query",
     .description = "Every whitespace-separated term must occur in the name, ignoring case (e.g. `300`, `S355`, "
                    "`C30`)."},
    {.name = "limit",
     .type = JsonType::Integer,
     .description = "Most entries returned per kind.",
     .default_value = whole(core::kDefaultCatalogEntries),
     .minimum = whole(core::kCatalogEntries.min),
     .maximum = whole(core::kCatalogEntries.max)},
}};

// The shared rows are copied in by value, so a change to one of them reaches each table that names
// it. A default such as `summary` = false is only announced here: optional_bool_arg returns absent
// for a missing member, and the caller has to supply the same value.
inline constexpr std::array<ToolArgument, 5> kAnalyzeArguments{{
    tool_argument::kPath,
    tool_argument::kAnalysisCase,
    tool_argument::kAnalysisCombination,
    tool_argument::kTheory,
    {.name = "summary",
     .type = JsonType::Boolean,
     .description = "Report only the governing values per case and combination (largest displacement, member "
                    "deflection, reactions, |N|, |V|, |M| with member and x, equilibrium) instead of every node and "
                    "member.",
     .default_value = false},
}};

// kBucklingModes limits the number of modes here and the chosen mode in drawing_arguments, so
// changing it alters the schemas of three tables.
inline constexpr std::array<ToolArgument, 4> kBucklingArguments{{
    tool_argument::kPath,
    tool_argument::kAnalysisCase,
    tool_argument::kAnalysisCombination,
    {.name = "modes",
     .type = JsonType::Integer,
     .description = "Number of modes.",
     .default_value = whole(core::kDefaultBucklingModes),
     .minimum = whole(core::kBucklingModes.min),
     .maximum = whole(core::kBucklingModes.max)},
}};

// For `positions` the bounds count items and do not limit the distances; argument_schema writes
// them as "minItems" and "maxItems". number_list_arg does not apply them and returns [] as a
// present, empty list. The minimum of 1 for `member` agrees with optional_id_arg, which refuses 0.
inline constexpr std::array<ToolArgument, 8> kQueryMemberArguments{{
    tool_argument::kPath,
    tool_argument::kAnalysisCase,
    tool_argument::kAnalysisCombination,
    tool_argument::kTheory,
    {.name = "member", .type = JsonType::Integer, .description = "Member ID.", .minimum = whole(1), .required = true},
    {.name = "positions",
     .type = JsonType::Array,
     .description = "Stations as distances from the start node (m), or fractions of the length with `normalized`.",
     .minimum = whole(1),
     .maximum = whole(core::kMaxMemberStations),
     .items = number_items},
    {.name = "normalized",
     .type = JsonType::Boolean,
     .description = "`positions` are fractions 0..1 of the length.",
     .default_value = false},
    {.name = "samples",
     .type = JsonType::Integer,
     .description = "Number of evenly spaced stations, both ends included.",
     .default_value = whole(core::kDefaultMemberSamples),
     .minimum = whole(core::kMemberSamples.min),
     .maximum = whole(core::kMemberSamples.max)},
}};

// The type is deduced as the 11 shared rows. They include no `output`, so check_arguments refuses
// that name when given this table.
inline constexpr auto kRenderPreviewArguments = tool_argument::drawing_arguments(drawing::kPreviewMaxSide);

// A lambda called on the spot, because std::array has no way to append a row; being constexpr, the
// table is still built at compile time.
inline constexpr std::array<ToolArgument, 12> kExportSvgArguments = [] {
  const auto shared = tool_argument::drawing_arguments(drawing::kRequestedPage.max_side);
  std::array<ToolArgument, 12> table{};
  // Fills rows 0 to 10 and leaves row 11 for `output`. If drawing_arguments grows to 12 rows, its
  // last one would land in row 11 and be overwritten below without a compile error, so the size
  // and that index must grow with it.
  for (std::size_t i = 0; i < shared.size(); ++i) table[i] = shared[i];
  table[11] = ToolArgument{.name = "output", .description = "SVG file to write.", .required = true};
  return table;
}();

// `buckling` has a range and default of its own, apart from kBucklingModes, because here 0 is a
// meaningful request: a report without that chapter.
inline constexpr std::array<ToolArgument, 5> kExportDocxArguments{{
    tool_argument::kPath,
    {.name = "output", .description = "DOCX file to write.", .required = true},
    {.name = "buckling",
     .type = JsonType::Integer,
     .description = "Buckling modes per case and combination (0: no buckling chapter).",
     .default_value = whole(core::kDefaultReportBucklingModes),
     .minimum = whole(core::kReportBucklingModes.min),
     .maximum = whole(core::kReportBucklingModes.max)},
    {.name = "figures",
     .type = JsonType::Boolean,
     .description = "Embed the drawings (geometry, loads, deformed shape, N/V/M, buckling modes).",
     .default_value = true},
    {.name = "theme",
     .description = "Colors of the drawings.",
     .default_value = "color",
     .choices = documents::theme_choices},
}};

// `operations` needs at least one item, and each item's schema comes from kEditOperationFields.
// That lists only `op`, and object_schema does not forbid further members, so the other fields of
// an operation are neither described nor excluded.
inline constexpr std::array<ToolArgument, 4> kEditModelArguments{{
    tool_argument::kPath,
    {.name = "operations",
     .type = JsonType::Array,
     .minimum = whole(1),
     .items = edit_operation_items,
     .required = true},
    {.name = "create_if_missing",
     .type = JsonType::Boolean,
     .description = "Start an empty project when `path` does not exist.",
     .default_value = false},
    {.name = "dry_run",
     .type = JsonType::Boolean,
     .description = "Apply and validate, but write nothing.",
     .default_value = false},
}};

/// The one field of every edit operation's schema.
inline constexpr std::array<ToolArgument, 1> kEditOperationFields{
    {{.name = "op", .choices = edit_operation_names, .required = true}}};

}  // namespace corvalith::mcp
