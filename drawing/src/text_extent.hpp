// How wide a text is on the page, so that a drawing can keep its texts inside it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "svg_writer.hpp"

namespace corvalith::drawing {

/// The width (px) of the text's advance at the font size as it is set: in the embedded font that the
/// program's own renderer uses, but a code point the font lacks (CJK, emoji) 1 em wide, as a viewer's
/// fallback font sets it, not at the width of the font's placeholder. Without a readable font, 0.6 em
/// per character.
double set_width(std::string_view text, double font_size);

/// The width (px) that a viewer's own sans-serif, which it may substitute, may give a text that the
/// embedded font sets `set_width` px wide: up to a fifth more.
inline constexpr double kViewerAllowance = 1.2;
inline double viewer_width(double set_width) {
  return kViewerAllowance * set_width;
}

/// The width (px) that a text at the font size may take in any viewer: viewer_width of its set_width.
double text_width(std::string_view text, double font_size);

/// text_width with a code point the embedded font lacks at the width of the font's placeholder: the title
/// block's measure for the sizes it keeps wherever they are readable, so that its sizes stay those of the
/// drawings already stored.
double placeholder_text_width(std::string_view text, double font_size);

/// set_width and text_width of the texts of one drawing, each text shaped once however often it is
/// measured: a drawing measures the same labels ("15.00 kN") thousands of times.
class TextWidths {
 public:
  double set_width(std::string_view text, double font_size);
  double text_width(std::string_view text, double font_size);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  double em(std::string_view text);
  std::unordered_map<std::string, double, Hash, std::equal_to<>> ems_;
};

/// A bound on text_width found without shaping: every character as wide as the font's widest.
double text_width_bound(std::string_view text, double font_size);

/// How far above its baseline a text's box reaches, in em: capitals and digits rise about 0.75 em.
inline constexpr double kTextAscent = 0.8;
/// How far below its baseline a text's box reaches, in em: the descenders.
inline constexpr double kTextDescent = 0.25;

/// How far right of a text's left end its anchor point lies, for a text of the width.
double anchor_offset(TextAnchor anchor, double width);

/// The box a text covers on the page: its width, from kTextAscent above the baseline to kTextDescent
/// below it.
struct TextBox {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  /// True when the two boxes share an area of positive width and height.
  bool overlaps(const TextBox& other) const;
};

/// The box of a text of the width (px) at the point, of the anchor and font size.
TextBox text_box_of_width(Point at, TextAnchor anchor, double width, double font_size);

/// No text of a drawing is set smaller than this (px): below it a text cannot be read.
inline constexpr double kSmallestFontSize = 6.0;

/// A text as set into a room: its characters and its font size.
struct FittedText {
  std::string text;
  double font_size = 0.0;
};

/// The size rounded down to the 0.01 px the drawing writes, so that a text written at it takes no more
/// room than the size measured.
double written_size(double size);

/// The font size at which a text `width` px wide at `font_size` fits `room`, as written_size gives it,
/// however small that is.
double size_to_fit(double width, double font_size, double room);

/// A measure of a text's width (px) at a font size: text_width or set_width.
using TextMeasure = double (*)(std::string_view text, double font_size);

/// The text at the font size when its width is at most `room`; else at the size that fits, rounded down
/// to the 0.01 px the drawing writes, but never below kSmallestFontSize; and where it does not fit even
/// at that size, cut (cut_text) so that it fits, or "…" alone.
FittedText fitted_text(std::string_view text, double font_size, double room, TextMeasure measure = text_width);

/// The longest start of the text that fits the room with "…" after it, or "…" alone. The cut ends after
/// a whole character as a reader sees it (a grapheme cluster: an emoji of joined code points, a flag, a
/// conjunct), inside a word or between words, but never inside a number (its decimal digits of any
/// script, the sign just before them, the separators and the exponent between them) nor between a number
/// and the unit word right after it, so that no value is shown with digits missing or a unit cut short.
/// Where the unit does not fit, the number and the blank after it may stay ("drawn 0.96 …"): that blank
/// shows the number whole, which "0.96…" would not; where even the blank does not fit, the number alone.
/// Any other blanks before the cut go.
std::string cut_text(std::string_view text, double font_size, double room, TextMeasure measure = text_width);

/// The text whole when it fits the room, else as cut_text cuts it but keeping at least its first `kept`
/// bytes; nothing where not even those fit with "…" after them.
std::optional<std::string> cut_text_keeping(std::string_view text, std::size_t kept, double font_size, double room,
                                            TextMeasure measure = text_width);

/// The text's first `length` bytes, blanks of every kind at their end dropped, and "…".
std::string cut_after(std::string_view text, std::size_t length);

/// The length of the text's start through its first number and the unit after it, where cut_text may
/// end: 0 for a text without a number.
std::size_t through_first_number(std::string_view text);

}  // namespace corvalith::drawing
