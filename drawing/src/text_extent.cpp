// Text widths from the embedded font's advances, as the renderer sets the texts, and the fitting of a
// text into its room.
#include "text_extent.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "corvalith/core/unicode_text.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/core/utf8.hpp"
#include "corvalith/core/white_space.hpp"
#include "font_database.hpp"

namespace corvalith::drawing {
namespace {

constexpr std::string_view kEllipsis = "…";

// The font is read once and never changes: it is part of the program, like its code.
const FontDatabase* measuring_font() {
  static const std::shared_ptr<const FontDatabase> fonts = [] {
    std::string family;
    std::string error;
    std::shared_ptr<const FontDatabase> loaded = load_embedded_font_database(family, error);
    return error.empty() ? loaded : nullptr;
  }();
  return fonts.get();
}

// The advance in em, a code point the font lacks taken at `missing_em` or, when that is negative, at the
// width of the font's placeholder.
double advance_em(std::string_view text, double missing_em) {
  const FontDatabase* fonts = measuring_font();
  if (!fonts) return 0.6 * static_cast<double>(core::code_point_count(text));
  const ShapedText shaped = shape_text(*fonts, text);
  const double per_em = font_units_per_em(*fonts);
  if (missing_em < 0.0) return shaped.advance / per_em;
  return (shaped.advance - shaped.missing_advance) / per_em + missing_em * static_cast<double>(shaped.missing);
}

// A sign, which belongs to the number whose first digit follows it.
bool sign(char32_t c) {
  return c == U'+' || c == U'-' || c == U'\u2212';
}

// A decimal or group separator, which belongs to a number only between two of its digits.
bool separator(char32_t c) {
  return c == U'.' || c == U',' || c == U'\u066B' || c == U'\u066C';
}

// A unit label as the drawings write it after a number (a display unit's, a temperature change's "K",
// the drawing scale's "px"), with the punctuation that may follow it.
bool unit_word(std::string_view word) {
  while (!word.empty() && (word.back() == ',' || word.back() == '.' || word.back() == ';' || word.back() == ')')) {
    word.remove_suffix(1);
  }
  if (word.empty()) return false;
  return word == "K" || word == "px" || core::length_unit_from_label(word) || core::force_unit_from_label(word) ||
         core::moment_unit_from_label(word) || core::distributed_load_unit_from_label(word) ||
         core::stress_unit_from_label(word) || core::rotation_unit_from_label(word) ||
         core::area_unit_from_label(word) || core::inertia_unit_from_label(word);
}

// The code points of a text and the byte at which each starts, the text's length last; a byte that is
// no UTF-8 stands as a code point that is neither a digit nor a blank.
struct CodePoints {
  std::vector<char32_t> points;
  std::vector<std::size_t> begins;
};

CodePoints code_points_of(std::string_view text) {
  CodePoints out;
  for (std::size_t at = 0; at < text.size();) {
    const core::Utf8Step step = core::utf8_step(text, at);
    out.points.push_back(step.valid ? step.code_point : 0);
    out.begins.push_back(at);
    at += step.length;
  }
  out.begins.push_back(text.size());
  return out;
}

// The bytes [begin, end) of a number and of the unit word right after it, which a cut keeps or gives up
// together.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  /// Where the unit word follows the number after blanks: the number's end, and the end of the first of
  /// those blanks, where a cut may end with the blank kept, so that the number reads whole; else 0.
  std::size_t number = 0;
  std::size_t number_and_blank = 0;
};

// The numbers of the text in order: a run of decimal digits of any script with the sign just before it,
// the separators between its digits and the exponent core's number texts write ("1.5e-7"), and the unit
// word after it, whether written on to it ("20mm") or after blanks ("17.99 kN", "12.5\u00A0m").
std::vector<Span> number_spans(std::string_view text) {
  const CodePoints cps = code_points_of(text);
  const std::size_t n = cps.points.size();
  const auto digit = [&](std::size_t i) { return i < n && core::is_decimal_digit(cps.points[i]); };
  const auto white = [&](std::size_t i) { return core::is_white_space(cps.points[i]); };
  std::vector<Span> spans;
  for (std::size_t i = 0; i < n;) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    const std::size_t first = i > 0 && sign(cps.points[i - 1]) ? i - 1 : i;
    std::size_t end = i;
    for (;;) {
      while (digit(end)) ++end;
      if (end < n && separator(cps.points[end]) && digit(end + 1)) {
        ++end;
      } else if (end < n && (cps.points[end] == U'e' || cps.points[end] == U'E') &&
                 (digit(end + 1) || (end + 1 < n && sign(cps.points[end + 1]) && digit(end + 2)))) {
        end += digit(end + 1) ? 1 : 2;
      } else {
        break;
      }
    }
    std::size_t word = end;
    while (word < n && white(word)) ++word;
    std::size_t word_end = word;
    while (word_end < n && !white(word_end)) ++word_end;
    std::size_t number = 0;
    std::size_t number_and_blank = 0;
    if (unit_word(text.substr(cps.begins[word], cps.begins[word_end] - cps.begins[word]))) {
      if (word > end) {
        number = cps.begins[end];
        number_and_blank = cps.begins[end + 1];
      }
      end = word_end;
    }
    spans.push_back({cps.begins[first], cps.begins[end], number, number_and_blank});
    i = end;
  }
  return spans;
}

// A place where a cut may end: the length of the start it keeps, and whether the blank at its end stays
// before the "…".
struct CutPoint {
  std::size_t length = 0;
  bool keeps_blank = false;
};

