// Placing a drawing's texts: own places kept, moves along the anchor onto the page and clear of the
// title block, the nearest free place beside other texts, and the order of the elements.
#include "page_texts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

// A page of the size with the transform's other fields unused.
DrawingTransform page(double width, double height) {
  DrawingTransform t;
  t.width = width;
  t.height = height;
  return t;
}

struct Proposal {
  Point at;
  TextAnchor anchor;
  std::string text;
};

// The texts written for the proposals, each added after a marker element of its own.
std::string placed(const DrawingTransform& transform, bool title_block, const std::vector<Proposal>& proposals) {
  SvgWriter writer;
  PageTexts texts(transform, title_block);
  for (std::size_t i = 0; i < proposals.size(); ++i) {
    writer.content += "<g id=\"" + std::to_string(i) + "\"/>\n";
    texts.add(writer, proposals[i].at, "#000000", proposals[i].anchor, proposals[i].text, 11.0);
  }
  writer.content += "<end/>\n";
  texts.write_texts(writer);
  return writer.content;
}

std::string element(const std::string& x, const std::string& y, const char* anchor, const std::string& text) {
  return "<text x=\"" + x + "\" y=\"" + y + "\" font-size=\"11.00\" fill=\"#000000\" text-anchor=\"" + anchor + "\">" +
         text + "</text>\n";
}

TEST(PageTexts, ATextOnThePageKeepsItsPlaceAndEveryElementItsOrder) {
  // Two texts on the same place: a text on the page is never moved, not even off another.
  const std::string svg =
      placed(page(1200, 850), true, {{{100, 100}, TextAnchor::Start, "N1"}, {{100, 100}, TextAnchor::Start, "N1"}});
  EXPECT_EQ(svg, "<g id=\"0\"/>\n" + element("100.00", "100.00", "start", "N1") + "<g id=\"1\"/>\n" +
                     element("100.00", "100.00", "start", "N1") + "<end/>\n");
}

TEST(PageTexts, AMovedTextReachesThePageAlongItsAnchor) {
  const std::string text = "20.00 kN";
  const double width = text_width(text, 11.0);
  const auto x = [](double value) { return format_svg_coordinate(value); };
  struct Case {
    const char* what;
    Proposal proposal;
    std::string x;
    std::string y;
  };
  // On a page 400 × 300 px, whose title block's frame spans y 178 to 260.
  const std::vector<Case> cases = {
      {"above the page: the baseline 0.8 em below the top edge",
       {{200, -13}, TextAnchor::Middle, text},
       "200.00",
       "8.80"},
      {"below the page, and so below the title block: above the block",
       {{200, 310}, TextAnchor::Middle, text},
       "200.00",
       "175.25"},
      {"in the title block: above it", {{200, 190}, TextAnchor::Middle, text}, "200.00", "175.25"},
      {"beside the title block keeps its place", {{5, 190}, TextAnchor::Start, "N1"}, "5.00", "190.00"},
      {"past the left edge, anchored at its start", {{-10, 100}, TextAnchor::Start, text}, "0.00", "100.00"},
      {"past the right edge, anchored in the middle",
       {{390, 100}, TextAnchor::Middle, text},
       x(400 - width / 2),
       "100.00"},
      {"past the right edge, anchored at its end", {{420, 100}, TextAnchor::End, text}, "400.00", "100.00"},
      {"past a corner: in x and in y", {{-10, -10}, TextAnchor::End, text}, x(width), "8.80"},
  };
  for (const Case& c : cases) {
    const std::string anchor = c.proposal.anchor == TextAnchor::Start    ? "start"
                               : c.proposal.anchor == TextAnchor::Middle ? "middle"
                                                                         : "end";
    const std::string svg = placed(page(400, 300), true, {c.proposal});
    EXPECT_NE(svg.find(element(c.x, c.y, anchor.c_str(), c.proposal.text)), std::string::npos) << c.what << "\n" << svg;
  }
  // Without a title block a text moves only onto the page.
  EXPECT_NE(placed(page(400, 300), false, {{{200, 310}, TextAnchor::Middle, text}})
                .find(element("200.00", x(300 - 2.75), "middle", text)),
            std::string::npos);
}

