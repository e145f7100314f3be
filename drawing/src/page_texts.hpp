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

class BoxIndex;

/// A text as a layer proposes it.
struct TextProposal {
  Point at{};
  std::string_view fill{};
  TextAnchor anchor = TextAnchor::Start;
  std::string_view text{};
  double font_size = 0.0;
  /// Its layer already moved, centred or shrank it to make it fit: it is placed as a moved text is.
  bool adjusted = false;
  /// A shape of the text's own (its arrow) that it must not cover once it moves.
  std::optional<TextBox> clear_of{};
};

/// The texts of one drawing. A layer adds each text at its own place; write_texts then writes every text
/// into the content at the point where it was added, so the elements keep the order the layers gave them.
///
/// Boxes are measured as the texts are set (set_width, from the baseline kTextAscent up and kTextDescent
/// down). A text whose box lies wholly on the page, clear of the title block, keeps its own place exactly,
/// even on another such text, so a drawing whose texts fit is what it always was. Any other text (and one
/// its layer adjusted, unless its place is free) is a moved text, placed in the order added:
/// - one wider than the page is set smaller to fit it, never below 6 px, then cut (fitted_text);
/// - it moves along its anchor (in x and in y) just far enough to lie on the page above the title block,
///   with room for a viewer's wider font (text_width) where the page has it;
/// - where that place covers another text placed so far (or its own arrow), it slides on, up or down or
///   left or right, whichever is the shorter way, to 1 px past the texts in its way; where no way is free,
///   it stays where it reached the page: a value the drawing shows never vanishes.
class PageTexts {
 public:
  /// The texts of the transform's page, with or without the title block.
  PageTexts(const DrawingTransform& transform, bool title_block);

  /// The width of the page (px).
  double page_width() const { return width_; }
  /// The lowest y that a moved text may reach: the title block's top edge, or the page's bottom edge.
  double moved_bottom() const { return moved_bottom_; }

  /// Whether a text's box lies on the page, clear of the title block.
  bool on_page(const TextBox& box) const;

  /// The widths of the drawing's texts, for the layers to measure theirs with.
  TextWidths& widths() { return widths_; }

  /// A text proposed at its own place, to be written at the writer's present end.
  void add(const SvgWriter& writer, Point at, std::string_view fill, TextAnchor anchor, std::string_view text,
           double font_size);
  /// A text as proposed, to be written at the writer's present end.
  void add(const SvgWriter& writer, const TextProposal& proposal);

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
    bool adjusted = false;
    std::optional<TextBox> clear_of{};
    bool settled = false;  ///< its place is final, so later moved texts avoid it
    std::optional<TextBox> box{};
  };

  bool own_place_on_page(Entry& entry);
  const TextBox& box_of(Entry& entry);
  void move(Entry& entry, BoxIndex& placed);
  void keep_written_on_page(Entry& entry, const TextBox& box) const;

  double width_;
  double height_;
  double moved_bottom_;
  std::optional<TextBox> title_block_;
  std::vector<Entry> entries_;
  TextWidths widths_;
};

}  // namespace corvalith::drawing
