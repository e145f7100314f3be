// The page of a drawing: palettes, size, layout, the document frame and the title block.
#include "drawing_frame.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "corvalith/core/model_geometry.hpp"
#include "corvalith/drawing/page_size.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

constexpr Palette kColorPalette{"#fafaf8", "#222c38", "#465260", "#222c38", "#3c4652", "#464e5a", "#b91e46",
                                "#14823c", "#cc33aa", "#7fb3e6", "#e69a8f", "#2a4a6a", "#222c38"};
constexpr Palette kPrintPalette{"#ffffff", "#000000", "#333333", "#000000", "#000000", "#333333", "#000000",
                                "#000000", "#555555", "#cccccc", "#999999", "#000000", "#000000"};

constexpr double kMargin = 40.0;
constexpr double kTitleBand = 94.0;

// The font sizes of a row's start text and end text: as given while both fit the room with 10 px
// between them, else both reduced by one factor (to the 0.01 px written) until they do.
std::pair<double, double> shared_row_sizes(std::string_view start, double start_size, std::string_view end,
                                           double end_size, double room) {
  const double start_width = text_width(start, start_size);
  const double end_width = text_width(end, end_size);
  const double gap = start.empty() || end.empty() ? 0.0 : 10.0;
  if (!(start_width + end_width + gap > room)) return {start_size, end_size};
  const double factor = std::max(room - gap, 0.0) / (start_width + end_width);
  const auto reduced = [factor](double size) { return std::max(std::floor(size * factor * 100.0) / 100.0, 0.01); };
  return {reduced(start_size), reduced(end_size)};
}

}  // namespace

const Palette& palette_for(Theme theme) {
  return theme == Theme::Print ? kPrintPalette : kColorPalette;
}

double max_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

double page_width(double width) {
  return std::isfinite(width) ? std::clamp(width, kDrawnPage.min_width, kDrawnPage.max_side) : kDefaultPageWidth;
}

double page_height(double height) {
  return std::isfinite(height) ? std::clamp(height, kDrawnPage.min_height, kDrawnPage.max_side) : kDefaultPageHeight;
}

DrawingLayout drawing_layout(const core::Model& model, double width, double height, bool title_block) {
  DrawingLayout layout;
  DrawingTransform& t = layout.transform;
  t.width = page_width(width);
  t.height = page_height(height);
  double ex = 10.0;
  double ey = 10.0;
  t.reference = {5.0, 5.0};
  if (const auto box = core::model_bounding_box(model)) {
    ex = box->max_x - box->min_x;
    ey = box->max_y - box->min_y;
    t.reference = {(box->min_x + box->max_x) / 2.0, (box->min_y + box->max_y) / 2.0};
    layout.model_size = max_ignoring_nan(max_ignoring_nan(ex, ey), 1e-6);
  }
  const double band = title_block ? kTitleBand : 0.0;
  const double l = max_ignoring_nan(max_ignoring_nan(ex, ey), 1e-6);
  const double fx = std::max(ex, 0.05 * l) + 0.3 * l;
  const double fy = std::max(ey, 0.05 * l) + 0.3 * l;
  const double aw = std::max(t.width - 2.0 * kMargin, 1.0);
  const double ah = std::max(t.height - 2.0 * kMargin - band, 1.0);
  const double sx = aw / fx;
  const double sy = ah / fy;
  t.scale = std::isnan(sy) ? sx : std::min(sx, sy);
  t.origin = {t.width / 2.0, kMargin + ah / 2.0};
  return layout;
}

void write_document_start(SvgWriter& writer, const DrawingTransform& transform, const Palette& palette) {
  std::string& out = writer.content;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  append_svg_coordinate(out, transform.width);
  out += "\" height=\"";
  append_svg_coordinate(out, transform.height);
  out += "\" viewBox=\"0 0 ";
  append_svg_coordinate(out, transform.width);
  out += ' ';
  append_svg_coordinate(out, transform.height);
  out += "\" font-family=\"sans-serif\">\n";
  svg_rect(writer, {0.0, 0.0}, transform.width, transform.height, filled(palette.background));
}

void write_document_end(SvgWriter& writer) {
  writer.content += "</svg>\n";
}

double title_block_top(const DrawingTransform& transform) {
  return transform.height - 122.0;
}

void write_title_block(SvgWriter& writer, const DrawingTransform& transform, const Palette& palette,
                       const TitleBlockTexts& texts) {
  const double y0 = title_block_top(transform);
  const double w = std::max(transform.width - 2.0 * kMargin, 1.0);
  // The texts stand 10 px inside the frame on either side; on a narrow page a line that would
  // cross the frame, or meet the other text of its row, is set smaller instead.
  const double room = w - 20.0;
  const auto [project_size, revision_size] =
      shared_row_sizes(texts.project_name, 15.0, texts.revision_line, 10.0, room);
  const auto [title_size, analysis_size] = shared_row_sizes(texts.title, 12.0, texts.analysis_line, 10.0, room);
  writer.content += "<g id=\"title-block\">\n";
  svg_rect(writer, {kMargin, y0}, w, 82.0, outline(palette.text, 1.0));
  svg_text(writer, {50.0, y0 + 20.0}, palette.text, TextAnchor::Start, texts.project_name, project_size);
  svg_text(writer, {50.0, y0 + 38.0}, palette.text, TextAnchor::Start, texts.title, title_size);
  svg_text(writer, {50.0, y0 + 54.0}, palette.text, TextAnchor::Start, texts.units_line,
           fitting_font_size(texts.units_line, 10.0, room));
  svg_text(writer, {50.0, y0 + 70.0}, palette.text, TextAnchor::Start, texts.notes_line,
           fitting_font_size(texts.notes_line, 10.0, room));
  svg_text(writer, {w + 30.0, y0 + 20.0}, palette.text, TextAnchor::End, texts.revision_line, revision_size);
  svg_text(writer, {w + 30.0, y0 + 38.0}, palette.text, TextAnchor::End, texts.analysis_line, analysis_size);
  writer.content += "</g>\n";
}

std::size_t expected_svg_size(const core::Model& model) {
  // Roughly what a member with its labels, diagram and deformed shape takes, and a node with its support.
  return 4096 + 2048 * model.members.size() + 512 * model.nodes.size() + 1024 * model.member_loads.size() +
         256 * model.nodal_loads.size();
}

}  // namespace corvalith::drawing
