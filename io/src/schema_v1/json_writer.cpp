// String literals, and the indentation, separators and values of the pretty writer.

#include "schema_v1/json_writer.hpp"

#include <fmt/format.h>

#include "corvalith/core/number_text.hpp"

namespace corvalith::io::schema_v1 {

// Builds indented JSON text in one string as calls arrive, using a stack of open brackets to
// decide where commas and line breaks go. Keys, values and opening brackets all pass through
// before_value, which writes the separator that is due. The caller must balance each open with its
// close and follow each key with one value.
std::string json_string_literal(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the below-0x20
    // test, so it is widened as unsigned.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      default:
        if (c < 0x20)
          out += fmt::format("\\u{:04x}", c);
        else
          out += ch;
    }
  }
  out += '"';
  return out;
}

void PrettyWriter::new_line(std::size_t level) {
  out_ += '\n';
  out_.append(2 * level, ' ');
}

void PrettyWriter::before_value() {
  // The key already wrote the comma and line break and was counted, so its value stays on the same
  // line.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  if (frame.count > 0) out_ += ',';
  ++frame.count;
  new_line(frames_.size());
}

void PrettyWriter::open(char bracket, bool object) {
  before_value();
  out_ += bracket;
  frames_.push_back(Frame{object, 0});
}

void PrettyWriter::close(char bracket) {
  // Read before the pop discards the frame; an empty container closes on the same line, as in [].
  const bool had_items = frames_.back().count > 0;
  frames_.pop_back();
  if (had_items) new_line(frames_.size());
  out_ += bracket;
}

void PrettyWriter::begin_object() {
  open('{', true);
}
void PrettyWriter::end_object() {
  close('}');
}
void PrettyWriter::begin_array() {
  open('[', false);
}
void PrettyWriter::end_array() {
  close(']');
}

void PrettyWriter::key(std::string_view name) {
  before_value();
  out_ += json_string_literal(name);
  out_ += ": ";
  after_key_ = true;
}

void PrettyWriter::string(std::string_view text) {
  before_value();
  out_ += json_string_literal(text);
}

void PrettyWriter::number(double value) {
  before_value();
  out_ += core::json_number(value);
}

void PrettyWriter::integer(std::uint64_t value) {
  before_value();
  out_ += fmt::format("{}", value);
}

void PrettyWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

}  // namespace corvalith::io::schema_v1
