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

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool holds_digit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A unit label as the drawings write it after a number (a display unit's, a temperature change's "K",
// the drawing scale's "px"), with the punctuation that may follow it.
bool unit_word(std::string_view word) {
  while (!word.empty() && (word.back() == ',' || word.back() == '.' || word.back() == ';' || word.back() == ')')) {
    word.remove_suffix(1);
  }
  return word == "K" || word == "px" || core::length_unit_from_label(word) || core::force_unit_from_label(word) ||
         core::moment_unit_from_label(word) || core::distributed_load_unit_from_label(word) ||
         core::stress_unit_from_label(word) || core::rotation_unit_from_label(word) ||
         core::area_unit_from_label(word) || core::inertia_unit_from_label(word);
}

// The lengths of the starts of the text that a cut may keep, ascending, from 0: before every word, and
// inside a word that is neither a number nor the unit after a number after each of its characters.
std::vector<std::size_t> cut_points(std::string_view text) {
  const std::vector<std::size_t> characters = core::grapheme_ends(text);
  std::vector<std::size_t> points{0};
  std::size_t character = 0;
  bool after_number = false;
  for (std::size_t begin = 0; begin < text.size();) {
    if (blank(text[begin])) {
      ++begin;
      continue;
    }
    std::size_t end = begin;
    while (end < text.size() && !blank(text[end])) ++end;
    const std::string_view word = text.substr(begin, end - begin);
    const bool number = holds_digit(word);
    const bool unit = after_number && unit_word(word);
    if (begin > 0 && std::binary_search(characters.begin(), characters.end(), begin)) {
      points.push_back(begin);
    }
    while (character < characters.size() && characters[character] <= begin) ++character;
    for (; character < characters.size() && characters[character] < end; ++character) {
      if (!number && !unit) points.push_back(characters[character]);
    }
    after_number = number;
    begin = end;
  }
  return points;
}

std::string with_ellipsis(std::string_view text, std::size_t length) {
  std::string_view start = text.substr(0, length);
  while (!start.empty() && blank(start.back())) start.remove_suffix(1);
  return std::string(start) + std::string(kEllipsis);
}

}  // namespace

double set_width(std::string_view text, double font_size) {
  return advance_em(text, 1.0) * font_size;
}

// The allowance multiplies the em before the size, as the drawings' sizes have always been computed.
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

double x_on_page(double x, TextAnchor anchor, std::string_view text, double font_size, double page_width,
                 TextWidths& widths) {
  double width = widths.text_width(text, font_size);
  if (width > page_width) width = widths.set_width(text, font_size);
  const double before = anchor_offset(anchor, width);
  const double left = std::max(std::min(x - before, page_width - width), 0.0);
  return left == x - before ? x : left + before;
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

// The search halves the list of places a cut may fall, so a long text takes a few shapings only;
// should kerning make a longer start narrower than a shorter one, the start found still fits.
std::string cut_text(std::string_view text, double font_size, double room, TextMeasure measure) {
  const std::vector<std::size_t> points = cut_points(text);
  std::size_t fits = 0;
  std::size_t beyond = points.size();
  while (beyond - fits > 1) {
    const std::size_t middle = fits + (beyond - fits) / 2;
    if (measure(with_ellipsis(text, points[middle]), font_size) <= room) {
      fits = middle;
    } else {
      beyond = middle;
    }
  }
  return with_ellipsis(text, points[fits]);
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
