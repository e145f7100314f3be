// The page sizes of a drawing: the default and what a request may ask for, each written once for the
// option defaults, the checks, the help and the tool schemas.
#pragma once

namespace corvalith::drawing {

/// The smallest page and its largest side, in px.
struct PageBounds {
  double min_width = 0.0;
  double min_height = 0.0;
  double max_side = 0.0;

  /// Written so that NaN fails every comparison and is refused.
  [[nodiscard]] constexpr bool contains(double width, double height) const {
    return width >= min_width && width <= max_side && height >= min_height && height <= max_side;
  }
};

/// The page a drawing has when nobody asks for another, in px.
inline constexpr double kDefaultPageWidth = 1200.0;
inline constexpr double kDefaultPageHeight = 850.0;

/// The page sizes a drawing request accepts (`export-svg`, the drawing tools).
inline constexpr PageBounds kRequestedPage{240.0, 200.0, 10000.0};
/// The largest side of a preview, which travels inline as a PNG image in one reply.
inline constexpr double kPreviewMaxSide = 3000.0;

}  // namespace corvalith::drawing