TEST(PageTexts, AMovedTextTakesTheNearestFreePlaceBesideTheTextsInItsWay) {
  const std::string a = "Right column";
  const double height = 11.0 * (0.8 + 0.25);
  // "Beam 12" keeps its own place, added after the moved text, which still makes way for it: to 1 px
  // below it, since above it the page's top edge is in the way, and the way left would be longer.
  const std::string down =
      placed(page(400, 300), false, {{{380, 20}, TextAnchor::Start, a}, {{300, 18}, TextAnchor::Start, "Beam 12"}});
  const double below = 18.0 + 0.25 * 11.0 + 1.0 + 0.8 * 11.0;
  EXPECT_NE(down.find("y=\"" + format_svg_coordinate(below) +
                      "\" font-size=\"11.00\" fill=\"#000000\" "
                      "text-anchor=\"start\">" +
                      a + "</text>"),
            std::string::npos)
      << down;
  // A column of texts below and above: it slides left past the one in its way instead.
  std::vector<Proposal> crowded = {{{380, 100}, TextAnchor::Start, a}};
  for (int row = 0; row < 26; ++row) {
    crowded.push_back({{330, 10.0 + height * row}, TextAnchor::Start, "Beam"});
  }
  const std::string left = placed(page(400, 300), false, crowded);
  const double beam_left = 330.0;
  EXPECT_NE(left.find(element(format_svg_coordinate(beam_left - 1.0 - set_width(a, 11.0)), "100.00", "start", a)),
            std::string::npos)
      << left;
}

// The texts written for the proposals, in the order given.
std::string placed(const DrawingTransform& transform, bool title_block, const std::vector<TextProposal>& proposals) {
  SvgWriter writer;
  PageTexts texts(transform, title_block);
  for (const TextProposal& proposal : proposals) texts.add(writer, proposal);
  texts.write_texts(writer);
  return writer.content;
}

// The boxes of the texts written, as they are set.
std::vector<TextBox> written_boxes(const std::string& svg) {
  std::vector<TextBox> boxes;
  for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
    const auto number = [&](const char* name) { return std::stod(svg.substr(svg.find(name, at) + std::strlen(name))); };
    const std::size_t anchor_at = svg.find("text-anchor=\"", at) + 13;
    const std::string anchor = svg.substr(anchor_at, svg.find('"', anchor_at) - anchor_at);
    const std::size_t text_at = svg.find('>', at) + 1;
    const std::string text = svg.substr(text_at, svg.find("</text>", at) - text_at);
    const double size = number("font-size=\"");
    boxes.push_back(text_box_of_width({number(" x=\""), number(" y=\"")},
                                      anchor == "start"    ? TextAnchor::Start
                                      : anchor == "middle" ? TextAnchor::Middle
                                                           : TextAnchor::End,
                                      set_width(text, size), size));
  }
  return boxes;
}

TEST(PageTexts, ValuesProposedAtOnePlaceOffThePageNeverStack) {
  // The values of five loads that meet at a node near the page's left edge, all proposed at one place
  // past it. A long text runs across the whole row where they reach the page, and a column of texts
  // fills their column from top to bottom: no way up, down, left or right is free anywhere on the
  // page, but beside the column, above and below the row, is. Each value takes a place of its own,
  // near the others.
  const auto at = [](double x, double y, std::string_view t, TextAnchor anchor = TextAnchor::Start) {
    return TextProposal{.at = {x, y}, .fill = "#000000", .anchor = anchor, .text = t, .font_size = 11.0};
  };
  const TextProposal value = at(-20, 100, "15.00 kN", TextAnchor::End);
  std::vector<TextProposal> proposals{at(0, 100, "Long text across the whole row of the page")};
  for (int row = -8; row <= 8; ++row) {
    if (row != 0) proposals.push_back(at(0, 100 + 11.6 * row, "WWW"));
  }
  for (int i = 0; i < 5; ++i) proposals.push_back(value);
  const std::string svg = placed(page(240, 200), false, proposals);
  const std::vector<TextBox> boxes = written_boxes(svg);
  ASSERT_EQ(boxes.size(), proposals.size()) << svg;
  for (std::size_t i = boxes.size() - 5; i < boxes.size(); ++i) {
    EXPECT_LE(std::fabs(boxes[i].top - (100 - 0.8 * 11.0)), kMoveReach) << svg;
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << i << " on " << j << "\n" << svg;
  }
}

