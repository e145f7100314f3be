// Fitting a text into its room: the size it keeps, the smallest size, and the cut with "…".
#include "text_extent.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/core/utf8.hpp"

namespace corvalith::drawing {
namespace {

// Each case's room is a fraction of the text's width at 10 px. As width grows in proportion to
// size, a room of 0.75 asks for about 7.5 px and one of 0.6 for exactly the 6 px floor. A room of
// 0.3 would need 3 px, so the text stays at 6 px and is cut instead.
TEST(FittedText, KeepsShrinksOrCutsAtTheSmallestSize) {
  const std::string line = "Units: length m, force kN, moment kN·m, distributed load kN/m";
  const double width = text_width(line, 10.0);
  struct Case {
    const char* what;
    std::string text;
    double room;
    double size;  // the size expected, or 0 for any size between 6 px and 10 px
    bool cut;
  };
  const std::vector<Case> cases = {
      {"fits", line, width, 10.0, false},
      {"shrinks", line, 0.75 * width, 0.0, false},
      {"shrinks to the smallest size", line, 0.6 * width, 6.0, false},
      {"cut below the smallest size", line, 0.3 * width, 6.0, true},
      {"cut between characters of two bytes", std::string(60, 'x') + "ÜÜÜÜÜÜÜÜÜÜ€€€€€€€€", 0.3 * width, 6.0, true},
      {"a room too small for any character", line, 1.0, 6.0, true},
  };
  for (const Case& c : cases) {
    const FittedText fitted = fitted_text(c.text, 10.0, c.room);
    // A size of 0 stands for strictly between the two bounds, so a text that stays at 10 px or
    // drops straight to 6 px fails.
    if (c.size > 0.0) {
      EXPECT_EQ(fitted.font_size, c.size) << c.what;
    } else {
      EXPECT_GT(fitted.font_size, 6.0) << c.what;
      EXPECT_LT(fitted.font_size, 10.0) << c.what;
    }
    EXPECT_TRUE(core::is_valid_utf8(fitted.text)) << c.what;
    if (!c.cut) {
      EXPECT_EQ(fitted.text, c.text) << c.what;
      // There is no tolerance here: whatever rounding the size goes through may only make the text
      // narrower than the room.
      EXPECT_LE(text_width(fitted.text, fitted.font_size), c.room) << c.what;
      continue;
    }
    ASSERT_TRUE(fitted.text.ends_with("…")) << c.what << ": " << fitted.text;
    // "…" takes three bytes in UTF-8, so its length is taken in bytes from the string itself. The
    // assertion above makes sure that these bytes are the ones removed.
    const std::string start = fitted.text.substr(0, fitted.text.size() - std::string("…").size());
    EXPECT_TRUE(c.text.starts_with(start)) << c.what << ": " << fitted.text;
    EXPECT_FALSE(start.ends_with(' ')) << c.what << ": " << fitted.text;
    // The lone "…" is returned even where it is wider than the room, as with the room of 1 px, so
    // neither width check below can apply to it.
    if (start.empty()) continue;  // "…" alone, however small the room
    EXPECT_LE(text_width(fitted.text, 6.0), c.room) << c.what;
    // One more character (beyond the blanks dropped before the cut) would not fit.
    std::size_t next = start.size();
    while (c.text[next] == ' ') ++next;
    // `next` is a byte index, and stepping by the whole character's length keeps the longer start
    // valid UTF-8. The case texts hold no digits, so the rule that keeps numbers whole cannot make
    // a cut shorter than this check expects.
    next += core::utf8_step(c.text, next).length;
    EXPECT_GT(text_width(c.text.substr(0, next) + "…", 6.0), c.room) << c.what << ": " << fitted.text;
  }
}

TEST(SetWidth, ACodePointTheFontLacksIsOneEmWide) {
  // Kanji and an emoji, which the embedded font has no glyph for, as a viewer's fallback font sets them.
  EXPECT_DOUBLE_EQ(set_width("東京", 10.0), 20.0);
  // The fallback widths simply add to those of the font's own glyphs: two code points at 10 px add
  // 20 px to "Beam ".
  EXPECT_DOUBLE_EQ(set_width("Beam 東京", 10.0), set_width("Beam ", 10.0) + 20.0);
  EXPECT_DOUBLE_EQ(set_width("🏗", 12.0), 12.0);
  // The same 20 px pins how the two measures relate: text_width is set_width times the viewer
  // allowance.
  EXPECT_DOUBLE_EQ(text_width("東京", 10.0), kViewerAllowance * 20.0);
}

// One pixel per code point at size 1, so that a room counts the code points a cut may keep, "…" one.
double code_points(std::string_view text, double font_size) {
  return static_cast<double>(core::code_point_count(text)) * font_size;
}

// With room for 12 code points, "…" takes one and "q = 2.50 kN" would fill the other 11. That
// splits kN/m, so the cut moves back to "q = 2.50 ", whose blank stays. Room 9 leaves 8, just the
// number without its blank. Room 8 leaves 7, which ends inside 2.50, so the number goes entirely.
TEST(CutText, EndsBeforeANumberOrItsUnitAndAfterAWholeCharacter) {
  struct Case {
    const char* what;
    std::string text;
    double room;
    std::string cut;
  };
  // Joined characters span several code points: the emoji and the conjunct three each, a flag and
  // an accented letter two. Room 5 leaves 4 beside "…", enough for one emoji but not for part of
  // the next.
  const std::vector<Case> cases = {
      {"inside a word", "Load combination 1 ULS wind", 8.0, "Load co…"},
      {"blanks before the cut go", "Mode 1, α_cr = 415.7", 9.0, "Mode 1,…"},
      {"inside a number: before it", "Mode 1, α_cr = 415.7", 18.0, "Mode 1, α_cr =…"},
      {"inside a decimal number: before it", "Largest |V| = 17.99 kN", 18.0, "Largest |V| =…"},
      {"inside the unit after a number: after the number and its blank", "Largest |V| = 17.99 kN", 21.0,
       "Largest |V| = 17.99 …"},
      {"inside a compound unit: after the number and its blank", "q = 2.50 kN/m on beam 3", 12.0, "q = 2.50 …"},
      {"a number whose blank does not fit: the number alone", "q = 2.50 kN/m on beam 3", 9.0, "q = 2.50…"},
      {"a number that does not fit: before it", "q = 2.50 kN/m on beam 3", 8.0, "q =…"},
      {"a unit word with no number before it may be cut", "Units: kN/m", 10.0, "Units: kN…"},
      {"a number that lies wholly before the cut stays", "Second-order, 4 iterations", 19.0, "Second-order, 4 it…"},
      {"an emoji of joined code points stays whole", "👩‍🔧👩‍🔧👩‍🔧 Tower", 5.0, "👩‍🔧…"},
      {"a flag stays whole", "🇩🇪🇩🇪🇩🇪", 4.0, "🇩🇪…"},
      {"a conjunct stays whole", "क्षक्षक्ष", 5.0, "क्ष…"},
      {"a letter keeps its accent", "e\u0301e\u0301e\u0301", 4.0, "e\u0301…"},
      {"no room for any character", "Beam 12", 1.5, "…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut_text(c.text, 1.0, c.room, code_points), c.cut) << c.what;
  }
}

// A blank before the cut is dropped unless it follows a number whose unit was cut off. So "drawn
// 0.96 " keeps its blank, while the one after "12.82 px." goes.
TEST(CutText, KeepsTheLongestStartOutsideTheNumbersAndTheirUnits) {
  struct Case {
    const char* what;
    std::string text;
    double room;
    std::string cut;
  };
  // The start through "revision_" is 44 code points, through "2024" 48 and through "-11" 51. Room
  // 51 leaves 50, inside "-11", so the cut falls back to 48; room 47 leaves 46, inside "2024", and
  // falls back to 44.
  const std::string hall = "Hall_3_portal_frames_gridlines_A-F_revision_2024-11_north_side_final_check";
  // This text is exactly 40 code points long, yet the case with room 40 expects a cut: cut_text
  // does not return a text whole because it fits, so that check belongs to its caller.
  const std::string url = "https://example.org/projects/2024/hall-3";
  // Code points count in stored order, not as displayed right to left: five letters, a blank, then
  // a number of eight. Room 12 therefore ends inside the number and room 16 just after the blank
  // behind it.
  const std::string arabic = "مشروع ١٢٣٤٥٫٦٧ الإطار";
  const std::vector<Case> cases = {
      {"a name without blanks is cut inside a word that holds digits", hall, 56.0,
       "Hall_3_portal_frames_gridlines_A-F_revision_2024-11_nor…"},
      {"after a digit that ends a number", hall, 20.0, "Hall_3_portal_frame…"},
      {"a number of a name is kept whole", hall, 51.0, "Hall_3_portal_frames_gridlines_A-F_revision_2024…"},
      {"or given up whole", hall, 47.0, "Hall_3_portal_frames_gridlines_A-F_revision_…"},
      {"a sign belongs to its number", hall, 6.0, "Hall_…"},
      {"a URL is cut between its numbers", url, 31.0, "https://example.org/projects/…"},
      {"a URL's last number keeps its sign", url, 40.0, "https://example.org/projects/2024/hall…"},
      {"Arabic-Indic digits and decimal separator are one number", arabic, 12.0, "مشروع…"},
      {"an Arabic-Indic number before the cut stays", arabic, 16.0, "مشروع ١٢٣٤٥٫٦٧…"},
      {"Arabic thousands separator", "total ٣٬٥٠٠ kg", 9.0, "total…"},
      {"Devanagari digits and a unit", "भार १२.५ kN", 8.0, "भार…"},
      {"a comma between digits", "Moment 1,250 kN·m", 10.0, "Moment…"},
      {"a comma after a number ends it", "Mode 1, α_cr = 415.7", 9.0, "Mode 1,…"},
      {"a number whose unit does not fit keeps its digits", "Drawing scale 1 m = 12.82 px.", 16.0, "Drawing scale 1…"},
      {"or goes where they do not fit", "Drawing scale 1 m = 12.82 px.", 15.0, "Drawing scale…"},
      {"and stay together", "Drawing scale 1 m = 12.82 px.", 22.0, "Drawing scale 1 m =…"},
      {"the unit with its full stop", "Drawing scale 1 m = 12.82 px. 4 parts", 31.0, "Drawing scale 1 m = 12.82 px.…"},
      {"a length and its unit", "drawn 0.96 m high", 10.0, "drawn…"},
      {"a number whose unit does not fit keeps the blank after it", "drawn 0.96 m high", 12.0, "drawn 0.96 …"},
      {"so does the scale's", "Drawing scale 1 m = 12.82 px.", 17.0, "Drawing scale 1 …"},
      {"and the no-break space", "span 12.5\u00A0m long", 11.0, "span 12.5\u00A0…"},
      {"a no-break space between number and unit", "span 12.5\u00A0m long", 9.0, "span…"},
      {"a unit written on to its number", "gap 20mm wide", 6.0, "gap…"},
      {"a temperature change in K with a minus sign", "ΔT = \u221212.5 K", 10.0, "ΔT =…"},
      {"an exponent with its sign", "q = 1.5e-7 N/m", 10.0, "q =…"},
      {"a no-break space before the cut goes", "Hall\u00A0A north", 6.0, "Hall…"},
      {"blanks of every kind before the cut go", "A\u00A0\u202F\u2009\u3000\tB", 7.0, "A…"},
      {"an ideographic space between CJK words", "鋼構造\u3000門型", 5.0, "鋼構造…"},
      {"a keycap digit is one character", "1\uFE0F\u20E32\uFE0F\u20E3 floors", 4.0, "1\uFE0F\u20E3…"},
      {"an emoji after a number", "🏗 2024 👩‍🔧 team", 11.0, "🏗 2024 👩‍🔧…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut_text(c.text, 1.0, c.room, code_points), c.cut) << c.what;
  }
}

// `kept` counts bytes while the room counts code points. The second-order line has 56 code points
// but 58 bytes, as Δ and δ take two each. Its first 24 bytes are 22 code points, too many for room
// 20, so nothing is returned. Unlike fitted_text, this function also returns nothing when even "…"
// is too wide.
TEST(CutText, KeepingAStartCutsNoShorterOrGivesNothing) {
  const std::string line = "Second-order (P-Δ/P-δ), 4 iterations, 4 parts per member";
  const std::string buckling = "Elastic buckling mode 1, α_cr = 415.7";
  struct Case {
    const char* what;
    std::string text;
    std::size_t kept;
    double room;
    std::optional<std::string> fitted;
  };
  const std::vector<Case> cases = {
      {"whole where it fits", line, line.size(), 56.0, line},
      {"cut as cut_text where the kept start fits", line, 0, 37.0, "Second-order (P-Δ/P-δ), 4 iterations…"},
      {"down to \"…\" where nothing is kept", line, 0, 1.0, "…"},
      {"nothing where not even \"…\" fits", line, 0, 0.5, std::nullopt},
      {"a line kept whole is whole or nothing", buckling, buckling.size(), 36.0, std::nullopt},
      {"a kept start ending inside a number keeps the number", buckling, buckling.size() - 2, 38.0, buckling},
      {"a kept start that does not fit gives nothing", line, 24, 20.0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut_text_keeping(c.text, c.kept, 1.0, c.room, code_points), c.fitted) << c.what;
  }
}

// The result is a byte offset, 0 when there is no number. The word after the number counts only if
// it is a unit: "m" is taken in, "ULS" is not.
TEST(ThroughFirstNumber, TheStartThroughTheFirstNumberAndItsUnit) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Load combination 2 ULS wind", "Load combination 2"},
      {"Load case 1 \"Dead\"", "Load case 1"},
      {"Load case 12 m", "Load case 12 m"},
      {"Load case ١٢", "Load case ١٢"},
      {"Geometry", ""},
      {"", ""},
  };
  for (const auto& [text, start] : cases) EXPECT_EQ(text.substr(0, through_first_number(text)), start) << text;
}

// The comparisons are exact, so the rounded value must be the very double that the literal gives.
// A size already on a hundredth, such as 6.0, must not lose one.
TEST(WrittenSize, RoundsDownToTheHundredthAsTheFitOfASizeDoes) {
  EXPECT_EQ(written_size(6.049), 6.04);
  EXPECT_EQ(written_size(6.0), 6.0);
  EXPECT_EQ(written_size(0.009), 0.0);
  // The size that fits is the exact one rounded down: 12 px of a text 150 px wide into 76 px.
  EXPECT_EQ(size_to_fit(150.0, 12.0, 76.0), 6.08);
  // A negative room gives size 0, not a negative size.
  EXPECT_EQ(size_to_fit(150.0, 12.0, -5.0), 0.0);
}

}  // namespace
}  // namespace corvalith::drawing
