// The SVG drawing of one elastic buckling mode over the structure.
#pragma once

#include <cstddef>
#include <string>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/drawing/drawing_options.hpp"

namespace corvalith::drawing {

/// The whole SVG document of mode `mode_index` (counted from 0); a mode that cannot be drawn is explained in its text.
std::string draw_buckling_mode_svg(const core::Model& model, const analysis::BucklingResult& result,
                                   std::size_t mode_index, const core::UnitSettings& units,
                                   const DrawingOptions& options);

}  // namespace corvalith::drawing
