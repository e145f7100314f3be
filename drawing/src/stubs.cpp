// Placeholder bodies until the drawing layers land.
#include "corvalith/drawing/buckling_drawing.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/drawing/png_rendering.hpp"

namespace corvalith::drawing {

// Empty definitions that let callers link: both drawing functions give an empty string, the
// options are default-made, and render_svg_to_png returns an error whatever its input, so callers
// must handle that failure.
class FontDatabase {};

std::string draw_model_svg(const core::Model&, const analysis::CaseResult*, const core::UnitSettings&,
                           const DrawingOptions&) {
  return {};
}
std::string draw_buckling_mode_svg(const core::Model&, const analysis::BucklingResult&, std::size_t,
                                   const core::UnitSettings&, const DrawingOptions&) {
  return {};
}
PngRenderOptions png_render_options() {
  return {};
}
core::Expected<PngImage, std::string> render_svg_to_png(const PngRenderOptions&, std::string_view, float) {
  return core::unexpected(std::string("not implemented yet"));
}

}  // namespace corvalith::drawing
