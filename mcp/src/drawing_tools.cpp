// The two drawing tools: `export_svg` writes the drawing to a file and
// `render_preview` returns it inline as a PNG image with a one-line caption.
// Both read their drawing arguments the same way and draw with the same builder
// as `export-svg`.

#include <fmt/format.h>

#include <cmath>

#include "base64.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/documents/choices.hpp"
#include "corvalith/documents/svg_export.hpp"
#include "corvalith/drawing/page_size.hpp"
#include "corvalith/drawing/png_rendering.hpp"
#include "tool_arguments.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

using documents::build_svg_drawing;
using documents::DiagramKind;
using documents::SvgExportArgs;
using documents::Theme;
using documents::write_atomically;

namespace {

using nlohmann::json;

// The drawing arguments of a checked argument object.
ArgResult<SvgExportArgs> parse_drawing_arguments(const json& arguments) {
  // The reads leave with a message at the first argument that is refused, so their order decides
  // which mistake is reported.
  CORVALITH_TRY(case_name, optional_string_arg(arguments, "case"));
  CORVALITH_TRY(combination, optional_string_arg(arguments, "combination"));
  CORVALITH_TRY(diagram, diagram_arg(arguments, "diagram"));
  // The same range constant bounds `modes` in the buckling tool, so both tools accept the same
  // numbers.
  CORVALITH_TRY(mode, optional_integer_in_range_arg(arguments, "mode", core::kBucklingModes));
  CORVALITH_TRY(theory, theory_arg(arguments, "theory"));
  CORVALITH_TRY(reactions, optional_bool_arg(arguments, "reactions"));
  CORVALITH_TRY(labels, optional_bool_arg(arguments, "labels"));
  CORVALITH_TRY(theme, theme_arg(arguments, "theme"));
  CORVALITH_TRY(width, optional_number_arg(arguments, "width"));
  CORVALITH_TRY(height, optional_number_arg(arguments, "height"));
  // Leaves at most one of the two set, which selection_caption relies on when it tests them in
  // turn.
  CORVALITH_TRY_VOID(check_case_or_combination(case_name, combination));
  SvgExportArgs args;
  args.case_name = std::move(case_name);
  args.combination = std::move(combination);
  // Width and height fall back separately, so giving one keeps the default of the other.
  args.width = width.value_or(drawing::kDefaultPageWidth);
  args.height = height.value_or(drawing::kDefaultPageHeight);
  // Filled in whatever the diagram is; the preview's caption shows it for Buckling only.
  args.mode = mode.value_or(core::kDefaultBucklingModes);
  args.diagram = diagram.value_or(DiagramKind::None);
  // Stays optional, so the builder can tell an omitted theory from a chosen one.
  args.theory = theory;
  args.reactions = reactions.value_or(false);
  args.labels = labels.value_or(true);
  args.theme = theme.value_or(Theme::Color);
  return args;
}

// The switch has no default branch, so compilers that warn about unhandled enumerators can point
// out a new diagram kind. The return after it covers a value outside the listed ones.
std::string preview_layer_caption(DiagramKind diagram, std::uint64_t mode) {
  switch (diagram) {
    case DiagramKind::None:
      return "geometry and loads";
    case DiagramKind::Deformed:
      return "deformed shape";
    case DiagramKind::N:
      return "axial force N";
    case DiagramKind::V:
      return "shear force V";
    case DiagramKind::M:
      return "bending moment M";
    case DiagramKind::Buckling:
      return fmt::format("buckling mode {}", mode);
  }
  return "geometry and loads";
}

// In a preview the message "x" ends up as "error: cannot render the drawing: x", because
// render_preview_tool adds the front part.
std::string render_error_text(std::string_view message) {
  return fmt::format("cannot render the drawing: {}", message);
}

// With neither name given the selection is described in words, as the arguments hold no name to
// quote.
std::string selection_caption(const SvgExportArgs& args) {
  if (args.case_name) return fmt::format("load case `{}`", *args.case_name);
  if (args.combination) return fmt::format("load combination `{}`", *args.combination);
  return "the first active load case";
}

// The preview result, or the failure message of the steps before drawing and of the rendering.
core::Expected<json, std::string> preview(const json& arguments) {
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  CORVALITH_TRY(args, parse_drawing_arguments(arguments));
  // Checked before the drawing is built, so an oversized request costs no building or rendering. A
  // side equal to the limit passes. export_svg_tool does not apply this limit, hence the advice in
  // the message.
  if (args.width > drawing::kPreviewMaxSide || args.height > drawing::kPreviewMaxSide) {
    return core::unexpected(
        fmt::format("a preview is at most {} px a side; use export_svg for larger drawings", drawing::kPreviewMaxSide));
  }
  auto svg = build_svg_drawing(path, args);
  // Returned as a finished result with the flag set, not as an unexpected value, so the builder's
  // lines appear without "error: " before them.
  if (!svg) return tool_text_result(joined_lines(svg.error().lines), true);
  auto png = drawing::render_svg_to_png(drawing::png_render_options(), *svg, 1.0F);
  if (!png) return core::unexpected(render_error_text(png.error()));
  // The size is taken from the rendered image, not from the arguments, so it describes what is
  // delivered. The byte count is that of the PNG before base64, which turns 3000 bytes into 4000
  // characters.
  const std::string caption =
      fmt::format("Drawing of {}, {}, layer: {}, {}\u00D7{} px PNG ({} bytes).", path, selection_caption(args),
                  preview_layer_caption(args.diagram, args.mode), png->width, png->height, png->bytes.size());
  // JSON strings cannot carry arbitrary bytes, so the image travels as base64 text.
  json image{{"data", base64_encode(png->bytes)}, {"mimeType", "image/png"}, {"type", "image"}};
  json text{{"text", caption}, {"type", "text"}};
  return json{{"content", json::array({std::move(image), std::move(text)})}, {"isError", false}};
}

}  // namespace

ToolOutcome export_svg_tool(const json& arguments) {
  CORVALITH_TRY(path, required_path_arg(arguments, "path"));
  CORVALITH_TRY(output, required_path_arg(arguments, "output"));
  CORVALITH_TRY(args, parse_drawing_arguments(arguments));
  auto svg = build_svg_drawing(path, args);
  // Leaves before anything is written, so a failed drawing does not replace an existing output
  // file.
  if (!svg) return ToolText{joined_lines(svg.error().lines), true};
  if (auto written = write_atomically(output, *svg); !written) {
    // As an unexpected value this gets "error: " put before it by tool_outcome_result, unlike the
    // builder's lines above.
    return core::unexpected(cannot_write_text(output, written.error()));
  }
  // The size of the string counts bytes, not characters, so text outside ASCII counts more than
  // once per character.
  return ToolText{fmt::format("wrote {} ({} bytes)", output, svg->size()), false};
}

// Answers with the complete JSON result because a ToolOutcome holds text only and could not carry
// an image. call_tool returns such a result as it is, so the "error: " prefix has to be added
// here.
json render_preview_tool(const json& arguments) {
  auto result = preview(arguments);
  if (!result) return tool_text_result("error: " + result.error(), true);
  // The result is a local that is not used again, so moving out of it spares a copy of the long
  // base64 text.
  return std::move(*result);
}

}  // namespace corvalith::mcp
