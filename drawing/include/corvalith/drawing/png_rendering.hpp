// Raster pictures of the program's own SVG drawings, set in the one embedded
// font; nothing of the machine (fonts, configuration, files) is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"

namespace corvalith::drawing {

/// The drawing's own size as its document declares it (px).
struct DrawingSize {
  float width = 0.0F;
  float height = 0.0F;
  friend bool operator==(const DrawingSize&, const DrawingSize&) = default;
};

/// A rendered picture.
struct PngImage {
  std::vector<std::uint8_t> bytes;  ///< the PNG file
  DrawingSize size;                 ///< the drawing's width and height
  std::uint32_t width = 0;          ///< pixels
  std::uint32_t height = 0;         ///< pixels
};

/// The loaded embedded font; built by png_render_options, shared by its copies.
class FontDatabase;

/// What every rendering of one request uses: the font database and the family "sans-serif" stands for.
struct PngRenderOptions {
  std::shared_ptr<const FontDatabase> fonts;
  std::string default_family;
};

/// Options whose font database holds only the embedded font, also the default and "sans-serif" family.
PngRenderOptions png_render_options();

/// Renders the SVG text at a uniform scale and encodes it as PNG, or the error text.
core::Expected<PngImage, std::string> render_svg_to_png(const PngRenderOptions& options, std::string_view svg,
                                                        float scale);

}  // namespace corvalith::drawing
