// WordprocessingML paragraphs, runs and tables of the report body.
#include "docx/body.hpp"

#include <algorithm>
#include <cstddef>

#include "corvalith/core/xml_text.hpp"

namespace corvalith::report {
namespace {

// The text width of the page in dxa: an A4 page of 11906 less two margins of 1134.
constexpr std::uint64_t kTextWidth = 9638;

// A table of fewer rows than this is held together on one page.
constexpr std::size_t kKeepTogetherRows = 15;

// A run of text is one line of the paragraph: tabs and line breaks become blanks. The
// other controls cannot appear in XML, while DEL and the C1 controls can and are kept.
constexpr core::XmlTextPolicy kWordText{.line_breaks_as_blanks = true, .drop_delete_and_c1 = false};

// A missing or zero weight counts as 1, so a table may give weights for its leading columns alone
// and no column ends up with zero weight. Both the sum and the widths must use this function, or
// the shares would no longer add up to the text width.
std::uint64_t effective_weight(const ReportTableData& table, std::size_t column) {
  if (column >= table.weights.size() || table.weights[column] == 0) return 1;
  return table.weights[column];
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  core::append_xml_text(out, text, kWordText);
  return out;
}

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its entities
// on the page. The preserve attribute keeps leading and trailing blanks, which Word would
// otherwise drop.
std::string run_xml(std::string_view text, bool bold) {
  std::string out = "<w:r>";
  if (bold) out += "<w:rPr><w:b/></w:rPr>";
  out += "<w:t xml:space=\"preserve\">";
  out += xml_escape(text);
  out += "</w:t></w:r>";
  return out;
}

// The style goes into the attribute unescaped, so it must be a plain style id and not free text.
void styled_paragraph(DocumentBody& body, std::string_view style, std::string_view text) {
  body.xml += "<w:p><w:pPr><w:pStyle w:val=\"";
  body.xml += style;
  body.xml += "\"/></w:pPr>";
  body.xml += run_xml(text, false);
  body.xml += "</w:p>";
}

// Level 1 alone adds a contents entry, so a heading written directly through styled_paragraph does
// not appear there. Levels above 2 fall back to Heading3.
void heading_paragraph(DocumentBody& body, std::uint8_t level, std::string_view text) {
  std::string_view style = "Heading3";
  if (level == 0) {
    style = "Title";
  } else if (level == 1) {
    style = "Heading1";
    body.contents.push_back(ContentsEntry{1, std::string(text)});
  } else if (level == 2) {
    style = "Heading2";
  }
  styled_paragraph(body, style, text);
}

// Nothing is inserted between the two runs, so a separating blank or colon has to be part of the
// label or the value.
void label_value_paragraph(DocumentBody& body, std::string_view label, std::string_view value) {
  body.xml += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>";
  body.xml += run_xml(label, true);
  body.xml += run_xml(value, false);
  body.xml += "</w:p>";
}

// The number of cells decides how many are written: short rows are not padded. A cell beyond the
// widths gets width 0, and one beyond the alignment flags is left-aligned.
void table_row_xml(DocumentBody& body, const std::vector<std::string>& cells, const std::vector<bool>& right_aligned,
                   const std::vector<std::uint32_t>& widths, RowKind kind, bool keep_with_next) {
  const bool header = kind == RowKind::Header;
  body.xml += header ? "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>" : "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::uint32_t width = i < widths.size() ? widths[i] : 0;
    const bool right = i < right_aligned.size() && right_aligned[i];
    body.xml += "<w:tc><w:tcPr><w:tcW w:w=\"";
    body.xml += std::to_string(width);
    body.xml += "\" w:type=\"dxa\"/>";
    if (header) body.xml += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"1F3864\"/>";
    body.xml += "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"";
    body.xml += header ? "TableHeader" : "TableText";
    body.xml += "\"/>";
    // The schema fixes the order inside the paragraph properties: style, keepNext, then jc.
    if (keep_with_next) body.xml += "<w:keepNext/>";
    body.xml += "<w:jc w:val=\"";
    body.xml += right ? "right" : "left";
    body.xml += "\"/></w:pPr>";
    body.xml += run_xml(cells[i], kind == RowKind::Emphasized);
    body.xml += "</w:p></w:tc>";
  }
  body.xml += "</w:tr>";
}

std::vector<std::uint32_t> table_column_widths(const ReportTableData& table, std::uint64_t weight_sum) {
  const std::size_t columns = std::max<std::size_t>(table.header.size(), 1);
  std::vector<std::uint32_t> widths;
  widths.reserve(columns);
  // 64-bit products: a weight near the 32-bit limit times 9638 must not wrap around.
  const std::uint64_t sum = std::max<std::uint64_t>(weight_sum, 1);
  for (std::size_t i = 0; i < columns; ++i) {
    // The division rounds down, so the widths may fall slightly short of the text width but never
    // exceed it. Weights 2, 1, 1 give 4819, 2409 and 2409, together 9637.
    widths.push_back(static_cast<std::uint32_t>(kTextWidth * effective_weight(table, i) / sum));
  }
  return widths;
}

void write_report_table(DocumentBody& body, const ReportTableData& table) {
  // An empty header still yields one grid column.
  const std::size_t columns = std::max<std::size_t>(table.header.size(), 1);
  std::uint64_t weight_sum = 0;
  for (std::size_t i = 0; i < columns; ++i) weight_sum += effective_weight(table, i);
  const std::vector<std::uint32_t> widths = table_column_widths(table, weight_sum);

  body.xml +=
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"ReportTable\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/>"
      "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" "
      "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
  for (const std::uint32_t width : widths) {
    body.xml += "<w:gridCol w:w=\"";
    body.xml += std::to_string(width);
    body.xml += "\"/>";
  }
  body.xml += "</w:tblGrid>";
  // The header row is tied to the next one whatever the table size, so it is not stranded at the
  // foot of a page.
  table_row_xml(body, table.header, table.right_aligned, widths, RowKind::Header, true);

  const std::size_t total = table.rows.size() + table.emphasized_rows.size();
  // Counts across both row groups, so the last row is found correctly whether or not emphasized
  // rows follow.
  std::size_t k = 0;
  const auto write_rows = [&](const std::vector<std::vector<std::string>>& rows, RowKind kind) {
    for (const std::vector<std::string>& row : rows) {
      ++k;
      // The last row is not tied, as it would pull the following paragraph along. With 14 rows the
      // first 13 are tied; with 15 none are, and the table may break across pages.
      table_row_xml(body, row, table.right_aligned, widths, kind, k < total && total < kKeepTogetherRows);
    }
  };
  write_rows(table.rows, RowKind::Body);
  write_rows(table.emphasized_rows, RowKind::Emphasized);
  // The closing paragraph also keeps two consecutive tables apart, which Word would otherwise
  // join.
  body.xml += "</w:tbl><w:p><w:pPr><w:pStyle w:val=\"TableGap\"/></w:pPr></w:p>";
}

std::string unit_header(std::string_view name, std::string_view unit) {
  std::string text(name);
  text += " [";
  text += unit;
  text += ']';
  return text;
}

}  // namespace corvalith::report
