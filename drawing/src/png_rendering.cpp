// Rasterising a drawing with cairo at a uniform scale and encoding it as PNG.
#include "corvalith/drawing/png_rendering.hpp"

#include <cairo.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "corvalith/core/number_text.hpp"
#include "font_database.hpp"
#include "svg_scene.hpp"

namespace corvalith::drawing {
namespace {

// Turns SVG text into PNG bytes through one in-memory cairo surface. render_svg_to_png checks its
// input, parses the SVG into a scene, sizes the surface and sets one transform, under which each
// shape is painted in scene order, so later shapes cover earlier ones. Shapes build a path that
// paint_path fills and strokes, while text goes through a TextPainter that lives for one rendering
// and keeps the glyph outlines it has met. The shapes share the cairo context, so each leaves the
// current path empty for the next. Failures come back as error strings.
constexpr std::uint32_t kMaxSide = 16384;

// Pixels of a side: the ceiling in single precision, saturated into 32 bits as a cast would.
std::uint32_t pixel_side(float side) {
  const float up = std::ceil(side);
  // Written as a negation so that NaN gives 0 too, which the caller refuses as an empty picture;
  // 100.2 gives 101.
  if (!(up > 0.0F)) return 0;
  // This bound is 2^32, the first float past the 32-bit range, where the cast below would be
  // undefined.
  if (up >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(up);
}

void set_colour(cairo_t* cr, const SceneColour& c) {
  cairo_set_source_rgb(cr, c.red, c.green, c.blue);
}

void apply_stroke_style(cairo_t* cr, const ScenePaint& paint) {
  cairo_set_line_width(cr, paint.stroke_width);
  cairo_set_line_cap(cr, paint.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                         : paint.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, paint.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                          : paint.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
  // SVG's default miter limit is 4 and cairo's is 10, so without this line sharp corners would
  // grow longer spikes.
  cairo_set_miter_limit(cr, 4.0);
  // Cairo puts the context into an error state for a pattern of zeros only, which would stop all
  // later drawing. Dashes {4, 2} sum to 6 and are used; {0, 0} or an empty list gives a solid
  // line, as in SVG.
  double total = 0.0;
  for (const double d : paint.dashes) total += d;
  if (total > 0.0) {
    cairo_set_dash(cr, paint.dashes.data(), static_cast<int>(paint.dashes.size()), 0.0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0.0);
  }
}

// Fills, then strokes the current path, as SVG paints a shape.
void paint_path(cairo_t* cr, const ScenePaint& paint, bool fillable) {
  if (fillable && paint.fill) {
    set_colour(cr, *paint.fill);
    // Keeps the path, since the stroke below needs the same one.
    cairo_fill_preserve(cr);
  }
  if (paint.stroke && paint.stroke_width > 0.0) {
    set_colour(cr, *paint.stroke);
    apply_stroke_style(cr, paint);
    cairo_stroke_preserve(cr);
  }
  // The preserving calls leave the path in place; without this the next shape would be added to it
  // and paint it again.
  cairo_new_path(cr);
}

class TextPainter {
 public:
  explicit TextPainter(const FontDatabase& fonts) : fonts_(fonts), units_(font_units_per_em(fonts)) {}

  void paint(cairo_t* cr, const SceneShape& shape) {
    if (!shape.paint.fill || shape.text.empty()) return;
    // Shaping works in font units, and k brings them to the scene's units. With 1000 units per em
    // and font size 12, k is 0.012, so an advance of 2500 is 30 wide: a Middle anchor starts the
    // text 15 to the left of its point, an End anchor 30.
    const ShapedText shaped = shape_text(fonts_, shape.text);
    const double k = shape.font_size / units_;
    double x = shape.coordinates[0];
    if (shape.anchor == SceneAnchor::Middle) x -= shaped.advance * k / 2.0;
    if (shape.anchor == SceneAnchor::End) x -= shaped.advance * k;
    const double y = shape.coordinates[1];
    cairo_new_path(cr);
    for (const PlacedGlyph& g : shaped.glyphs) {
      cairo_save(cr);
      cairo_translate(cr, x + g.x * k, y - g.y * k);
      // Font outlines have y pointing up and the page has it down, hence the negative scale, and
      // the minus on the glyph's own y above.
      cairo_scale(cr, k, -k);
      for (const OutlineStep& s : outline(g.glyph)) {
        switch (s.kind) {
          case OutlineStep::Kind::Move:
            cairo_move_to(cr, s.x1, s.y1);
            break;
          case OutlineStep::Kind::Line:
            cairo_line_to(cr, s.x1, s.y1);
            break;
          case OutlineStep::Kind::Cubic:
            cairo_curve_to(cr, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
            break;
          case OutlineStep::Kind::Close:
            cairo_close_path(cr);
            break;
        }
      }
      // Restores the transform but not the path, which cairo keeps outside the saved state, so the
      // glyphs gather in one path and a single fill paints the whole text.
      cairo_restore(cr);
    }
    set_colour(cr, *shape.paint.fill);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }

 private:
  // Outlines are stored in font units, so one entry per glyph serves every font size. The returned
  // reference stays valid as the map grows, because unordered_map never moves its elements.
  const std::vector<OutlineStep>& outline(std::uint32_t glyph) {
    auto found = outlines_.find(glyph);
    if (found == outlines_.end()) found = outlines_.emplace(glyph, glyph_outline(fonts_, glyph)).first;
    return found->second;
  }

  // Held by reference, so the database must outlive the painter.
  const FontDatabase& fonts_;
  double units_;
  std::unordered_map<std::uint32_t, std::vector<OutlineStep>> outlines_;
};

void paint_shape(cairo_t* cr, const SceneShape& shape, TextPainter& text) {
  const std::vector<double>& c = shape.coordinates;
  switch (shape.kind) {
    case ShapeKind::Line:
      cairo_move_to(cr, c[0], c[1]);
      cairo_line_to(cr, c[2], c[3]);
      // A line encloses no area, so its fill is ignored.
      paint_path(cr, shape.paint, false);
      break;
    case ShapeKind::Polyline:
    case ShapeKind::Polygon:
      // Fewer than two points draw nothing. In the loop below, an odd value at the end is left
      // out: with five values only the point at 2 and 3 is added.
      if (c.size() < 4) break;
      cairo_move_to(cr, c[0], c[1]);
      for (std::size_t i = 2; i + 1 < c.size(); i += 2) cairo_line_to(cr, c[i], c[i + 1]);
      if (shape.kind == ShapeKind::Polygon) cairo_close_path(cr);
      paint_path(cr, shape.paint, true);
      break;
    case ShapeKind::Rect:
      if (c[2] <= 0.0 || c[3] <= 0.0) break;  // SVG draws no rectangle of zero size
      cairo_rectangle(cr, c[0], c[1], c[2], c[3]);
      paint_path(cr, shape.paint, true);
      break;
    case ShapeKind::Circle:
      if (c[2] <= 0.0) break;
      // Without a fresh sub-path, cairo would join any current point to the start of the arc with
      // a straight line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, c[0], c[1], c[2], 0.0, 2.0 * std::numbers::pi);
      cairo_close_path(cr);
      paint_path(cr, shape.paint, true);
      break;
    case ShapeKind::Text:
      text.paint(cr, shape);
      break;
  }
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

struct ContextRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using ContextHandle = std::unique_ptr<cairo_t, ContextRelease>;

// Why cairo could not make the surface or its context: memory that ran out says so, in cairo's own words for
// a failure of painting or encoding; any other cause means that this picture cannot be had.
std::string creation_error(cairo_status_t status) {
  if (status == CAIRO_STATUS_NO_MEMORY) return "out of memory";
  return "empty drawing";
}

cairo_status_t append_png_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto& bytes = *static_cast<std::vector<std::uint8_t>*>(closure);
  // Cairo delivers the PNG in pieces, in order, so each is appended to what came before.
  bytes.insert(bytes.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PngRenderOptions png_render_options() {
  PngRenderOptions options;
  std::string error;
  // The error text is not passed on; render_svg_to_png checks the fonts itself before it draws.
  options.fonts = load_embedded_font_database(options.default_family, error);
  return options;
}

core::Expected<PngImage, std::string> render_svg_to_png(const PngRenderOptions& options, std::string_view svg,
                                                        float scale) {
  if (!std::isfinite(scale) || !(scale > 0.0F)) {
    return core::unexpected("invalid scale " + core::plain_number_f32(scale));
  }
  if (!options.fonts) return core::unexpected(std::string("the renderer options hold no font"));
  if (const std::string& error = font_database_error(*options.fonts); !error.empty()) {
    return core::unexpected(error);
  }
  CORVALITH_TRY(scene, parse_svg_scene(svg));
  const auto w = static_cast<float>(scene.width);
  const auto h = static_cast<float>(scene.height);
  const std::uint32_t width = pixel_side(w * scale);
  const std::uint32_t height = pixel_side(h * scale);
  // Also keeps both sides small enough for the casts to int below.
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
    return core::unexpected("a " + std::to_string(width) + "×" + std::to_string(height) +
                            " px picture is empty or larger than " + std::to_string(kMaxSide) + " px");
  }
  // cairo hands out an object in an error state rather than none, and the handles free either kind;
  // they also free both when painting runs out of memory.
  const SurfaceHandle surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
  if (const cairo_status_t made = cairo_surface_status(surface.get()); made != CAIRO_STATUS_SUCCESS) {
    return core::unexpected(creation_error(made));
  }
  {
    const ContextHandle context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    if (const cairo_status_t made = cairo_status(cr); made != CAIRO_STATUS_SUCCESS) {
      return core::unexpected(creation_error(made));
    }
    // Cairo applies the latest transform to a point first: view scale, then view offset, then
    // output scale. With view_scale 2, view_dx 5 and scale 3, x = 10 becomes 20, 25 and finally
    // 75.
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, scene.view_dx, scene.view_dy);
    cairo_scale(cr, scene.view_scale, scene.view_scale);
    TextPainter text(*options.fonts);
    for (const SceneShape& shape : scene.shapes) paint_shape(cr, shape, text);
    // A context that failed while painting (out of memory) stops drawing: its picture would lack shapes.
    if (const cairo_status_t painted = cairo_status(cr); painted != CAIRO_STATUS_SUCCESS) {
      return core::unexpected(std::string(cairo_status_to_string(painted)));
    }
  }
  cairo_surface_flush(surface.get());

  PngImage image;
  // The size is the drawing's own, before scaling; width and height are the pixels made from it.
  image.size = {w, h};
  image.width = width;
  image.height = height;
  const cairo_status_t written = cairo_surface_write_to_png_stream(surface.get(), append_png_bytes, &image.bytes);
  if (written != CAIRO_STATUS_SUCCESS) return core::unexpected(std::string(cairo_status_to_string(written)));
  return image;
}

}  // namespace corvalith::drawing
