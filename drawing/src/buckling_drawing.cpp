// The drawing of one buckling mode over the structure, with its own title block.
#include "corvalith/drawing/buckling_drawing.hpp"

#include <string>

#include "corvalith/core/number_text.hpp"
#include "drawing_frame.hpp"
#include "layers.hpp"
#include "page_texts.hpp"
#include "unit_text.hpp"

namespace corvalith::drawing {

// Builds one SVG page in a single string: the structure first, the chosen mode's shape over it,
// then the page texts, the title block and the closing tag. Each branch of the mode choice settles
// both whether a shape is drawn and what the notes say. A request that cannot be met still yields
// a complete page with the structure, and the notes line gives the reason.
std::string draw_buckling_mode_svg(const core::Model& model, const analysis::BucklingResult& result,
                                   std::size_t mode_index, const core::UnitSettings& units,
                                   const DrawingOptions& options) {
  const DrawingLayout layout = drawing_layout(model, options.width, options.height, true);
  const DrawingTransform& transform = layout.transform;
  const Palette& palette = palette_for(options.theme);
  const double h = 0.08 * layout.model_size;

  SvgWriter writer;
  writer.content.reserve(expected_svg_size(model));
  write_document_start(writer, transform, palette);
  PageTexts page_texts(transform, true);
  write_structure_group(writer, page_texts, model, transform, palette, options.labels);

  const bool current = result.model_revision == model.revision;
  const std::size_t available = result.modes.size();
  TitleBlockTexts texts;
  texts.project_name = options.project_name;
  texts.title = options.title;
  texts.units_line = "Units: length " + std::string(core::unit_label(units.length)) + ", force " +
                     std::string(core::unit_label(units.force)) +
                     ". Drawing scale 1 m = " + format_svg_coordinate(transform.scale) + " px. " +
                     std::to_string(result.member_subdivisions) + " parts per member.";
  texts.revision_line = "Model revision " + std::to_string(model.revision);
  // Tested before the mode list, so an outdated result is reported as outdated even when it holds
  // no modes.
  if (!current) {
    texts.notes_line = "Results are out of date for this model revision and are not drawn";
  } else if (available == 0) {
    texts.notes_line = "No critical load factor: no member is in compression";
    texts.analysis_line = "Elastic buckling";
    texts.analysis_kept = 0;
  } else if (mode_index >= available) {
    // The index counts from 0 and the text from 1: index 3 with two modes reads "Mode 4 was not
    // computed (2 available)".
    texts.notes_line =
        "Mode " + std::to_string(mode_index + 1) + " was not computed (" + std::to_string(available) + " available)";
    texts.analysis_line = "Elastic buckling";
    texts.analysis_kept = 0;
  } else {
    const analysis::BucklingMode& mode = result.modes[mode_index];
    // A mode shape has no size of its own, so d is scaled to h: for a 10 m model and d = 2 the
    // factor is 0.8 / 2 = 0.4. A d of 0 takes h itself, which avoids dividing by zero.
    const double d = largest_station_displacement(mode.member_shapes, 0.0);
    write_result_layer_group(writer, "buckling-mode", mode.member_shapes, transform, palette, d > 0.0 ? h / d : h);
    texts.notes_line = "Mode shape normalized (dimensionless), drawn " + drawing_length_text(units.length, 2, h) +
                       " high; perfect structure, imperfections not included";
    texts.analysis_line = "Elastic buckling mode " + std::to_string(mode_index + 1) +
                          ", α_cr = " + core::format_significant(4, mode.load_factor);
    // Kept whole, so that fitted_row gives up the title's kept start before it cuts the load
    // factor.
    texts.analysis_kept = texts.analysis_line.size();
  }
  page_texts.write_texts(writer);
  write_title_block(writer, transform, palette, texts);
  write_document_end(writer);
  return std::move(writer.content);
}

}  // namespace corvalith::drawing