TEST(PageTexts, AMovedTextTakesAFreeDiagonalPlaceWhereNoStraightWayIsNear) {
  // The text reaches the page at its left edge, onto "A". A long label beside "A", a column of "A"s
  // above and of long labels below close every straight way within reach; up and to the right of the
  // first "A" above, the place is free.
  const std::string text = "20.00 kN";
  const std::string wide = "Long label of a member in the way";
  const auto at = [](double x, double y, std::string_view t) {
    return TextProposal{.at = {x, y}, .fill = "#000000", .anchor = TextAnchor::Start, .text = t, .font_size = 11.0};
  };
  std::vector<TextProposal> proposals{at(0, 100, "A"), at(12, 100, wide)};
  for (int row = 1; row <= 6; ++row) {
    proposals.push_back(at(0, 100 - 12.6 * row, "A"));
    proposals.push_back(at(0, 100 + 12.6 * row, wide));
  }
  proposals.push_back(at(-30, 100, text));
  const std::string svg = placed(page(400, 300), false, proposals);
  const std::vector<TextBox> boxes = written_boxes(svg);
  ASSERT_EQ(boxes.size(), proposals.size()) << svg;
  const TextBox& result = boxes.back();
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i) EXPECT_FALSE(result.overlaps(boxes[i])) << i << "\n" << svg;
  const double reached_top = 100.0 - 0.8 * 11.0;
  EXPECT_GT(result.left, 0.0) << svg;
  EXPECT_LT(result.top, reached_top) << svg;
  EXPECT_LE(std::hypot(result.left, result.top - reached_top), kMoveReach) << svg;
}

TEST(PageTexts, AMovedTextKeepsClearOfItsOwnArrowWhileOneOnThePageMayTouchIt) {
  // An arrow whose tail and value lie in the title block (frame from y 178 of this page): the value
  // that moves up out of the block does not lie on the arrow but beside it, 1 px clear, the place nearest
  // its own (above the arrow's head would be farther), on the left where both sides are as near.
  const TextBox arrow{196.5, 203.5, 170.0, 220.0};
  const TextProposal value{.at = {200, 232},
                           .fill = "#000000",
                           .anchor = TextAnchor::Middle,
                           .text = "23.33 kN",
                           .font_size = 11.0,
                           .symbol = {&arrow, 1}};
  const std::string svg = placed(page(400, 300), true, {value});
  const double half = set_width("23.33 kN", 11.0) / 2.0;
  EXPECT_NE(svg.find(element(format_svg_coordinate(196.5 - 1.0 - half), "175.25", "middle", "23.33 kN")),
            std::string::npos)
      << svg;
  // A text that keeps its own place is not moved off its arrow: it was drawn there before.
  TextProposal own = value;
  own.at = {200, 172};
  EXPECT_EQ(placed(page(400, 300), true, {own}), element("200.00", "172.00", "middle", "23.33 kN"));
}

TEST(PageTexts, AMovedTextGoesClearOfANeighboursArrowOnlyALineFartherFromItsOwnPlace) {
  // The value of the arrow above moves up out of the title block. A neighbour's symbol covers the row
  // where it reaches the page and everything above its own arrow's head up to `top`: clear of both lies
  // only the place above that, taken where it is at most a line farther from the value's own place than
  // the place beside its arrow, else the value keeps beside its arrow, on the neighbour's symbol, rather
  // than drift off from it.
  const TextBox arrow{196.5, 203.5, 170.0, 220.0};
  const std::string text = "23.33 kN";
  const double half = set_width(text, 11.0) / 2.0;
  const std::string beside = element(format_svg_coordinate(196.5 - 1.0 - half), "175.25", "middle", text);
  struct Case {
    double top;
    std::string expected;
  };
  for (const Case& c : {Case{150.0, beside}, Case{163.0, element("200.00", "159.25", "middle", text)}}) {
    const TextBox symbol{150.0, 250.0, c.top, 169.0};
    const TextProposal neighbour{.at = {50, 50},
                                 .fill = "#000000",
                                 .anchor = TextAnchor::Middle,
                                 .text = "N",
                                 .font_size = 11.0,
                                 .symbol = {&symbol, 1}};
    const TextProposal value{.at = {200, 232},
                             .fill = "#000000",
                             .anchor = TextAnchor::Middle,
                             .text = text,
                             .font_size = 11.0,
                             .symbol = {&arrow, 1}};
    const std::string svg = placed(page(400, 300), true, {neighbour, value});
    EXPECT_NE(svg.find(c.expected), std::string::npos) << c.top << "\n" << svg;
  }
}

