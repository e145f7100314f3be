// The drawing of a model: page, layers in painting order, notes and title block.
#include "corvalith/drawing/model_drawing.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "corvalith/core/number_text.hpp"
#include "drawing_frame.hpp"
#include "layers.hpp"
#include "page_texts.hpp"
#include "unit_text.hpp"

namespace corvalith::drawing {
namespace {

// Assembles one SVG document from the layers that the options ask for, collecting on the way the
// notes that the title block prints. Every layer appends to the same writer, so the order of the
// calls is the painting order: diagram, structure, deformed shape, loads, reactions, and then the
// texts gathered in PageTexts. Layers that depend on results run only when the result belongs to
// the model's present revision. The title block comes last because it states what the earlier
// steps drew, left out or skipped.
std::string_view force_letter(InternalForce force) {
  switch (force) {
    case InternalForce::N:
      return "N";
    case InternalForce::V:
      return "V";
    case InternalForce::M:
      return "M";
  }
  return "M";
}

// Rounded down to 1, 2 or 5 times a power of ten.
double nice_scale(double raw) {
  // Needs a positive, finite value, which the caller checks. 37 gives p = 10 and m = 3.7, so the
  // result is 20.
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / p;
  if (m < 2.0) return p;
  if (m < 5.0) return 2.0 * p;
  return 5.0 * p;
}

std::string scale_text(double s) {
  // Three decimals would show such a small scale as 0.000 or 0.001, so it gets significant digits
  // instead.
  if (s > 0.0 && s < 0.001) return core::format_significant(3, s);
  if (s >= 10.0) return core::whole_number(s);
  // Trailing zeros go first and then a bare point: 2.500 becomes 2.5 and 2.000 becomes 2. The
  // zeros stop at the point, so digits before it are kept.
  std::string text = core::fixed_number(s, 3);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string join_notes(const std::vector<std::string>& notes) {
  std::string text;
  for (const std::string& note : notes) {
    if (!text.empty()) text += " · ";
    text += note;
  }
  return text;
}

}  // namespace

std::string draw_model_svg(const core::Model& model, const analysis::CaseResult* result,
                           const core::UnitSettings& units, const DrawingOptions& options) {
  const DrawingLayout layout = drawing_layout(model, options.width, options.height, options.title_block);
  const DrawingTransform& transform = layout.transform;
  const Palette& palette = palette_for(options.theme);
  // A fraction of the model size; zero, negative and non-finite values fall back to 0.1.
  const double fraction =
      std::isfinite(options.diagram_height) && options.diagram_height > 0.0 ? options.diagram_height : 0.1;
  // Null for a missing result and for one computed on another revision, so a stale result cannot
  // be drawn on changed geometry. The structure and the loads are drawn either way.
  const analysis::CaseResult* current = result && result->model_revision == model.revision ? result : nullptr;

  SvgWriter writer;
  writer.content.reserve(expected_svg_size(model));
  std::vector<std::string> notes;
  PageTexts page_texts(transform, options.title_block);
  write_document_start(writer, transform, palette);

  ReferenceMagnitudes references;
  if (current) references = result_reference_magnitudes(*current);
  if (current && options.force_diagram) {
    const InternalForce force = *options.force_diagram;
    // In model metres rather than pixels: a model size of 12 m and a fraction of 0.1 give 1.2 m.
    const double height = fraction * layout.model_size;
    const std::string_view letter = force_letter(force);
    if (write_diagram_group(writer, page_texts, *current, force, transform, units, palette, height, references)) {
      const double largest = largest_diagram_ordinate(*current, force);
      const std::string value = force == InternalForce::M ? drawing_moment_text(units.moment, 2, largest)
                                                          : drawing_force_text(units.force, 2, largest);
      notes.push_back(std::string(letter) + " diagram: largest |" + std::string(letter) + "| = " + value + " drawn " +
                      drawing_length_text(units.length, 2, height) + " high");
    } else {
      notes.push_back(std::string(letter) + " diagram: zero");
    }
  }

  // Follows the diagram so that members and nodes are painted over it.
  write_structure_group(writer, page_texts, model, transform, palette, options.labels);

  if (current && options.deformed) {
    std::optional<double> scale;
    // A usable scale from the options is taken as it is; only the automatic one is rounded.
    if (options.deformation_scale && std::isfinite(*options.deformation_scale) && *options.deformation_scale > 0.0) {
      scale = *options.deformation_scale;
    } else {
      const double d = largest_station_displacement(current->member_results, 0.0);
      // Aims the largest displacement at 8 % of the model size. For 10 m and 0.003 m this gives
      // about 267, rounded down to 200, so 0.6 m is drawn. With no displacement the division gives
      // infinity, which the next test rejects, and the note says so.
      const double raw = 0.08 * layout.model_size / d;
      if (std::isfinite(raw) && raw > 0.0) scale = nice_scale(raw);
    }
    if (scale) {
      write_result_layer_group(writer, "deformed", current->member_results, transform, palette, *scale);
      notes.push_back("Deformation ×" + scale_text(*scale));
    } else {
      notes.emplace_back("Deformation: no displacement");
    }
  }

  if (options.load_case) {
    write_loads_group(writer, page_texts, model, *options.load_case, transform, units, palette, notes);
  }

  if (current && options.reactions) {
    write_reactions_group(writer, page_texts, *current, model, transform, units, palette, references);
    // Needed only when neither a diagram nor a deformed shape was asked for, since those leave a
    // note of their own.
    if (!options.force_diagram && !options.deformed) notes.emplace_back("Support reactions");
  }
  // Has to follow every group that adds labels, and puts the texts on top of all of them.
  page_texts.write_texts(writer);
  if (result && !current) notes.emplace_back("Results are out of date for this model revision and are not drawn");
  // Read after the layers and texts, so that elements skipped in any of them are counted.
  if (writer.skipped > 0) {
    notes.push_back(std::to_string(writer.skipped) + " element(s) with non-finite coordinates not drawn");
  }

  TitleBlockTexts texts;
  texts.project_name = options.project_name;
  texts.title = options.title;
  texts.units_line = "Units: length " + std::string(core::unit_label(units.length)) + ", force " +
                     std::string(core::unit_label(units.force)) + ", moment " +
                     std::string(core::unit_label(units.moment)) + ", distributed load " +
                     std::string(core::unit_label(units.distributed_load)) + ", displacement " +
                     std::string(core::unit_label(units.displacement)) + ", rotation " +
                     std::string(core::unit_label(units.rotation)) +
                     ". Drawing scale 1 m = " + format_svg_coordinate(transform.scale) + " px.";
  texts.notes_line =
      notes.empty() ? (options.load_case ? "Geometry and loads only" : "Geometry only") : join_notes(notes);
  texts.revision_line = "Model revision " + std::to_string(model.revision);
  if (current) {
    texts.analysis_line = current->second_order
                              ? "Second-order (P-Δ/P-δ), " + std::to_string(current->second_order->iterations) +
                                    " iterations, " + std::to_string(current->second_order->member_subdivisions) +
                                    " parts per member"
                              : "First-order linear";
    texts.analysis_kept = 0;
  }
  if (options.title_block) write_title_block(writer, transform, palette, texts);
  write_document_end(writer);
  // The explicit move is needed because a member of a local object would otherwise be copied on
  // return.
  return std::move(writer.content);
}

}  // namespace corvalith::drawing
