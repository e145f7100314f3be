// The report's document body: escaping, paragraphs, headings and the exact markup of its tables.

#include "docx/body.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace corvalith::report {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tab, line feed and carriage return each become one space, while other control characters such as
// form feed, escape and NUL vanish without a trace. DEL (0x7F) is kept, as XML 1.0 allows it.
TEST(XmlEscape, EntitiesControlsAndNonCharacters) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The explicit length 7 keeps the NUL inside the string instead of ending it there. The literals
  // around "b" and "c" are split because both are hex digits and would otherwise be read as part
  // of the preceding escape. In the broken sequence only the lead byte is replaced and "("
  // survives; an encoded surrogate gives one U+FFFD for each of its three bytes.
  const std::vector<Case> cases = {
      {"a\tb\nc\rd", "a b c d"},
      {"\"&'<>", "&quot;&amp;&apos;&lt;&gt;"},
      {std::string("x\fy\x1bz\0w", 7), "xyzw"},
      {"\x7f", "\x7f"},
      {"N\u00B7m \u03B1_cr \u2014", "N\u00B7m \u03B1_cr \u2014"},
      {"a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF"
       "c",
       "abc"},                                                   // U+FFFE and U+FFFF are no XML characters
      {"\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC"},  // their neighbours are
      {"\xF0\x9F\x8F\x97", "\xF0\x9F\x8F\x97"},                  // outside the basic plane
      {"a\xC3(", "a\xEF\xBF\xBD("},                              // a broken sequence becomes U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_escape(c.text), c.escaped) << c.text;
}

// The preserve attribute matters for the label: "Theory: " ends in a space that a reader could
// otherwise drop, joining label and value. Empty text still yields a complete run.
TEST(BodyBlocks, ParagraphsAndRuns) {
  DocumentBody body;
  styled_paragraph(body, "Normal", "A & B");
  EXPECT_EQ(body.xml,
            "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t xml:space=\"preserve\">A &amp; B</w:t></w:r>"
            "</w:p>");
  // The writers append to body.xml, so it is emptied before the next exact comparison.
  body.xml.clear();
  label_value_paragraph(body, "Theory: ", "First-order linear elastic");
  EXPECT_EQ(body.xml,
            "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">"
            "Theory: </w:t></w:r><w:r><w:t xml:space=\"preserve\">First-order linear elastic</w:t></w:r></w:p>");
  EXPECT_EQ(run_xml("", false), "<w:r><w:t xml:space=\"preserve\"></w:t></w:r>");
}

// Levels from 3 up to the largest 8-bit value, 255, share the style Heading3, and level 0 takes
// the Title style. Only xml is cleared between rounds, so the single entry at the end is what all
// six headings left in contents.
TEST(BodyBlocks, OnlyLevelOneHeadingsEnterTheContents) {
  DocumentBody body;
  const std::vector<std::pair<std::uint8_t, std::string>> levels = {
      {0, "Title"}, {1, "Heading1"}, {2, "Heading2"}, {3, "Heading3"}, {5, "Heading3"}, {255, "Heading3"}};
  for (const auto& [level, style] : levels) {
    body.xml.clear();
    heading_paragraph(body, level, "R&D");
    // The cast prints the level as a number; an 8-bit integer would be streamed as a character.
    EXPECT_THAT(body.xml, HasSubstr("<w:pStyle w:val=\"" + style + "\"/>")) << int(level);
    EXPECT_THAT(body.xml, HasSubstr(">R&amp;D</w:t>"));
  }
  ASSERT_EQ(body.contents.size(), 1u);
  EXPECT_EQ(body.contents[0].level, 1);
  EXPECT_EQ(body.contents[0].text, "R&D");  // unescaped
}