TEST(PageTexts, AMovedTextWrittenToTheHundredthStaysOffTheTitleBlock) {
  // The block's frame starts at y 178; the box of a text moved up to it ends there exactly, and its
  // baseline, written to 0.01 px, is rounded up not down for each of these sizes.
  for (const double size : {9.09, 9.1234, 10.555, 11.0, 13.7}) {
    const TextProposal value{
        .at = {200, 240}, .fill = "#000000", .anchor = TextAnchor::Middle, .text = "20.00 kN", .font_size = size};
    const std::string svg = placed(page(400, 300), true, {value});
    const auto y = svg.find("y=\"");
    ASSERT_NE(y, std::string::npos) << svg;
    const double baseline = std::stod(svg.substr(y + 3));
    const double written_size = std::stod(svg.substr(svg.find("font-size=\"") + 11));
    EXPECT_LE(baseline + 0.25 * written_size, 178.0) << size << ": " << svg;
    EXPECT_GT(baseline + 0.25 * written_size, 178.0 - 0.02) << size << ": " << svg;
  }
}

TEST(PageTexts, WhereNoPlaceIsFreeTheTextStaysWhereItReachedThePage) {
  // A page full of texts: the moved value is still written, on the page.
  std::vector<Proposal> full = {{{-50, 100}, TextAnchor::Start, "92.21 kN·m"}};
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 8; ++column) {
      full.push_back({{30.0 * column, 10.0 * (row + 1)}, TextAnchor::Start, "Beam 1"});
    }
  }
  const std::string svg = placed(page(240, 300), false, full);
  EXPECT_NE(svg.find(element("0.00", "100.00", "start", "92.21 kN·m")), std::string::npos) << svg;
}

TEST(PageTexts, AMovedTextLooksFartherOnlyWhereNothingWithinReachIsFree) {
  // Columns of texts fill the page from its left edge, where the value reaches it, to `columns` × 30 px:
  // it takes the free place beside them where that lies within twice the reach, rather than lie on a
  // text; beyond that it stays where it reached the page.
  const std::string value = "92.21 kN·m";
  for (const int columns : {3, 5}) {
    std::vector<TextProposal> proposals;
    for (int row = 0; row < 30; ++row) {
      for (int column = 0; column < columns; ++column) {
        proposals.push_back({.at = {30.0 * column, 10.0 * (row + 1)},
                             .fill = "#000000",
                             .anchor = TextAnchor::Start,
                             .text = "Beam 1",
                             .font_size = 11.0});
      }
    }
    proposals.push_back(
        {.at = {-50, 100}, .fill = "#000000", .anchor = TextAnchor::Start, .text = value, .font_size = 11.0});
    const std::string svg = placed(page(400, 300), false, proposals);
    const std::vector<TextBox> boxes = written_boxes(svg);
    ASSERT_EQ(boxes.size(), proposals.size()) << svg;
    const TextBox& result = boxes.back();
    if (columns == 3) {
      for (std::size_t i = 0; i + 1 < boxes.size(); ++i) EXPECT_FALSE(result.overlaps(boxes[i])) << i << "\n" << svg;
      EXPECT_GT(std::hypot(result.left, result.top - (100 - 0.8 * 11.0)), kMoveReach) << svg;
      EXPECT_LE(std::hypot(result.left, result.top - (100 - 0.8 * 11.0)), 2 * kMoveReach) << svg;
    } else {
      EXPECT_NE(svg.find(element("0.00", "100.00", "start", value)), std::string::npos) << svg;
    }
  }
}

TEST(PageTexts, ATextOfNonFiniteNumbersIsCountedAndMovesNothing) {
  SvgWriter writer;
  PageTexts texts(page(400, 300), false);
  texts.add(writer, {std::numeric_limits<double>::quiet_NaN(), 10}, "#000000", TextAnchor::Start, "NaN", 11.0);
  texts.add(writer, {10, 10}, "#000000", TextAnchor::Start, "zero size", 0.0);
  texts.add(writer, {-20, 20}, "#000000", TextAnchor::Start, "moved", 11.0);
  texts.write_texts(writer);
  EXPECT_EQ(writer.skipped, 2u);
  EXPECT_EQ(writer.content, element("0.00", "20.00", "start", "moved"));
}

}  // namespace
}  // namespace corvalith::drawing
