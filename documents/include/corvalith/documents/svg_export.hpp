// One drawing request, the same for `export-svg` and the drawing tools: check,
// load, select, analyse what the layer needs, and draw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/limits.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/command_failure.hpp"
#include "corvalith/drawing/drawing_options.hpp"
#include "corvalith/drawing/page_size.hpp"

namespace corvalith::documents {

/// The arguments of one drawing request.
struct SvgExportArgs {
  std::optional<std::string> case_name;              ///< load case ID or name
  std::optional<std::string> combination;            ///< load combination ID or name
  double width = drawing::kDefaultPageWidth;         ///< page width (px)
  double height = drawing::kDefaultPageHeight;       ///< page height (px)
  std::uint64_t mode = core::kDefaultBucklingModes;  ///< buckling mode, 1 = lowest; read only for the buckling layer
  drawing::DiagramKind diagram = drawing::DiagramKind::None;
  std::optional<core::AnalysisOrder> theory;  ///< absent: the project's analysis settings
  bool reactions = false;
  bool labels = true;
  drawing::Theme theme = drawing::Theme::Color;
};

/// The SVG text of the request, or the failure to report; prints nothing.
core::Expected<std::string, CommandFailure> build_svg_drawing(const std::string& path, const SvgExportArgs& args);

}  // namespace corvalith::documents
