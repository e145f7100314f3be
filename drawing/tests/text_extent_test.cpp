// Fitting a text into its room: the size it keeps, the smallest size, and the cut with "…".
#include "text_extent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/utf8.hpp"

namespace corvalith::drawing {
namespace {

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
    if (c.size > 0.0) {
      EXPECT_EQ(fitted.font_size, c.size) << c.what;
    } else {
      EXPECT_GT(fitted.font_size, 6.0) << c.what;
      EXPECT_LT(fitted.font_size, 10.0) << c.what;
    }
    EXPECT_TRUE(core::is_valid_utf8(fitted.text)) << c.what;
    if (!c.cut) {
      EXPECT_EQ(fitted.text, c.text) << c.what;
      EXPECT_LE(text_width(fitted.text, fitted.font_size), c.room) << c.what;
      continue;
    }
    ASSERT_TRUE(fitted.text.ends_with("…")) << c.what << ": " << fitted.text;
    const std::string start = fitted.text.substr(0, fitted.text.size() - std::string("…").size());
    EXPECT_TRUE(c.text.starts_with(start)) << c.what << ": " << fitted.text;
    EXPECT_FALSE(start.ends_with(' ')) << c.what << ": " << fitted.text;
    if (start.empty()) continue;  // "…" alone, however small the room
    EXPECT_LE(text_width(fitted.text, 6.0), c.room) << c.what;
    // One more character (beyond the blanks dropped before the cut) would not fit.
    std::size_t next = start.size();
    while (c.text[next] == ' ') ++next;
    next += core::utf8_step(c.text, next).length;
    EXPECT_GT(text_width(c.text.substr(0, next) + "…", 6.0), c.room) << c.what << ": " << fitted.text;
  }
}

TEST(SetWidth, ACodePointTheFontLacksIsOneEmWide) {
  // Kanji and an emoji, which the embedded font has no glyph for, as a viewer's fallback font sets them.
  EXPECT_DOUBLE_EQ(set_width("東京", 10.0), 20.0);
  EXPECT_DOUBLE_EQ(set_width("Beam 東京", 10.0), set_width("Beam ", 10.0) + 20.0);
  EXPECT_DOUBLE_EQ(set_width("🏗", 12.0), 12.0);
  EXPECT_DOUBLE_EQ(text_width("東京", 10.0), kViewerAllowance * 20.0);
}

// One pixel per code point at size 1, so that a room counts the code points a cut may keep, "…" one.
double code_points(std::string_view text, double font_size) {
  return static_cast<double>(core::code_point_count(text)) * font_size;
}

TEST(CutText, EndsBeforeANumberOrItsUnitAndAfterAWholeCharacter) {
  struct Case {
    const char* what;
    std::string text;
    double room;
    std::string cut;
  };
  const std::vector<Case> cases = {
      {"inside a word", "Load combination 1 ULS wind", 8.0, "Load co…"},
      {"blanks before the cut go", "Mode 1, α_cr = 415.7", 9.0, "Mode 1,…"},
      {"inside a number: before it", "Mode 1, α_cr = 415.7", 18.0, "Mode 1, α_cr =…"},
      {"inside a decimal number: before it", "Largest |V| = 17.99 kN", 18.0, "Largest |V| =…"},
      {"inside the unit after a number: before the unit", "Largest |V| = 17.99 kN", 21.0, "Largest |V| = 17.99…"},
      {"inside a compound unit: before the unit", "q = 2.50 kN/m on beam 3", 12.0, "q = 2.50…"},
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

TEST(WrittenSize, RoundsDownToTheHundredthAsTheFitOfASizeDoes) {
  EXPECT_EQ(written_size(6.049), 6.04);
  EXPECT_EQ(written_size(6.0), 6.0);
  EXPECT_EQ(written_size(0.009), 0.0);
  // The size that fits is the exact one rounded down: 12 px of a text 150 px wide into 76 px.
  EXPECT_EQ(size_to_fit(150.0, 12.0, 76.0), 6.08);
  EXPECT_EQ(size_to_fit(150.0, 12.0, -5.0), 0.0);
}

}  // namespace
}  // namespace corvalith::drawing
