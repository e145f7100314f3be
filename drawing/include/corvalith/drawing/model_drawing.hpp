// The SVG drawing of a model with the loads of one case and one static result layer.
#pragma once

#include <string>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/drawing/drawing_options.hpp"

namespace corvalith::drawing {

/// The whole SVG document; `result` may be null, and is drawn only when its revision is the model's.
std::string draw_model_svg(const core::Model& model, const analysis::CaseResult* result,
                           const core::UnitSettings& units, const DrawingOptions& options);

}  // namespace corvalith::drawing
