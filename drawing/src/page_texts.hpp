// Where the texts of a drawing go: each keeps its own place while that lies on the page, else it moves
// inward just far enough to lie on the page, onto no other text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_frame.hpp"
#include "svg_writer.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {

/// The texts of one drawing. A layer adds each text at its own place; write_texts then writes every text
/// into the content at the point where it was added, so the elements keep the order the layers gave them.
///
/// A text that lies wholly on the page, clear of the title block, keeps its own place exactly, so a drawing
/// whose texts fit is what it always was. Any other text moves along its anchor (in x and in y) just far
/// enough to lie on the page above the title block. Where that place covers another text (any text that
/// keeps its own place, whether added before or after it, one placed by a rule of its own, or one moved
/// before it), the text slides on, up or down or left or right, whichever is the shorter way, to 1 px past
/// the texts in its way; where no way is free, it stays where it reached the page: a value the drawing
/// shows never vanishes.
class PageTexts {
 public:
  /// The texts of the transform's page, with or without the title block.
  PageTexts(const DrawingTransform& transform, bool title_block);

  /// The lowest y that a moved text may reach: the title block's top edge, or the page's bottom edge.
  double moved_bottom() const { return moved_bottom_; }

  /// A text proposed at `at`, to be written at the writer's present end.
  void add(const SvgWriter& writer, Point at, std::string_view fill, TextAnchor anchor, std::string_view text,
           double font_size);

  /// A text placed and written by a rule of its own, which no moved text may cover.
  void keep(Point at, TextAnchor anchor, std::string_view text, double font_size);

  /// Places every text added and writes each where it was added; the texts added are then done with.
  void write_texts(SvgWriter& writer);

 private:
  struct Entry {
    Point at{};
    TextAnchor anchor = TextAnchor::Start;
    std::string text{};
    double font_size = 0.0;
    std::optional<std::size_t> offset{};  ///< where in the content it goes; none for a text kept
    std::string fill{};
    bool settled = false;              ///< its place is final, so later moved texts avoid it
    std::optional<TextBox> box{};      ///< at its place, measured once it is needed
    std::optional<TextBox> outline{};  ///< a box that holds `box`, found without shaping
  };

  bool on_page(Entry& entry);
  const TextBox& box_of(Entry& entry);
  const TextBox& outline_of(Entry& entry);
  bool covers(Entry& entry, const TextBox& box);
  bool free(const TextBox& box, std::size_t self);
  TextBox within_reach(TextBox box) const;
  TextBox moved_box(std::size_t index);

  double width_;
  double height_;
  double moved_bottom_;
  std::optional<TextBox> title_block_;
  std::vector<Entry> entries_;
};

}  // namespace corvalith::drawing
