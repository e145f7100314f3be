// Text widths from the embedded font's advances, as the renderer sets the texts.
#include "text_extent.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "corvalith/core/utf8.hpp"
#include "font_database.hpp"

namespace corvalith::drawing {
namespace {

constexpr double kOtherFontAllowance = 1.2;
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

// The longest start of the text, cut after a whole character and without the blanks before the cut, that
// fits the room with "…" after it. The search halves the count of characters, so a long text takes a few
// shapings only; should kerning make a longer start narrower than a shorter one, the start found still fits.
std::string cut_text(std::string_view text, double font_size, double room) {
  std::vector<std::size_t> ends;  // the byte after each character
  for (std::size_t at = 0; at < text.size();) {
    at += core::utf8_step(text, at).length;
    ends.push_back(at);
  }
  const auto with_ellipsis = [&](std::size_t count) {
    std::string_view start = text.substr(0, count == 0 ? 0 : ends[count - 1]);
    while (start.ends_with(' ')) start.remove_suffix(1);
    return std::string(start) + std::string(kEllipsis);
  };
  std::size_t fits = 0;
  std::size_t beyond = ends.size();
  while (beyond - fits > 1) {
    const std::size_t middle = fits + (beyond - fits) / 2;
    if (text_width(with_ellipsis(middle), font_size) <= room) {
      fits = middle;
    } else {
      beyond = middle;
    }
  }
  return with_ellipsis(fits);
}

}  // namespace

double text_width(std::string_view text, double font_size) {
  const FontDatabase* fonts = measuring_font();
  const double ems = fonts ? shape_text(*fonts, text).advance / font_units_per_em(*fonts)
                           : 0.6 * static_cast<double>(core::code_point_count(text));
  return kOtherFontAllowance * ems * font_size;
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

TextBox text_box_of_width(Point at, TextAnchor anchor, double width, double font_size) {
  const double left = at.x - anchor_offset(anchor, width);
  return {left, left + width, at.y - kTextAscent * font_size, at.y + kTextDescent * font_size};
}

TextBox text_box(Point at, TextAnchor anchor, std::string_view text, double font_size) {
  return text_box_of_width(at, anchor, text_width(text, font_size), font_size);
}

double text_width_bound(std::string_view text, double font_size) {
  const FontDatabase* fonts = measuring_font();
  const double widest = fonts ? font_max_advance(*fonts) / font_units_per_em(*fonts) : 0.6;
  return kOtherFontAllowance * widest * static_cast<double>(core::code_point_count(text)) * font_size;
}

FittedText fitted_text(std::string_view text, double font_size, double room) {
  const double width = text_width(text, font_size);
  if (!(width > room)) return {std::string(text), font_size};
  const double smallest = std::min(font_size, kSmallestFontSize);
  const double fitted = std::floor(font_size * std::max(room, 0.0) / width * 100.0) / 100.0;
  if (fitted >= smallest) return {std::string(text), fitted};
  return {cut_text(text, smallest, room), smallest};
}

}  // namespace corvalith::drawing