// A width is 9638 × weight / sum of weights, rounded down. Weights 3, 2, 2 give 9638 × 3 / 7 =
// 4130 and 9638 × 2 / 7 = 2753, and the two units lost to rounding are not handed out. With
// weights 0 and 2 for three columns, 1, 2, 1 are used, giving 2409, 4819, 2409.
TEST(ReportTable, ColumnWidthsFollowTheWeights) {
  struct Case {
    std::size_t columns;
    std::vector<std::uint32_t> weights;
    std::vector<std::uint32_t> widths;
  };
  const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
  const std::vector<Case> cases = {
      {3, {3, 2, 2}, {4130, 2753, 2753}},
      {3, {}, {3212, 3212, 3212}},
      {3, {0, 2}, {2409, 4819, 2409}},  // 0 and a missing weight count as 1
      {0, {}, {9638}},
      {2, {big, big}, {4819, 4819}},  // no wrap-around of 9638 × weight or of the sum
      {2, {big, 1}, {9637, 0}},
      {4, {5, 3, 5, 7}, {2409, 1445, 2409, 3373}},
  };
  for (const Case& c : cases) {
    ReportTableData table;
    table.header.assign(c.columns, "h");
    table.weights = c.weights;
    DocumentBody body;
    write_report_table(body, table);
    std::vector<std::uint32_t> widths;
    for (std::size_t at = body.xml.find("<w:gridCol w:w=\""); at != std::string::npos;
         at = body.xml.find("<w:gridCol w:w=\"", at + 1)) {
      // The search text is 16 characters long, so the substring starts at the first digit, and
      // stoul stops at the closing quote.
      widths.push_back(static_cast<std::uint32_t>(std::stoul(body.xml.substr(at + 16))));
    }
    EXPECT_EQ(widths, c.widths) << c.columns << " columns";
  }
}

// The two equal columns get 9638 / 2 = 4819 each. The alignment flags apply to header and body
// cells alike, emphasized rows follow the ordinary ones, and a TableGap paragraph closes the
// block.
TEST(ReportTable, WholeTableMarkup) {
  ReportTableData table;
  table.header = {"Node", "ux [mm]"};
  table.right_aligned = {false, true};
  table.rows = {{"A", "1.000"}};
  table.emphasized_rows = {{"\u03A3", "<1>"}};
  DocumentBody body;
  write_report_table(body, table);
  // The cell properties are left open here, because header cells still add their shading before
  // the closing tag.
  const std::string cell_start = "<w:tc><w:tcPr><w:tcW w:w=\"4819\" w:type=\"dxa\"/>";
  EXPECT_EQ(
      body.xml,
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"ReportTable\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblLook "
      "w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" w:noHBand=\"0\" "
      "w:noVBand=\"1\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4819\"/><w:gridCol w:w=\"4819\"/></w:tblGrid>"
      // header
      "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>" +
          cell_start +
          "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"1F3864\"/></w:tcPr><w:p><w:pPr><w:pStyle "
          "w:val=\"TableHeader\"/><w:keepNext/><w:jc w:val=\"left\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Node"
          "</w:t></w:r></w:p></w:tc>" +
          cell_start +
          "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"1F3864\"/></w:tcPr><w:p><w:pPr><w:pStyle "
          "w:val=\"TableHeader\"/><w:keepNext/><w:jc w:val=\"right\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
          "ux [mm]</w:t></w:r></w:p></w:tc></w:tr>"
          // body row, kept with the emphasized row
          "<w:tr><w:trPr><w:cantSplit/></w:trPr>" +
          cell_start +
          "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/><w:keepNext/><w:jc w:val=\"left\"/></w:pPr><w:r>"
          "<w:t xml:space=\"preserve\">A</w:t></w:r></w:p></w:tc>" +
          cell_start +
          "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/><w:keepNext/><w:jc w:val=\"right\"/></w:pPr><w:r>"
          "<w:t xml:space=\"preserve\">1.000</w:t></w:r></w:p></w:tc></w:tr>"
          // emphasized row, the last: bold, not kept
          "<w:tr><w:trPr><w:cantSplit/></w:trPr>" +
          cell_start +
          "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/>"
          "</w:rPr><w:t xml:space=\"preserve\">\u03A3</w:t></w:r></w:p></w:tc>" +
          cell_start +
          "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:b/>"
          "</w:rPr><w:t xml:space=\"preserve\">&lt;1&gt;</w:t></w:r></w:p></w:tc></w:tr>"
          "</w:tbl><w:p><w:pPr><w:pStyle w:val=\"TableGap\"/></w:pPr></w:p>");
}

