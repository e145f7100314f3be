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

// The two texts of a row, the start text at the left and the end text at the right, with 10 px between
// them: as given while both fit the room. Else only a text that does not fit its own room is made to fit
// it (fitted_text). The end text keeps its size while it takes at most half the row, and the start text
// has the rest; a longer end text leaves the start text half the row, or, where the start text would be
// cut there, what the end text leaves at the smallest size. The end text then has what the start text
// leaves. So a long project name shrinks beside the revision, which keeps its size, and a long analysis
// line shrinks beside a short title.
std::pair<FittedText, FittedText> fitted_row(std::string_view start, double start_size, std::string_view end,
                                             double end_size, double room) {
  const double end_width = text_width(end, end_size);
  const double gap = start.empty() || end.empty() ? 0.0 : 10.0;
  if (!(text_width(start, start_size) + end_width + gap > room)) {
    return {{std::string(start), start_size}, {std::string(end), end_size}};
  }
  const double shared = room - gap;
  const double half = shared / 2.0;
  FittedText fitted_start = fitted_text(start, start_size, std::max(shared - end_width, half));
  if (end_width > half && fitted_start.text != start) {
    const double end_smallest = text_width(end, std::min(end_size, kSmallestFontSize));
    fitted_start = fitted_text(start, start_size, std::max(shared - end_smallest, half));
  }
  FittedText fitted_end = fitted_text(end, end_size, shared - text_width(fitted_start.text, fitted_start.font_size));
  return {std::move(fitted_start), std::move(fitted_end)};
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

TitleBlockFrame title_block_frame(const DrawingTransform& transform) {
  return {{kMargin, transform.height - 122.0}, std::max(transform.width - 2.0 * kMargin, 1.0), 82.0};
}

void write_title_block(SvgWriter& writer, const DrawingTransform& transform, const Palette& palette,
                       const TitleBlockTexts& texts) {
  const TitleBlockFrame frame = title_block_frame(transform);
  const double y0 = frame.origin.y;
  const double w = frame.width;
  // The texts stand 10 px inside the frame on either side; on a narrow page a line that would
  // cross the frame, or meet the other text of its row, is set smaller or cut instead.
  const double room = w - 20.0;
  const auto [project, revision] = fitted_row(texts.project_name, 15.0, texts.revision_line, 10.0, room);
  const auto [title, analysis] = fitted_row(texts.title, 12.0, texts.analysis_line, 10.0, room);
  const FittedText units = fitted_text(texts.units_line, 10.0, room);
  const FittedText notes = fitted_text(texts.notes_line, 10.0, room);
  const auto line = [&](double x, double dy, TextAnchor anchor, const FittedText& text) {
    svg_text(writer, {x, y0 + dy}, palette.text, anchor, text.text, text.font_size);
  };
  writer.content += "<g id=\"title-block\">\n";
  svg_rect(writer, frame.origin, w, frame.height, outline(palette.text, 1.0));
  line(50.0, 20.0, TextAnchor::Start, project);
  line(50.0, 38.0, TextAnchor::Start, title);
  line(50.0, 54.0, TextAnchor::Start, units);
  line(50.0, 70.0, TextAnchor::Start, notes);
  line(w + 30.0, 20.0, TextAnchor::End, revision);
  line(w + 30.0, 38.0, TextAnchor::End, analysis);
  writer.content += "</g>\n";
}

std::size_t expected_svg_size(const core::Model& model) {
  // Roughly what a member with its labels, diagram and deformed shape takes, and a node with its support.
  return 4096 + 2048 * model.members.size() + 512 * model.nodes.size() + 1024 * model.member_loads.size() +
         256 * model.nodal_loads.size();
}

}  // namespace corvalith::drawing
