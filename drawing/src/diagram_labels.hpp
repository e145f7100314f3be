// Where the value labels of a diagram go: the largest values are placed first, so
// that a smaller label never hides the value a reader looks for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_texts.hpp"
#include "svg_writer.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {

/// One value label as its member proposes it.
struct DiagramLabel {
  Point at;                ///< text position (anchor middle) beyond the diagram point
  Point axis;              ///< the member's axis point at the label's x
  Point ordinate;          ///< unit vector of the drawn ordinate on the page, or (0, 0)
  Point along;             ///< unit vector of the member on the page, or (0, 0)
  double magnitude = 0.0;  ///< |value| as printed, which decides who keeps a contested place
  std::string text;
};

/// The box that a label of font size 10 claims among the labels: 6 px per character, 10 px above and
/// 3 px below the baseline.
TextBox label_box(Point at, std::string_view text);

/// Where a label goes.
struct DiagramLabelPlace {
  Point at;
  /// Its own place is free and on the page but in the title block: it is placed as a moved text is, from
  /// its own place (PageTexts), so that its value stays shown.
  bool moved = false;
};

/// The place of each label, in the order given, or none where it was dropped. A label moved from its own
/// place to another of its own ends above the texts' moved_bottom().
std::vector<std::optional<DiagramLabelPlace>> place_diagram_labels(const std::vector<DiagramLabel>& labels,
                                                                   PageTexts& texts, double page_width,
                                                                   double page_height);

}  // namespace corvalith::drawing
