// Placing a drawing's texts: own places kept, moves along the anchor onto the page and clear of the
// title block, the nearest free place beside other texts, and the order of the elements.
#include "page_texts.hpp"

#include <gtest/gtest.h>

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

TEST(PageTexts, ATextItsLayerAdjustedStaysWhereFreeElseMakesWayLikeAMovedText) {
  const std::string label = "Δx = 2.00 mm";
  const double height = 11.0 * (0.8 + 0.25);
  const TextProposal beam{
      .at = {200, 100}, .fill = "#000000", .anchor = TextAnchor::Middle, .text = "Beam 12", .font_size = 11.0};
  TextProposal adjusted{.at = {200, 100},
                        .fill = "#000000",
                        .anchor = TextAnchor::Middle,
                        .text = label,
                        .font_size = 11.0,
                        .adjusted = true};
  // On a free place it stays; on a text it slides off it, up, the nearer way, to 1 px beyond it.
  EXPECT_EQ(placed(page(400, 300), false, {adjusted}), element("200.00", "100.00", "middle", label));
  const std::string svg = placed(page(400, 300), false, {beam, adjusted});
  EXPECT_NE(svg.find(element("200.00", format_svg_coordinate(100.0 - height - 1.0), "middle", label)),
            std::string::npos)
      << svg;
  // Two labels its layer centred on one place lie one above the other, not on each other.
  const std::string stacked = placed(page(400, 300), false, {adjusted, adjusted});
  EXPECT_NE(stacked.find(element("200.00", "100.00", "middle", label)), std::string::npos) << stacked;
  EXPECT_NE(stacked.find(element("200.00", format_svg_coordinate(100.0 - height - 1.0), "middle", label)),
            std::string::npos)
      << stacked;
}

TEST(PageTexts, AMovedTextKeepsClearOfItsOwnArrowWhileOneOnThePageMayTouchIt) {
  // An arrow whose tail and value lie in the title block (frame from y 178 of this page): the value
  // that moves up out of the block stops 1 px above the arrow's head (the shorter way) instead of
  // lying on the arrow.
  const TextBox arrow{196.5, 203.5, 170.0, 220.0};
  const TextProposal value{.at = {200, 232},
                           .fill = "#000000",
                           .anchor = TextAnchor::Middle,
                           .text = "23.33 kN",
                           .font_size = 11.0,
                           .clear_of = arrow};
  const std::string svg = placed(page(400, 300), true, {value});
  EXPECT_NE(svg.find(element("200.00", format_svg_coordinate(170.0 - 1.0 - 0.25 * 11.0), "middle", "23.33 kN")),
            std::string::npos)
      << svg;
  // A text that keeps its own place is not moved off its arrow: it was drawn there before.
  TextProposal own = value;
  own.at = {200, 172};
  EXPECT_EQ(placed(page(400, 300), true, {own}), element("200.00", "172.00", "middle", "23.33 kN"));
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
