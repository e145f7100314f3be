// The one font of the renderer, loaded from the bytes built into the library:
// shaping with HarfBuzz and glyph outlines from FreeType, no system font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvalith/drawing/png_rendering.hpp"

namespace corvalith::drawing {

/// One shaped glyph: its id and its pen position in font units.
struct PlacedGlyph {
  std::uint32_t glyph = 0;
  double x = 0.0;
  double y = 0.0;
};

/// A shaped line of text in font units.
struct ShapedText {
  std::vector<PlacedGlyph> glyphs;
  double advance = 0.0;
  std::size_t missing = 0;       ///< glyphs the font lacks, set as its placeholder
  double missing_advance = 0.0;  ///< the advance of those placeholders
};

/// One step of a glyph outline in font units (y up).
struct OutlineStep {
  enum class Kind : std::uint8_t { Move, Line, Cubic, Close } kind = Kind::Move;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
};

/// Builds the database of the embedded font; `error` is set when the font cannot be read.
std::shared_ptr<const FontDatabase> load_embedded_font_database(std::string& family, std::string& error);

/// The load error of a database, empty when the font is usable.
const std::string& font_database_error(const FontDatabase& fonts);

/// Font units per em.
double font_units_per_em(const FontDatabase& fonts);

/// The largest advance of any glyph, in font units.
double font_max_advance(const FontDatabase& fonts);

/// The UTF-8 text shaped left to right as the text's script asks.
ShapedText shape_text(const FontDatabase& fonts, std::string_view text);

/// The outline of a glyph; empty for a blank one.
std::vector<OutlineStep> glyph_outline(const FontDatabase& fonts, std::uint32_t glyph);

}  // namespace corvalith::drawing
