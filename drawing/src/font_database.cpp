// The embedded font: loaded from memory with FreeType, shaped with HarfBuzz
// through its OpenType functions so that metrics are exact font units.
#include "font_database.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include "embedded_font.hpp"

namespace corvalith::drawing {

// Owns the FreeType and HarfBuzz handles of one font and uses them to place the glyphs of a text
// and to trace the shape of a glyph. load_embedded_font_database comes first and hands back an
// object even when loading fails; the error text then holds the reason, and the missing handles
// make shape_text and glyph_outline return empty results. Both work in unscaled font units, so
// positions and outlines combine without conversion. Outlines arrive through four callbacks that
// append to one step list by way of a shared sink.
class FontDatabase {
 public:
  FontDatabase() = default;
  FontDatabase(const FontDatabase&) = delete;
  FontDatabase& operator=(const FontDatabase&) = delete;
  ~FontDatabase() {
    // The order matters: the HarfBuzz font holds a reference to the face, and the face lives
    // inside the library. Closing the library first would free the face that the other two calls
    // still touch.
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  std::string error;
  // Stays at 1000 when loading fails, so font_units_per_em still returns a non-zero value.
  double units_per_em = 1000.0;
};

namespace {

// The state the callbacks share during one decomposition. FreeType passes only the new points, so
// the current point is kept here for conic_to, which needs the start of its segment.
struct OutlineSink {
  std::vector<OutlineStep>* steps;
  double x = 0.0;
  double y = 0.0;
  bool open = false;
};

OutlineSink& sink_of(void* user) {
  return *static_cast<OutlineSink*>(user);
}

int move_to(const FT_Vector* to, void* user) {
  OutlineSink& sink = sink_of(user);
  // FreeType does not report the end of a contour, so the start of the next one closes the one
  // before; glyph_outline closes the last.
  if (sink.open) sink.steps->push_back({OutlineStep::Kind::Close});
  sink.steps->push_back({OutlineStep::Kind::Move, static_cast<double>(to->x), static_cast<double>(to->y)});
  sink.x = static_cast<double>(to->x);
  sink.y = static_cast<double>(to->y);
  sink.open = true;
  // Zero tells FreeType to go on; another value would stop the decomposition.
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  OutlineSink& sink = sink_of(user);
  sink.steps->push_back({OutlineStep::Kind::Line, static_cast<double>(to->x), static_cast<double>(to->y)});
  sink.x = static_cast<double>(to->x);
  sink.y = static_cast<double>(to->y);
  return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  OutlineSink& sink = sink_of(user);
  sink.steps->push_back({OutlineStep::Kind::Cubic, static_cast<double>(c1->x), static_cast<double>(c1->y),
                         static_cast<double>(c2->x), static_cast<double>(c2->y), static_cast<double>(to->x),
                         static_cast<double>(to->y)});
  sink.x = static_cast<double>(to->x);
  sink.y = static_cast<double>(to->y);
  return 0;
}

// A quadratic segment is the cubic with its control points two thirds of the way to the quadratic one.
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  OutlineSink& sink = sink_of(user);
  const double qx = static_cast<double>(control->x);
  const double qy = static_cast<double>(control->y);
  const double ex = static_cast<double>(to->x);
  const double ey = static_cast<double>(to->y);
  // From (0, 0) with control (30, 60) to (60, 0), the cubic's control points become (20, 40) and
  // (40, 40).
  sink.steps->push_back({OutlineStep::Kind::Cubic, sink.x + 2.0 / 3.0 * (qx - sink.x),
                         sink.y + 2.0 / 3.0 * (qy - sink.y), ex + 2.0 / 3.0 * (qx - ex), ey + 2.0 / 3.0 * (qy - ey), ex,
                         ey});
  sink.x = ex;
  sink.y = ey;
  return 0;
}

}  // namespace

std::shared_ptr<const FontDatabase> load_embedded_font_database(std::string& family, std::string& error) {
  auto fonts = std::make_shared<FontDatabase>();
  // FreeType reads from these bytes for as long as the face lives and does not copy them; they are
  // part of the program image, so they outlast it.
  const std::span<const std::uint8_t> bytes = embedded_font_bytes();
  if (FT_Init_FreeType(&fonts->library) != 0) {
    fonts->error = "the font library cannot be started";
  } else if (FT_New_Memory_Face(fonts->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &fonts->face) !=
             0) {
    fonts->error = "the embedded font cannot be read";
  } else {
    fonts->units_per_em = fonts->face->units_per_EM > 0 ? fonts->face->units_per_EM : 1000.0;
    hb_face_t* face = hb_ft_face_create_referenced(fonts->face);
    fonts->font = hb_font_create(face);
    // Drops only the local reference; the font keeps its own, and through it the FreeType face.
    hb_face_destroy(face);
    const int upem = static_cast<int>(fonts->units_per_em);
    // With the scale equal to the units per em, HarfBuzz positions come out as font units, the
    // same as the unscaled outlines.
    hb_font_set_scale(fonts->font, upem, upem);
    if (fonts->face->family_name != nullptr) family = fonts->face->family_name;
  }
  // Assigned on every path, so a success also clears an old message; `family` keeps the caller's
  // value when no name was read.
  error = fonts->error;
  return fonts;
}

const std::string& font_database_error(const FontDatabase& fonts) {
  return fonts.error;
}

double font_units_per_em(const FontDatabase& fonts) {
  return fonts.units_per_em;
}

double font_max_advance(const FontDatabase& fonts) {
  return fonts.face ? static_cast<double>(fonts.face->max_advance_width) : fonts.units_per_em;
}

ShapedText shape_text(const FontDatabase& fonts, std::string_view text) {
  ShapedText shaped;
  if (!fonts.font || text.empty()) return shaped;
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  // Sets direction, script and language from the buffer's content, which hb_shape needs and which
  // are not set elsewhere.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(fonts.font, buffer, nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  double pen_x = 0.0;
  double pen_y = 0.0;
  shaped.glyphs.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    // The offset shifts this glyph alone, while the advance moves the pen for those after it.
    // Advances of 500 and 600 put the glyphs at 0 and 500 and give a total of 1100.
    shaped.glyphs.push_back({info[i].codepoint, pen_x + position[i].x_offset, pen_y + position[i].y_offset});
    // After shaping, `codepoint` holds a glyph id rather than a character, and id 0 is the font's
    // placeholder.
    if (info[i].codepoint == 0) {
      ++shaped.missing;
      shaped.missing_advance += position[i].x_advance;
    }
    pen_x += position[i].x_advance;
    pen_y += position[i].y_advance;
  }
  shaped.advance = pen_x;
  // `info` and `position` point into the buffer, so it can go only after the loop.
  hb_buffer_destroy(buffer);
  return shaped;
}

std::vector<OutlineStep> glyph_outline(const FontDatabase& fonts, std::uint32_t glyph) {
  std::vector<OutlineStep> steps;
  if (!fonts.face) return steps;
  // Without scaling, the points stay in font units. The load overwrites the face's one glyph slot,
  // so the steps are copied out before another glyph is loaded.
  if (FT_Load_Glyph(fonts.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return steps;
  if (fonts.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return steps;
  FT_Outline_Funcs funcs{};
  funcs.move_to = move_to;
  funcs.line_to = line_to;
  funcs.conic_to = conic_to;
  funcs.cubic_to = cubic_to;
  OutlineSink sink{&steps};
  FT_Outline_Decompose(&fonts.face->glyph->outline, &funcs, &sink);
  if (sink.open) steps.push_back({OutlineStep::Kind::Close});
  return steps;
}

}  // namespace corvalith::drawing
