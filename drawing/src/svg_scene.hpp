// The drawings' SVG read back into shapes for the rasteriser. Only the subset
// the drawings use is understood; anything else is refused with a message, so
// that nothing is ever silently left out of a picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"

namespace corvalith::drawing {

/// A colour with components 0..1.
struct SceneColour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

/// The paint of a shape, with the SVG defaults (black fill, no stroke).
struct ScenePaint {
  std::optional<SceneColour> fill = SceneColour{};
  std::optional<SceneColour> stroke;
  double stroke_width = 1.0;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  std::vector<double> dashes;
};

enum class ShapeKind { Line, Polyline, Polygon, Rect, Circle, Text };

enum class SceneAnchor { Start, Middle, End };

/// One element to paint, in document order.
struct SceneShape {
  ShapeKind kind = ShapeKind::Line;
  std::vector<double> coordinates;  ///< x1 y1 x2 y2; x y pairs; x y w h; cx cy r; x y
  ScenePaint paint;
  std::string text;  ///< the text of a text element, white space as SVG renders it
  double font_size = 16.0;
  SceneAnchor anchor = SceneAnchor::Start;
};

/// The document: its declared size, the mapping of its view box and its shapes.
struct SvgScene {
  double width = 0.0;
  double height = 0.0;
  double view_scale = 1.0;  ///< user units to document px
  double view_dx = 0.0;
  double view_dy = 0.0;
  std::vector<SceneShape> shapes;
};

/// Parses the SVG text; the error names the first thing outside the subset or the XML fault.
core::Expected<SvgScene, std::string> parse_svg_scene(std::string_view svg);

}  // namespace corvalith::drawing
