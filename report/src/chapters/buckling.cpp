// The buckling chapter.
#include "chapters/buckling.hpp"

#include "chapters/results.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/drawing/buckling_drawing.hpp"
#include "figures.hpp"

namespace corvalith::report {
namespace {

// The first mode's drawing is always 900 × 640 px, whatever the model's proportions.
constexpr double kModeWidthPx = 900.0;
// Fixed like the width, so every mode figure takes the same space on the page.
constexpr double kModeHeightPx = 640.0;

// The mode number is the position in `modes` plus one; nothing is sorted here, so the table shows
// the modes in the order the result holds them.
void factors_table(DocumentBody& body, const analysis::BucklingResult& result) {
  ReportTableData table;
  table.header = {"Mode", "\u03B1_cr", "Relative residual"};
  table.right_aligned = {false, true, true};
  for (std::size_t i = 0; i < result.modes.size(); ++i) {
    table.rows.push_back({std::to_string(i + 1), core::format_significant(4, result.modes[i].load_factor),
                          core::scientific_number(result.modes[i].residual, 2)});
  }
  write_report_table(body, table);
}

}  // namespace

// Each result gets a heading, then either one sentence or the factor table, the subdivision note
// and the figure. The text parts cannot fail, so the figure is the one step with an error to pass
// on.
core::Expected<void, ReportError> chapter_buckling(DocumentBody& body, ReportMedia& media, const ReportContext& context,
                                                   const std::vector<const analysis::BucklingResult*>& results) {
  heading_paragraph(body, 1, "Elastic buckling");
  styled_paragraph(body, "Normal",
                   "Linearized elastic buckling of the reference state of each load case or combination: the loads "
                   "multiplied by the critical load factor \u03B1_cr buckle the structure. Mode shapes are normalized "
                   "and dimensionless.");
  for (const analysis::BucklingResult* result : results) {
    const std::string title = result_set_title(context.model, result->source);
    styled_paragraph(body, "Heading2", title);
    // This guard also protects the code below, which draws mode index 0 and reads modes[0] for the
    // caption; both need at least one mode.
    if (result->modes.empty()) {
      styled_paragraph(body, "Normal", "No member is in compression: no critical load factor exists.");
      continue;
    }
    factors_table(body, *result);
    styled_paragraph(
        body, "Normal",
        "Computed with " + std::to_string(result->member_subdivisions) + " internal parts per frame member.");
    // Switching figures off skips only the drawing: the heading, the factors and the subdivision
    // note of this result are already in the body.
    if (!context.figures) continue;
    drawing::DrawingOptions options;
    options.project_name = context.title;
    options.title = title;
    options.width = kModeWidthPx;
    options.height = kModeHeightPx;
    options.theme = context.theme;
    options.labels = false;
    options.title_block = true;
    // The index 0 is the same mode that the caption and the first table row call mode 1.
    const std::string svg = drawing::draw_buckling_mode_svg(context.model, *result, 0, context.units, options);
    const std::string caption =
        "Buckling mode 1, \u03B1_cr = " + core::format_significant(4, result->modes[0].load_factor) + ", " + title +
        ".";
    // The first failing figure ends the chapter at once. Paragraphs appended before it stay in the
    // body, so after an error the body holds a partial chapter.
    if (auto done = embed_figure(media, body, svg, caption); !done) return done;
  }
  return {};
}

}  // namespace corvalith::report
