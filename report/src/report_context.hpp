// What every chapter and figure of one report reads (the context) and the
// pictures of the package being built (the media).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/drawing/drawing_options.hpp"
#include "corvalith/drawing/png_rendering.hpp"
#include "docx/parts.hpp"

namespace corvalith::report {

/// The report title, the model, the units, the figures' theme and the figures switch.
struct ReportContext {
  std::string title;
  const core::Model& model;
  const core::UnitSettings& units;
  drawing::Theme theme = drawing::Theme::Color;
  bool figures = true;
};

/// The media files in the order added, the one set of render options, and the count of captioned figures.
struct ReportMedia {
  std::vector<MediaFile> files;
  drawing::PngRenderOptions render_options;
  std::uint32_t captioned_figures = 0;
};

}  // namespace corvalith::report