// The places where a cut may end, ascending, from 0: after each whole character (grapheme cluster) that
// does not lie inside a number or between a number and its unit; and after a number whose unit follows
// a blank, with that blank kept or, where even the blank leaves no room, without it. A number that
// cannot keep its unit so keeps its digits, and where there is room the blank before the "…" shows
// that none is missing: "drawn 0.96 …" cannot be read as a longer number, "drawn 0.96…" might.
std::vector<CutPoint> cut_points(std::string_view text) {
  const std::vector<Span> spans = number_spans(text);
  std::vector<CutPoint> points{{0}};
  auto span = spans.begin();
  for (const std::size_t end : core::grapheme_ends(text)) {
    if (end >= text.size()) break;
    while (span != spans.end() && span->end <= end) ++span;
    if (span == spans.end() || span->begin >= end || end == span->number) {
      points.push_back({end});
    } else if (end == span->number_and_blank) {
      points.push_back({end, true});
    }
  }
  return points;
}

std::string cut_at(std::string_view text, const CutPoint& point) {
  if (point.keeps_blank) return std::string(text.substr(0, point.length)) + std::string(kEllipsis);
  return cut_after(text, point.length);
}

// The index of the longest start among points[first] and those after it that fits the room with "…"
// after it, or `first` where none does. The search halves the list, so a long text takes a few
// shapings only; should kerning make a longer start narrower than a shorter one, the start found
// still fits.
std::size_t longest_fitting(std::string_view text, const std::vector<CutPoint>& points, std::size_t first,
                            double font_size, double room, TextMeasure measure) {
  std::size_t fits = first;
  std::size_t beyond = points.size();
  while (beyond - fits > 1) {
    const std::size_t middle = fits + (beyond - fits) / 2;
    if (measure(cut_at(text, points[middle]), font_size) <= room) {
      fits = middle;
    } else {
      beyond = middle;
    }
  }
  return fits;
}

}  // namespace

double set_width(std::string_view text, double font_size) {
  return advance_em(text, 1.0) * font_size;
}

// The allowance multiplies the em before the size: the order of the operations fixes the last bit of
// every size fitted from this width, and so the sizes that stored drawings hold.
double text_width(std::string_view text, double font_size) {
  return kViewerAllowance * advance_em(text, 1.0) * font_size;
}

double placeholder_text_width(std::string_view text, double font_size) {
  return kViewerAllowance * advance_em(text, -1.0) * font_size;
}

bool TextBox::overlaps(const TextBox& o) const {
  return std::min(right, o.right) - std::max(left, o.left) > 0.0 &&
         std::min(bottom, o.bottom) - std::max(top, o.top) > 0.0;
}

double anchor_offset(TextAnchor anchor, double width) {
  switch (anchor) {
    case TextAnchor::Start:
      return 0.0;
    case TextAnchor::Middle:
      return width / 2.0;
    case TextAnchor::End:
      return width;
  }
  return 0.0;
}

double TextWidths::em(std::string_view text) {
  const auto found = ems_.find(text);
  if (found != ems_.end()) return found->second;
  return ems_.emplace(std::string(text), advance_em(text, 1.0)).first->second;
}

double TextWidths::set_width(std::string_view text, double font_size) {
  return em(text) * font_size;
}

double TextWidths::text_width(std::string_view text, double font_size) {
  return kViewerAllowance * em(text) * font_size;
}

TextBox text_box_of_width(Point at, TextAnchor anchor, double width, double font_size) {
  const double left = at.x - anchor_offset(anchor, width);
  return {left, left + width, at.y - kTextAscent * font_size, at.y + kTextDescent * font_size};
}

double text_width_bound(std::string_view text, double font_size) {
  const FontDatabase* fonts = measuring_font();
  // A code point the font lacks is measured 1 em wide, which no glyph's advance may undercut.
  const double widest = fonts ? std::max(font_max_advance(*fonts) / font_units_per_em(*fonts), 1.0) : 0.6;
  return kViewerAllowance * widest * static_cast<double>(core::code_point_count(text)) * font_size;
}

std::string cut_text(std::string_view text, double font_size, double room, TextMeasure measure) {
  const std::vector<CutPoint> points = cut_points(text);
  return cut_at(text, points[longest_fitting(text, points, 0, font_size, room, measure)]);
}

std::optional<std::string> cut_text_keeping(std::string_view text, std::size_t kept, double font_size, double room,
                                            TextMeasure measure) {
  if (!(measure(text, font_size) > room)) return std::string(text);
  const std::vector<CutPoint> points = cut_points(text);
  const auto first = static_cast<std::size_t>(
      std::lower_bound(points.begin(), points.end(), kept,
                       [](const CutPoint& point, std::size_t length) { return point.length < length; }) -
      points.begin());
  if (first == points.size() || measure(cut_at(text, points[first]), font_size) > room) return std::nullopt;
  return cut_at(text, points[longest_fitting(text, points, first, font_size, room, measure)]);
}

std::string cut_after(std::string_view text, std::size_t length) {
  return std::string(core::trim_white_space_end(text.substr(0, length))) + std::string(kEllipsis);
}

std::size_t through_first_number(std::string_view text) {
  const std::vector<Span> spans = number_spans(text);
  return spans.empty() ? 0 : spans.front().end;
}

double written_size(double size) {
  return std::floor(size * 100.0) / 100.0;
}

double size_to_fit(double width, double font_size, double room) {
  return written_size(font_size * std::max(room, 0.0) / width);
}

FittedText fitted_text(std::string_view text, double font_size, double room, TextMeasure measure) {
  const double width = measure(text, font_size);
  if (!(width > room)) return {std::string(text), font_size};
  const double smallest = std::min(font_size, kSmallestFontSize);
  const double fitted = size_to_fit(width, font_size, room);
  if (fitted >= smallest) return {std::string(text), fitted};
  return {cut_text(text, smallest, room, measure), smallest};
}

}  // namespace corvalith::drawing
