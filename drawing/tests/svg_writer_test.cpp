// The element writers and number texts that every drawing is made of.
#include "svg_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "svg_symbols.hpp"
#include "unit_text.hpp"

namespace corvalith::drawing {
namespace {

// Both constants sit at namespace scope so that the captureless lambdas in the table of undrawable
// elements can read them.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SvgNumbers, CoordinatesHaveTwoDecimalsAndNoNegativeZero) {
  // The sign is dropped only when the rounded text is zero: -0.004 becomes 0.00, but -0.006 rounds
  // to -0.01 and keeps it. 0.125 is exact in binary, so it is a true tie and goes to the even
  // digit, 0.12. 1e21 must be written out in full, without an exponent.
  const std::vector<std::pair<double, std::string>> cases = {
      {-0.0, "0.00"},      {-0.004, "0.00"}, {-0.006, "-0.01"}, {2.0, "2.00"},
      {1200.0, "1200.00"}, {-3.5, "-3.50"},  {0.25, "0.25"},    {1e21, "1000000000000000000000.00"},
      {0.125, "0.12"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_svg_coordinate(value), text) << value;
  // The string starts non-empty to show that the number is added after the existing text and does
  // not replace it.
  std::string out = "x=";
  append_svg_coordinate(out, -0.001);
  EXPECT_EQ(out, "x=0.00");
}

TEST(SvgNumbers, ShortNumbersDropTrailingZeros) {
  // Unlike a coordinate, a short number keeps the sign of a value that rounds to zero: -0.001 is
  // cut to two decimals and loses its zeros, which leaves "-0". An exact -0.0 still gives "0".
  const std::vector<std::pair<double, std::string>> cases = {
      {20.0, "20"}, {12.5, "12.5"}, {3.14159, "3.14"}, {0.0, "0"}, {-0.0, "0"}, {-0.001, "-0"}, {-7.25, "-7.25"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_svg_number(value), text) << value;
}

TEST(SvgNumbers, UnitTextsNeverShowANegativeZero) {
  // Values go in as newtons, metres and radians and are converted before rounding, so the zero
  // test applies to the shown unit: -0.001 N is -0.000001 kN and loses its sign, while -0.01 m is
  // -10.00 mm and keeps it.
  EXPECT_EQ(drawing_force_text(core::ForceUnit::Kilonewton, 2, -0.001), "0.00 kN");
  EXPECT_EQ(drawing_force_text(core::ForceUnit::Kilonewton, 2, -12345.0), "-12.35 kN");
  EXPECT_EQ(drawing_moment_text(core::MomentUnit::KilonewtonMeter, 2, 12.5e3), "12.50 kN·m");
  EXPECT_EQ(drawing_length_text(core::LengthUnit::Millimeter, 2, -0.01), "-10.00 mm");
  EXPECT_EQ(drawing_rotation_text(core::RotationUnit::Milliradian, 2, -1e-9), "0.00 mrad");
  EXPECT_EQ(drawing_distributed_load_text(core::DistributedLoadUnit::KilonewtonPerMeter, 2, 2e3), "2.00 kN/m");
}

TEST(SvgStyle, AttributesInTheirOrder) {
  // A missing fill is written as fill="none", because SVG paints a shape black when the attribute
  // is absent. Each expected text begins with a space, so it can follow the previous attribute
  // directly.
  const std::vector<std::pair<StrokeStyle, std::string>> cases = {
      {filled("#abcdef"), R"( fill="#abcdef")"},
      {outline("#111111", 1.5),
       R"( fill="none" stroke="#111111" stroke-width="1.50" stroke-linecap="round" stroke-linejoin="round")"},
      {StrokeStyle{"#222222", 2.0, "#333333", true},
       R"( fill="#333333" stroke="#222222" stroke-width="2.00" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="6 4")"},
      // Without a stroke a dashed style still writes no stroke attributes.
      {StrokeStyle{std::nullopt, 3.0, std::nullopt, true}, R"( fill="none" stroke-dasharray="6 4")"},
  };
  for (const auto& [style, text] : cases) EXPECT_EQ(svg_stroke_attributes(style), text);
}

TEST(SvgElements, ExactText) {
  SvgWriter w;
  svg_line(w, {1, 2}, {3.456, -0.001}, outline("#000000", 1));
  const std::vector<Point> points{{0, 0}, {1.5, 2.25}, {-3, 4}};
  svg_points(w, "polygon", points, filled("#ff0000"));
  // Zero is the smallest size accepted for a rectangle or a circle, and a height of -0.0 counts as
  // zero. Negative sizes are refused in the next test.
  svg_rect(w, {10, 20}, 0.0, -0.0, filled("#00ff00"));
  svg_circle(w, {5, 6}, filled("#0000ff"), 0.0);
  svg_text(w, {7, 8}, "#123456", TextAnchor::End, "a<b", 11);
  // The whole content is compared, so attribute order and the line break after each element are
  // fixed too. Other tests count elements by counting line breaks.
  EXPECT_EQ(w.content,
            "<line x1=\"1.00\" y1=\"2.00\" x2=\"3.46\" y2=\"0.00\" fill=\"none\" stroke=\"#000000\" "
            "stroke-width=\"1.00\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
            "<polygon points=\"0.00,0.00 1.50,2.25 -3.00,4.00\" fill=\"#ff0000\"/>\n"
            "<rect x=\"10.00\" y=\"20.00\" width=\"0.00\" height=\"0.00\" fill=\"#00ff00\"/>\n"
            "<circle cx=\"5.00\" cy=\"6.00\" r=\"0.00\" fill=\"#0000ff\"/>\n"
            "<text x=\"7.00\" y=\"8.00\" font-size=\"11.00\" fill=\"#123456\" text-anchor=\"end\">a&lt;b</text>\n");
  EXPECT_EQ(w.skipped, 0u);
}

TEST(SvgElements, UndrawableNumbersAreCountedNotWritten) {
  const StrokeStyle style = outline("#000000", 1);
  struct Case {
    const char* what;
    void (*draw)(SvgWriter&, const StrokeStyle&);
    std::uint64_t skipped;
  };
  // The style comes in as a parameter because only a lambda without captures converts to the plain
  // function pointer in Case.
  const std::vector<Case> cases = {
      {"line to infinity",
       [](SvgWriter& w, const StrokeStyle& s) {
         svg_line(w, {0, 0}, {kInf, 1}, s);
       },
       1},
      {"line from NaN",
       [](SvgWriter& w, const StrokeStyle& s) {
         svg_line(w, {kNaN, 0}, {1, 1}, s);
       },
       1},
      {"one-point polyline",
       [](SvgWriter& w, const StrokeStyle& s) {
         // Too few points is not a number fault: nothing is written, and the skipped count stays
         // at 0.
         const std::vector<Point> p{{1, 1}};
         svg_points(w, "polyline", p, s);
       },
       0},
      {"NaN in the fifth point",
       [](SvgWriter& w, const StrokeStyle& s) {
         // One bad coordinate drops the whole polyline, not just its point, and counts once.
         const std::vector<Point> p{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, kNaN}, {5, 5}};
         svg_points(w, "polyline", p, s);
       },
       1},
      {"rect of width -1",
       [](SvgWriter& w, const StrokeStyle& s) {
         svg_rect(w, {0, 0}, -1, 1, s);
       },
       1},
      {"rect of infinite height",
       [](SvgWriter& w, const StrokeStyle& s) {
         svg_rect(w, {0, 0}, 1, kInf, s);
       },
       1},
      {"circle of radius -1",
       [](SvgWriter& w, const StrokeStyle& s) {
         svg_circle(w, {0, 0}, s, -1);
       },
       1},
      {"circle at NaN",
       [](SvgWriter& w, const StrokeStyle& s) {
         svg_circle(w, {0, kNaN}, s, 1);
       },
       1},
      {"text of size 0",
       [](SvgWriter& w, const StrokeStyle&) {
         // A font size must be above zero, whereas a radius of zero is still drawn.
         svg_text(w, {0, 0}, "#000", TextAnchor::Start, "x", 0);
       },
       1},
      {"text of size NaN",
       [](SvgWriter& w, const StrokeStyle&) {
         svg_text(w, {0, 0}, "#000", TextAnchor::Start, "x", kNaN);
       },
       1},
      {"text at infinity",
       [](SvgWriter& w, const StrokeStyle&) {
         svg_text(w, {kInf, 0}, "#000", TextAnchor::Start, "x", 10);
       },
       1},
  };
  for (const Case& c : cases) {
    // A new writer for each case keeps the count and the content of one case out of the next.
    SvgWriter w;
    c.draw(w, style);
    EXPECT_EQ(w.content, "") << c.what;
    EXPECT_EQ(w.skipped, c.skipped) << c.what;
  }
}

TEST(SvgText, EscapesAndDropsWhatXmlCannotHold) {
  // Tab, line feed and carriage return are the only control characters kept. Bytes that are not
  // valid UTF-8 become U+FFFD, and a U+FFFD already in the input passes through. The nul is added
  // as a std::string because a literal would end there. When editing, note that a \x escape
  // swallows every hex digit that follows it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a<b & 'c' \"d\" >", "a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt;"},
      {"bell\a!", "bell!"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {"del\x7F c1\xC2\x85 nul" + std::string(1, '\0') + ".", "del c1 nul."},
      {"non\xEF\xBF\xBE-char\xEF\xBF\xBF", "non-char"},  // U+FFFE and U+FFFF
      {"\xEF\xBF\xBD ok, Δθ − … × ·", "\xEF\xBF\xBD ok, Δθ − … × ·"},
      {"bad\xFF byte \xC3", "bad\xEF\xBF\xBD byte \xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    std::string text;
    append_escaped_text(text, in);
    EXPECT_EQ(text, out) << in;
  }
}

TEST(SvgSymbols, ArrowHasAHeadOfSevenPixels) {
  SvgWriter w;
  // The tip lies on the second point. The head's base is 7 px back along the shaft, at y = 20 - 7
  // = 13, and reaches 3.5 px to each side.
  svg_arrow(w, {0, 0}, {0, 20}, "#b91e46");
  EXPECT_EQ(w.content,
            "<line x1=\"0.00\" y1=\"0.00\" x2=\"0.00\" y2=\"20.00\" fill=\"none\" stroke=\"#b91e46\" "
            "stroke-width=\"1.50\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
            "<polygon points=\"0.00,20.00 -3.50,13.00 3.50,13.00\" fill=\"#b91e46\"/>\n");

  // With equal ends there is no direction to turn a head to, so only the line is written.
  SvgWriter zero;
  svg_arrow(zero, {5, 5}, {5, 5}, "#000000");
  EXPECT_EQ(zero.content.find("polygon"), std::string::npos);
  EXPECT_NE(zero.content.find("<line x1=\"5.00\" y1=\"5.00\" x2=\"5.00\" y2=\"5.00\""), std::string::npos);
}

TEST(SvgSymbols, MomentArcTurnsThreeQuartersWithItsLabelBeside) {
  for (const bool ccw : {true, false}) {
    SvgWriter w;
    // The page needs a real size because a label's place is judged against the page edges.
    DrawingTransform page;
    page.width = 1200.0;
    page.height = 850.0;
    PageTexts texts(page, false);
    svg_moment_arc(w, texts, {100, 100}, ccw, "#000000", "3.00 kN·m");
    texts.write_texts(w);
    const std::string& s = w.content;
    // The arc starts at −45° (lower right on the page) whichever way it turns.
    ASSERT_EQ(s.rfind("<polyline points=\"111.31,111.31 ", 0), 0u) << s;
    // 18 is the length of the text up to and including the opening quote of points. The ASSERT
    // above makes sure that the content starts that way before it is cut.
    const std::string points = s.substr(18, s.find('"', 18) - 18);
    // One comma per point gives 19 points, hence 18 segments over the 270° turn. The radius is 16
    // px: 16 · cos 45° = 11.31, the offset of the first point from the centre (100, 100).
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 19);
    // Counterclockwise ends at 225° (lower left), clockwise at 45° (upper right).
    EXPECT_NE(points.find(ccw ? " 88.69,111.31" : " 111.31,88.69"), std::string::npos) << points;
    EXPECT_NE(s.find("<polygon points=\""), std::string::npos);
    // The label stands 20 px right of the centre and 16 px above it, whichever way the arc turns.
    EXPECT_NE(s.find("<text x=\"120.00\" y=\"84.00\" font-size=\"11.00\" fill=\"#000000\" "
                     "text-anchor=\"start\">3.00 kN·m</text>\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace corvalith::drawing
