// What one drawing shows: the record every caller starts from by its defaults
// and changes field by field, and the named kinds it uses.
#pragma once

#include <optional>
#include <string>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/drawing/page_size.hpp"

namespace corvalith::drawing {

/// The result layer asked of a drawing request.
enum class DiagramKind { None, Deformed, N, V, M, Buckling };

/// The colours of a drawing: the colour palette, or black and greys for printing.
enum class Theme { Color, Print };

/// The internal-force diagram drawn along the members.
enum class InternalForce { N, V, M };

/// What one SVG drawing shows; the size is clamped and non-finite values replaced when drawn.
struct DrawingOptions {
  std::optional<core::Id> load_case;        ///< the load case whose loads are drawn
  std::optional<double> deformation_scale;  ///< used when finite and > 0, else automatic
  std::string project_name;                 ///< first line of the title block
  std::string title;                        ///< second line of the title block
  double width = kDefaultPageWidth;         ///< page width (px)
  double height = kDefaultPageHeight;       ///< page height (px)
  double diagram_height = 0.1;              ///< largest ordinate as a fraction of the larger model extent
  Theme theme = Theme::Color;
  bool labels = true;       ///< node and member labels
  bool deformed = false;    ///< draw the deformed shape
  bool reactions = false;   ///< draw the support reactions
  bool title_block = true;  ///< reserve the bottom band and write the title block
  std::optional<InternalForce> force_diagram;
};

}  // namespace corvalith::drawing
