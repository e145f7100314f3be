// A pull reader over the whole text of a project file. It reads one token at a
// time, keeps the byte index of what it has consumed and produces the exact
// messages and positions of the file format. Nothing here knows any record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/json_error.hpp"

namespace corvalith::io::schema_v1 {

/// A reader failure. Content errors raised by a record's own rules carry no
/// position until the enclosing object or array has been closed off.
struct ReadFailure {
  std::string message;
  std::optional<std::size_t> position;  ///< bytes consumed when the error was placed
};

template <class T>
using Read = core::Expected<T, ReadFailure>;
using ReadStatus = core::Expected<void, ReadFailure>;

/// A JSON number as read: plain non-negative integer, negative integer or anything else.
struct JsonNumber {
  enum class Kind { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0.0;
  double as_double() const;
};

/// A JSON value held in memory with keys and elements in file order (duplicates kept).
struct BufferedValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  // Defined out of line: clang needs the pair of `entries` complete before the members are initialised.
  BufferedValue();
  Kind kind = Kind::Null;
  bool boolean = false;
  JsonNumber number;
  std::string text;
  std::vector<BufferedValue> items;
  std::vector<std::pair<std::string, BufferedValue>> entries;
};

/// The description of a value in invalid-type and invalid-value messages ("integer `3`", "map").
std::string describe_value(const BufferedValue& value);
std::string describe_number(const JsonNumber& number);

/// An unpositioned content error with the given message.
ReadFailure content_error(std::string message);
/// "invalid type: {}, expected {}".
ReadFailure invalid_type(const BufferedValue& met, std::string_view expected);
/// "invalid length {}, expected {}".
ReadFailure invalid_length(std::size_t length, std::string_view expected);
/// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);

class JsonReader {
 public:
  explicit JsonReader(std::string_view text);

  std::string_view text() const { return text_; }
  std::size_t index() const { return index_; }

  /// Skips white space and returns the next byte without consuming it.
  std::optional<char> peek();
  /// Consumes one byte.
  void bump() { ++index_; }

  /// An error that points at the last byte consumed.
  ReadFailure error_here(std::string message) const;
  /// An error that points at the next byte (clamped to the end of the text).
  ReadFailure error_at_next(std::string message) const;
  /// Gives an unpositioned failure the current position.
  ReadFailure place(ReadFailure failure) const;

  /// Spends one level of the nesting budget before an opening bracket is consumed.
  ReadStatus enter();
  void leave() { ++remaining_depth_; }

  // Objects: after the opening brace has been consumed.
  /// The next key, or none at the closing brace (which is left in place).
  Read<std::optional<std::string>> next_key(bool& first);
  ReadStatus expect_colon();
  /// Consumes the closing brace; anything else is the object-end error.
  ReadStatus end_object();
  /// What closing an object does to the text after a failure inside it.
  void close_failed_object();

  // Arrays: after the opening bracket has been consumed.
  /// True when another element follows (its separator consumed).
  Read<bool> next_element(bool& first);
  /// Consumes the closing bracket of a fixed-length array; more values are refused.
  ReadStatus end_array();
  void close_failed_array();

  /// Reads a string after its opening quote has been consumed.
  Read<std::string> string_body();
  /// Reads a number at a minus sign or digit.
  Read<JsonNumber> number();
  /// Reads true, false or null after its first letter has been consumed.
  ReadStatus ident(std::string_view rest);

  /// Reads any value whole into memory.
  Read<BufferedValue> buffered();
  /// Reads and discards any value, checking its syntax as buffered() does, keeping nothing.
  ReadStatus skip_value();
  /// Reads a scalar and gives the invalid-type error for it; arrays and objects stay unread.
  ReadFailure invalid_type_here(std::string_view expected);
  /// After the document's value: only white space may follow.
  ReadStatus end_of_document();

  /// The public form of a failure, with line and column.
  JsonError to_json_error(const ReadFailure& failure) const;

 private:
  /// Up to and with the opening quote of the next key; false at the closing brace.
  Read<bool> key_start(bool& first);
  /// Reads any value, into `into` when given, else keeping nothing.
  ReadStatus walk(BufferedValue* into);
  /// Checks a string after its opening quote, keeping its text in `out` when given.
  ReadStatus scan_string(std::string* out);

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
};

}  // namespace corvalith::io::schema_v1
