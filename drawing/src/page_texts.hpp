// Where the texts of a drawing go: each keeps its own place while that lies on the page, else it moves
// onto the page, to the free place nearest its own.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_frame.hpp"
#include "svg_writer.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {

class BoxIndex;

/// How far from where it reached the page a moved text looks for a free place (px): a few lines of text
/// either way, so that it stays beside what it names.
inline constexpr double kMoveReach = 60.0;

/// A text as a layer proposes it.
struct TextProposal {
  Point at{};
  std::string_view fill{};
  TextAnchor anchor = TextAnchor::Start;
  std::string_view text{};
  double font_size = 0.0;
  /// The boxes its own symbol covers (an arrow's shaft and head, a moment's arc), which no text that moves
  /// may cover; the text itself, at its own place, lies beside them.
  std::span<const TextBox> symbol{};
};

/// The texts of one drawing. A layer adds each text at its own place, with its symbol; write_texts then
/// writes every text into the content at the point where it was added, so the elements keep the order the
/// layers gave them. This is the one place where a text is moved, shrunk or cut to fit the page.
///
/// Boxes are measured as the texts are set (set_width, from the baseline kTextAscent up and kTextDescent
/// down). A text whose box lies wholly on the page, clear of the title block, keeps its own place exactly,
/// even on another such text, so a drawing whose texts fit is drawn as its layers proposed it. Any other
/// text is a moved text, placed in the order added:
/// - one wider than the page is set smaller to fit it, never below 6 px, then cut (fitted_text);
/// - it moves along its anchor (in x and in y) just far enough to lie on the page above the title block,
///   with room for a viewer's wider font (text_width) where the page has it;
/// - where that place covers a text placed so far or a symbol of the drawing's labels (its own arrow, a
///   neighbour's arc), it takes the free place nearest its own place, diagonals included, 1 px clear of
///   what is in its way and within kMoveReach of where it reached the page: clear of every symbol where
///   such a place is about a line (12 px) or less farther than the nearest clear of the texts and its own
///   symbol, else that one; where none is free within kMoveReach, the nearest free within twice that;
///   where none is free there either, it stays where it reached the page: a value the drawing shows
///   never vanishes.
class PageTexts {
 public:
  /// The texts of the transform's page, with or without the title block.
  PageTexts(const DrawingTransform& transform, bool title_block);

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
    std::size_t symbol_begin = 0;  ///< what its own symbol covers: symbol_boxes_[begin, end)
    std::size_t symbol_end = 0;
    bool settled = false;  ///< its place is final, so later moved texts avoid it
    std::optional<TextBox> box{};
  };

  bool own_place_on_page(Entry& entry);
  const TextBox& box_of(Entry& entry);
  void move(Entry& entry, BoxIndex& placed, const BoxIndex& symbols);
  void keep_written_on_page(Entry& entry, const TextBox& box) const;

  double width_;
  double height_;
  double moved_bottom_;
  std::optional<TextBox> title_block_;
  std::vector<Entry> entries_;
  std::vector<TextBox> symbol_boxes_;
  TextWidths widths_;
};

}  // namespace corvalith::drawing
