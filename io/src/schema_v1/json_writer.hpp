// The pretty writer of the project file: two-space indentation, keys in the
// order the records give them, the file's own forms of numbers and strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::io::schema_v1 {

class PrettyWriter {
 public:
  /// Opens an object or array as the next value.
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  /// Writes the next key of the open object; its value must follow.
  void key(std::string_view name);
  void string(std::string_view text);
  void number(double value);
  void integer(std::uint64_t value);
  void boolean(bool value);

  /// The text written so far, without a final line feed.
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  struct Frame {
    bool object = false;
    std::size_t count = 0;
  };
  void before_value();
  void new_line(std::size_t level);
  void open(char bracket, bool object);
  void close(char bracket);

  std::string out_;
  std::vector<Frame> frames_;
  bool after_key_ = false;
};

/// A JSON string literal in the file's escaping.
std::string json_string_literal(std::string_view text);

}  // namespace corvalith::io::schema_v1
