// JSON strings and numbers in the document's forms, the streaming writer, and the pretty and compact texts.

#include "corvalith/documents/json_text.hpp"

#include <cmath>
#include <utility>

#include "corvalith/core/number_text.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {
namespace {

// Pieces of about this size go to the sink: large enough for few writes, small
// enough that a document of any size costs no memory of its own.
constexpr std::size_t kChunk = std::size_t{1} << 18;

void write_string(std::string& out, const std::string& text) {
  // The library's escaping is the standard one; invalid UTF-8 is replaced, never an error.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Copies a plain ASCII key straight between quotes, which spares a json value per key. Control
// characters, quotes, backslashes and bytes from 0x80 up go through write_string, since they may
// need escaping or replacing.
void write_key_text(std::string& out, std::string_view text) {
  bool plain = true;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') plain = false;
  }
  if (!plain) {
    write_string(out, std::string(text));
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

// JSON has no form for NaN or infinity, so both become null, just as JsonStreamWriter::quantity
// writes them.
nlohmann::json json_quantity(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

JsonStreamWriter::JsonStreamWriter(TextSink sink, int indent) : sink_(std::move(sink)), indent_(indent) {}

// The sink must use the piece before it returns, because the buffer is cleared right after. Text
// below kChunk stays in the buffer until this is called, so a finished document needs a last
// flush.
void JsonStreamWriter::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

// Checked only before a value or key, so one long string can make a piece larger than kChunk.
void JsonStreamWriter::reserve_room() {
  if (buffer_.size() >= kChunk) flush();
}

// A negative indent means compact text without line breaks. With indent 2, level 3 starts the line
// with six spaces.
void JsonStreamWriter::newline(std::size_t level) {
  if (indent_ < 0) return;
  buffer_ += '\n';
  buffer_.append(level * static_cast<std::size_t>(indent_), ' ');
}

// Writes whatever must stand before a value or key. A value after its key needs nothing; otherwise
// empty_ holds one flag per open container, true until its first entry, which decides on the
// comma. For {"a":1,"b":2} only the key b gets one.
void JsonStreamWriter::before_value() {
  reserve_room();
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (!empty_.back()) buffer_ += ',';
  empty_.back() = false;
  newline(empty_.size());
}

// Needs an open container. The level is popped first so that the bracket lines up with the parent,
// and an empty container stays on one line as {} or [].
void JsonStreamWriter::close(char bracket) {
  const bool was_empty = empty_.back();
  empty_.pop_back();
  if (!was_empty) newline(empty_.size());
  buffer_ += bracket;
}

void JsonStreamWriter::begin_object() {
  // Must run before the push, so that the comma and indent belong to the parent container.
  before_value();
  buffer_ += '{';
  empty_.push_back(true);
}

void JsonStreamWriter::end_object() {
  close('}');
}

void JsonStreamWriter::begin_array() {
  before_value();
  buffer_ += '[';
  empty_.push_back(true);
}

void JsonStreamWriter::end_array() {
  close(']');
}

void JsonStreamWriter::key(std::string_view name) {
  before_value();
  write_key_text(buffer_, name);
  buffer_ += indent_ >= 0 ? ": " : ":";
  after_key_ = true;
}

void JsonStreamWriter::quantity(double value) {
  before_value();
  if (std::isfinite(value)) {
    buffer_ += core::json_number(value);
  } else {
    buffer_ += "null";
  }
}

void JsonStreamWriter::unsigned_value(std::uint64_t value) {
  before_value();
  buffer_ += std::to_string(value);
}

void JsonStreamWriter::null() {
  before_value();
  buffer_ += "null";
}

// Returns the stored value's own address for open() to keep. Those pointers hold because only the
// innermost container grows while it is open.
nlohmann::json& JsonTreeWriter::place(nlohmann::json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return root_;
  }
  nlohmann::json& container = *open_.back();
  if (container.is_array()) {
    container.push_back(std::move(value));
    return container.back();
  }
  // A repeated key overwrites the earlier member here, whereas the stream writer would write both.
  nlohmann::json& member = container[key_];
  member = std::move(value);
  return member;
}

// Appends as is, with no comma, escaping or change of state, so the caller must keep the JSON
// valid.
void JsonStreamWriter::text(std::string_view raw) {
  buffer_ += raw;
}

void JsonStreamWriter::value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::array:
      begin_array();
      for (const auto& element : value) this->value(element);
      end_array();
      return;
    case nlohmann::json::value_t::object:
      begin_object();
      for (auto it = value.begin(); it != value.end(); ++it) {
        key(it.key());
        this->value(it.value());
      }
      end_object();
      return;
    default:
      break;
  }
  // Reached by scalars only: begin_array and begin_object make this call themselves, and a second
  // one would add a stray comma.
  before_value();
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      buffer_ += value.get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
      buffer_ += std::to_string(value.get<std::int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      buffer_ += std::to_string(value.get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      buffer_ += core::json_number(value.get<double>());
      return;
    case nlohmann::json::value_t::string:
      write_string(buffer_, value.get_ref<const std::string&>());
      return;
    default:
      // null, and the library's discarded and binary values, which no document holds.
      buffer_ += "null";
      return;
  }
}

// The value that object holds under a streamed key is ignored, but the key must be there: a
// streamed key missing from object is never written.
void write_object_with(JsonStreamWriter& writer, const nlohmann::json& object,
                       const std::map<std::string, std::function<void()>, std::less<>>& streamed) {
  writer.begin_object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    writer.key(it.key());
    const auto own = streamed.find(it.key());
    if (own != streamed.end()) {
      own->second();
    } else {
      writer.value(it.value());
    }
  }
  writer.end_object();
}

// Runs the streaming writer into a string, so this text matches a streamed document with indent 2.
std::string pretty_json(const nlohmann::json& value) {
  std::string out;
  JsonStreamWriter writer([&](std::string_view piece) { out += piece; }, 2);
  writer.value(value);
  writer.flush();
  return out;
}

std::string compact_json(const nlohmann::json& value) {
  std::string out;
  JsonStreamWriter writer([&](std::string_view piece) { out += piece; }, -1);
  writer.value(value);
  writer.flush();
  return out;
}

}  // namespace corvalith::documents
