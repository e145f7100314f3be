// What every drawing shares: the colours of a theme, the page and its uniform
// scale from model metres to pixels, the document's frame and the title block.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvalith/core/model.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/drawing/drawing_options.hpp"
#include "svg_writer.hpp"

namespace corvalith::drawing {

/// The thirteen colour slots of a theme.
struct Palette {
  std::string_view background;
  std::string_view member;
  std::string_view member_light;
  std::string_view node;
  std::string_view support;
  std::string_view label;
  std::string_view load;
  std::string_view reaction;
  std::string_view deformed;
  std::string_view diagram_positive;
  std::string_view diagram_negative;
  std::string_view diagram_outline;
  std::string_view text;
};

/// The colours of the theme.
const Palette& palette_for(Theme theme);

/// The mapping from model coordinates (m, y up) to page coordinates (px, y down).
struct DrawingTransform {
  core::Point2 reference;  ///< the model point drawn at the origin
  Point origin;            ///< its page position
  double width = 0.0;      ///< page size after clamping
  double height = 0.0;
  double scale = 1.0;  ///< px per m

  /// The page position of a model point.
  Point apply(double x, double y) const {
    return {origin.x + (x - reference.x) * scale, origin.y - (y - reference.y) * scale};
  }
};

/// The transform of a page and the model size Lm that diagram and deformation heights follow.
struct DrawingLayout {
  DrawingTransform transform;
  double model_size = 1.0;
};

/// The page width as drawn: the default when not finite, else clamped to kDrawnPage.
double page_width(double width);
/// The page height as drawn: the default when not finite, else clamped to kDrawnPage.
double page_height(double height);
/// The model centred in the page less its margins and, with the title block, the band below.
DrawingLayout drawing_layout(const core::Model& model, double width, double height, bool title_block);

/// The larger of two values, NaN counting as absent.
double max_ignoring_nan(double a, double b);

/// The six texts of the title block, and how much of the analysis line its row keeps.
struct TitleBlockTexts {
  std::string project_name;
  std::string title;
  std::string units_line;
  std::string notes_line;
  std::string revision_line;
  std::string analysis_line;
  /// The length of the analysis line's start that its row keeps at every width, ahead of the title's kind
  /// and id ("Load case 1"): all of it (the default) where the line states the drawing's result, a
  /// buckling factor; none where it names the analysis only, which then gives way to the id.
  std::size_t analysis_kept = std::string::npos;
};

/// The XML declaration, the opening `svg` element and the background rectangle.
void write_document_start(SvgWriter& writer, const DrawingTransform& transform, const Palette& palette);
/// The closing `svg` element.
void write_document_end(SvgWriter& writer);
/// The frame of the title block: 40 px in from either side of the page, 82 px high, its top edge 122 px
/// above the page's bottom edge (12 px below the drawing area).
struct TitleBlockFrame {
  Point origin;  ///< the top left corner
  double width = 0.0;
  double height = 0.0;
};
/// The title block's frame on the transform's page.
TitleBlockFrame title_block_frame(const DrawingTransform& transform);
/// The "title-block" group: the frame and its six texts.
void write_title_block(SvgWriter& writer, const DrawingTransform& transform, const Palette& palette,
                       const TitleBlockTexts& texts);

/// A first guess of the size of a drawing's text, so that it is built in one allocation.
std::size_t expected_svg_size(const core::Model& model);

}  // namespace corvalith::drawing
