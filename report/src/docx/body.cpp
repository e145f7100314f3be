// WordprocessingML paragraphs, runs and tables of the report body.
#include "docx/body.hpp"

#include <algorithm>
#include <cstddef>

namespace corvalith::report {
namespace {

// The text width of the page in dxa: an A4 page of 11906 less two margins of 1134.
constexpr std::uint64_t kTextWidth = 9638;

// A table of fewer rows than this is held together on one page.
constexpr std::size_t kKeepTogetherRows = 15;

// The length of the UTF-8 sequence that starts at `i`, or 0 when it is not well formed.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, UTF-16 surrogates and values above U+10FFFF are not characters.
  const unsigned char second = byte(i + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second > 0x9F) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second > 0x8F) return 0;
  return length;
}

bool is_noncharacter_fffe_ffff(std::string_view sequence) {
  return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

std::uint64_t effective_weight(const ReportTableData& table, std::size_t column) {
  if (column >= table.weights.size() || table.weights[column] == 0) return 1;
  return table.weights[column];
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '\t':
        case '\n':
        case '\r':
          out += ' ';
          break;
        case '"':
          out += "&quot;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '\'':
          out += "&apos;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        default:
          if (c >= 0x20) out += static_cast<char>(c);  // other controls cannot appear in XML
      }
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      // A byte that starts no character would make the part unreadable: show the replacement character.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    // U+FFFE and U+FFFF are not XML characters: a reader refuses the whole document.
    if (!is_noncharacter_fffe_ffff(sequence)) out += sequence;
    i += length;
  }
  return out;
}

std::string run_xml(std::string_view text, bool bold) {
  std::string out = "<w:r>";
  if (bold) out += "<w:rPr><w:b/></w:rPr>";
  out += "<w:t xml:space=\"preserve\">";
  out += xml_escape(text);
  out += "</w:t></w:r>";
  return out;
}

void styled_paragraph(DocumentBody& body, std::string_view style, std::string_view text) {
  body.xml += "<w:p><w:pPr><w:pStyle w:val=\"";
  body.xml += style;
  body.xml += "\"/></w:pPr>";
  body.xml += run_xml(text, false);
  body.xml += "</w:p>";
}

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

void label_value_paragraph(DocumentBody& body, std::string_view label, std::string_view value) {
  body.xml += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>";
  body.xml += run_xml(label, true);
  body.xml += run_xml(value, false);
  body.xml += "</w:p>";
}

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
    widths.push_back(static_cast<std::uint32_t>(kTextWidth * effective_weight(table, i) / sum));
  }
  return widths;
}

void write_report_table(DocumentBody& body, const ReportTableData& table) {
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
  table_row_xml(body, table.header, table.right_aligned, widths, RowKind::Header, true);

  const std::size_t total = table.rows.size() + table.emphasized_rows.size();
  std::size_t k = 0;
  const auto write_rows = [&](const std::vector<std::vector<std::string>>& rows, RowKind kind) {
    for (const std::vector<std::string>& row : rows) {
      ++k;
      table_row_xml(body, row, table.right_aligned, widths, kind, k < total && total < kKeepTogetherRows);
    }
  };
  write_rows(table.rows, RowKind::Body);
  write_rows(table.emphasized_rows, RowKind::Emphasized);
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
