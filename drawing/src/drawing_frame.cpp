// The page of a drawing: palettes, size, layout, the document frame and the title block.
#include "drawing_frame.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "corvalith/core/model_geometry.hpp"
#include "page_size_internal.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

constexpr Palette kColorPalette{"#fafaf8", "#222c38", "#465260", "#222c38", "#3c4652", "#464e5a", "#b91e46",
                                "#14823c", "#cc33aa", "#7fb3e6", "#e69a8f", "#2a4a6a", "#222c38"};
constexpr Palette kPrintPalette{"#ffffff", "#000000", "#333333", "#000000", "#000000", "#333333", "#000000",
                                "#000000", "#555555", "#cccccc", "#999999", "#000000", "#000000"};

constexpr double kMargin = 40.0;
constexpr double kTitleBand = 94.0;

// The size at which a text, measured by placeholder_text_width, fits the room: the given size when it
// fits, else smaller as the drawing writes it (size_to_fit), and never 0.
double shrunk_size(double width, double font_size, double room) {
  if (!(width > room)) return font_size;
  return std::max(size_to_fit(width, font_size, room), 0.01);
}

// An empty text is written too, and with its size: no element of the block is set below the smallest size.
bool readable(double font_size) {
  return font_size >= kSmallestFontSize;
}

// A line of the block alone in its row: at its given size, or the shrunk size, where that is readable,
// else fitted into the room (never below 6 px, then cut).
FittedText fitted_line(std::string_view text, double font_size, double room) {
  const double size = shrunk_size(placeholder_text_width(text, font_size), font_size, room);
  if (readable(size)) return {std::string(text), size};
  return fitted_text(text, font_size, room);
}

// A text of a row at its size, and the length of its start that it keeps ahead of the other text.
struct RowText {
  std::string_view text;
  double size = 0.0;
  std::size_t kept = 0;

  // The kept start alone, cut after it where the text goes on.
  std::string kept_start() const { return kept < text.size() ? cut_after(text, kept) : std::string(text); }
};

// The two texts of a row, the start text at the left and the end text at the right, with 10 px between
// them: as given while both fit the room, else both set smaller by one factor while that leaves both
// readable. Below that, the end text, which holds the revision or the analysis, is set at the smallest
// size, and the row gives up, in this order, the start text beyond its kept start (the title's name),
// the end text beyond its kept start (the analysis's clauses, then its iteration count), the start
// text's kept start (the title's kind and id), and last the end text's kept start (a buckling factor),
// so that a drawing says what it shows as long as the row has room for that. The start text gives way
// smaller, never below 6 px, then cut.
std::pair<FittedText, FittedText> fitted_row(const RowText& start, const RowText& end, double room) {
  const double start_width = placeholder_text_width(start.text, start.size);
  const double end_width = placeholder_text_width(end.text, end.size);
  const double gap = start.text.empty() || end.text.empty() ? 0.0 : 10.0;
  if (!(start_width + end_width + gap > room)) {
    return {{std::string(start.text), start.size}, {std::string(end.text), end.size}};
  }
  const double factor = std::max(room - gap, 0.0) / (start_width + end_width);
  const auto reduced = [factor](double size) { return std::max(written_size(size * factor), 0.01); };
  if (readable(reduced(start.size)) && readable(reduced(end.size))) {
    return {{std::string(start.text), reduced(start.size)}, {std::string(end.text), reduced(end.size)}};
  }
  if (end.text.empty()) return {fitted_text(start.text, start.size, room), {std::string(), end.size}};
  if (start.text.empty()) return {{std::string(), start.size}, fitted_text(end.text, end.size, room)};
  const double smallest_end = std::min(end.size, kSmallestFontSize);
  FittedText fitted_start = fitted_text(start.text, start.size, room - gap - text_width(end.text, smallest_end));
  const bool start_kept =
      fitted_start.text == start.text || fitted_start.text.size() >= start.kept + std::string_view("…").size();
  if (!start_kept) {
    FittedText kept_start{start.kept_start(), std::min(start.size, kSmallestFontSize)};
    const double end_room = room - gap - text_width(kept_start.text, kept_start.font_size);
    if (std::optional<std::string> cut = cut_text_keeping(end.text, end.kept, smallest_end, end_room)) {
      return {std::move(kept_start), FittedText{std::move(*cut), smallest_end}};
    }
    // Not even the end text's kept start fits beside the start text's: the start text gives way to it.
    fitted_start = fitted_text(start.text, start.size, room - gap - text_width(end.kept_start(), smallest_end));
  }
  FittedText fitted_end =
      fitted_text(end.text, smallest_end, room - gap - text_width(fitted_start.text, fitted_start.font_size));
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
  // cross the frame, or meet the other text of its row, is set smaller, or cut where even the
  // smallest readable size is too large.
  const double room = w - 20.0;
  // The project's name gives way to the revision; the title keeps its kind and id ("Load combination 2")
  // ahead of all of the analysis line but the start its builder keeps.
  const auto [project, revision] =
      fitted_row({texts.project_name, 15.0, 0}, {texts.revision_line, 10.0, texts.revision_line.size()}, room);
  const auto [title, analysis] = fitted_row({texts.title, 12.0, through_first_number(texts.title)},
                                            {texts.analysis_line, 10.0, texts.analysis_kept}, room);
  const FittedText units = fitted_line(texts.units_line, 10.0, room);
  const FittedText notes = fitted_line(texts.notes_line, 10.0, room);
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