// How many rows of the table (header first) keep with the next one.
std::vector<bool> kept_rows(std::size_t body_rows, std::size_t emphasized_rows) {
  // The result holds one flag per row, not a count: true when the row's markup contains keepNext.
  // Ordinary and emphasized rows are set separately because both count towards the limit.
  ReportTableData table;
  table.header = {"a"};
  table.rows.assign(body_rows, {"x"});
  table.emphasized_rows.assign(emphasized_rows, {"y"});
  DocumentBody body;
  write_report_table(body, table);
  std::vector<bool> kept;
  // The closing bracket in the search text keeps row property tags, which start with "<w:trPr",
  // from being taken for rows.
  for (std::size_t at = body.xml.find("<w:tr>"); at != std::string::npos; at = body.xml.find("<w:tr>", at + 1)) {
    const std::size_t end = body.xml.find("</w:tr>", at);
    kept.push_back(body.xml.substr(at, end - at).find("<w:keepNext/>") != std::string::npos);
  }
  return kept;
}

// The limit counts body rows without the header: 13 ordinary and 1 emphasized row make 14, so
// every row but the last is tied to its successor. With 15 rows only the header is tied, which
// lets the table break across pages. A header with no rows below it still carries the flag.
TEST(ReportTable, TablesUpToFourteenRowsKeepTogether) {
  const std::vector<bool> fourteen = kept_rows(13, 1);
  ASSERT_EQ(fourteen.size(), 15u);
  for (std::size_t i = 0; i + 1 < fourteen.size(); ++i) EXPECT_TRUE(fourteen[i]) << i;
  EXPECT_FALSE(fourteen.back());

  const std::vector<bool> fifteen = kept_rows(15, 0);
  ASSERT_EQ(fifteen.size(), 16u);
  EXPECT_TRUE(fifteen[0]);  // the header always keeps with the first row
  for (std::size_t i = 1; i < fifteen.size(); ++i) EXPECT_FALSE(fifteen[i]) << i;

  EXPECT_THAT(kept_rows(0, 0), ElementsAre(true));
  EXPECT_THAT(kept_rows(1, 0), ElementsAre(true, false));
}

TEST(ReportTable, EdgeShapes) {
  // No header cell: one grid column of the full width and an empty header row.
  DocumentBody empty;
  write_report_table(empty, ReportTableData{});
  EXPECT_THAT(empty.xml, HasSubstr("<w:tblGrid><w:gridCol w:w=\"9638\"/></w:tblGrid><w:tr><w:trPr><w:cantSplit/>"
                                   "<w:tblHeader/></w:trPr></w:tr></w:tbl>"));

  // A row longer than the header gets width 0 for its extra cells; cell text is escaped and blanked.
  ReportTableData wide;
  // One header cell means one grid column, so the second cell of the row has no column to take a
  // width from. No weights, alignments or emphasized rows are set: the cell falls back to left
  // alignment, and as part of the last row it has no keepNext.
  wide.header = {"a"};
  wide.rows = {{"x", "tab\there"}};
  DocumentBody body;
  write_report_table(body, wide);
  EXPECT_THAT(body.xml, HasSubstr("<w:tcW w:w=\"0\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:pStyle "
                                  "w:val=\"TableText\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:t "
                                  "xml:space=\"preserve\">tab here</w:t>"));
}

// The unit is put in brackets exactly as given, including characters outside ASCII.
TEST(ReportTable, UnitHeader) {
  EXPECT_EQ(unit_header("ux", "mm"), "ux [mm]");
  EXPECT_EQ(unit_header("Mz", "kN\u00B7m"), "Mz [kN\u00B7m]");
}

}  // namespace
}  // namespace corvalith::report
