// The WordprocessingML building blocks: every paragraph, heading and table of
// the report body is appended through these, and every text they write from
// the model or a number passes through xml_escape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::report {

/// One line of the table of contents: its level and its unescaped text.
struct ContentsEntry {
  std::uint8_t level = 1;
  std::string text;
};

/// The body under construction: its markup, its contents entries and the drawings written so far.
struct DocumentBody {
  std::string xml;
  std::vector<ContentsEntry> contents;
  std::uint32_t drawing_count = 0;
};

/// One table: header cells (one per column), alignment flags, body rows, bold rows after them, column weights.
struct ReportTableData {
  std::vector<std::string> header;
  std::vector<bool> right_aligned;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<std::string>> emphasized_rows;
  std::vector<std::uint32_t> weights;
};

enum class RowKind : std::uint8_t { Header = 0, Body = 1, Emphasized = 2 };

/// The text safe for XML content and attributes: entities for & < > " ', controls dropped or made blanks.
std::string xml_escape(std::string_view text);

/// The run with the escaped text, bold or plain.
std::string run_xml(std::string_view text, bool bold);

/// Appends a paragraph of the style holding one run with the text.
void styled_paragraph(DocumentBody& body, std::string_view style, std::string_view text);

/// Appends a heading (0 Title, 1 Heading1, 2 Heading2, else Heading3); level 1 also enters the contents.
void heading_paragraph(DocumentBody& body, std::uint8_t level, std::string_view text);

/// Appends a Normal paragraph with a bold label run followed by a plain value run.
void label_value_paragraph(DocumentBody& body, std::string_view label, std::string_view value);

/// Appends one table row; a cell beyond the widths gets width 0.
void table_row_xml(DocumentBody& body, const std::vector<std::string>& cells, const std::vector<bool>& right_aligned,
                   const std::vector<std::uint32_t>& widths, RowKind kind, bool keep_with_next);

/// The width in dxa of every grid column: the column's share of the text width by weight.
std::vector<std::uint32_t> table_column_widths(const ReportTableData& table, std::uint64_t weight_sum);

/// Appends the whole table and the gap paragraph after it.
void write_report_table(DocumentBody& body, const ReportTableData& table);

/// The header cell "{name} [{unit}]".
std::string unit_header(std::string_view name, std::string_view unit);

}  // namespace corvalith::report
