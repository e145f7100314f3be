// Text widths from the embedded font's advances, as the renderer sets the texts.
#include "text_extent.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "corvalith/core/utf8.hpp"
#include "font_database.hpp"

namespace corvalith::drawing {
namespace {

constexpr double kOtherFontAllowance = 1.2;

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

}  // namespace

double text_width(std::string_view text, double font_size) {
  const FontDatabase* fonts = measuring_font();
  const double ems = fonts ? shape_text(*fonts, text).advance / font_units_per_em(*fonts)
                           : 0.6 * static_cast<double>(core::code_point_count(text));
  return kOtherFontAllowance * ems * font_size;
}

double text_width_bound(std::string_view text, double font_size) {
  const FontDatabase* fonts = measuring_font();
  const double widest = fonts ? font_max_advance(*fonts) / font_units_per_em(*fonts) : 0.6;
  return kOtherFontAllowance * widest * static_cast<double>(core::code_point_count(text)) * font_size;
}

double fitting_font_size(std::string_view text, double font_size, double room) {
  const double width = text_width(text, font_size);
  if (!(width > room)) return font_size;
  const double fitted = std::floor(font_size * std::max(room, 0.0) / width * 100.0) / 100.0;
  return std::max(fitted, 0.01);
}

double x_on_page(double x, TextAnchor anchor, std::string_view text, double font_size, double page_width) {
  const double width = text_width(text, font_size);
  const double before = anchor == TextAnchor::Start ? 0.0 : anchor == TextAnchor::Middle ? width / 2.0 : width;
  const double left = std::max(std::min(x - before, page_width - width), 0.0);
  return left == x - before ? x : left + before;
}

}  // namespace corvalith::drawing
