// The pull reader's tokens, strings, numbers and buffered values, with the format's messages.

#include "schema_v1/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "corvalith/core/number_text.hpp"
#include "corvalith/core/utf8.hpp"

namespace corvalith::io::schema_v1 {

// Reads JSON text in one forward pass, with index_ as the cursor that all the reader's methods
// share and remaining_depth_ as the nesting budget. A caller peeks past white space, consumes an
// opening bracket or quote, and then asks for keys, elements or string text; the methods that step
// through keys and elements leave the closing bracket for the caller or for end_object and
// end_array. Failures come back as return values carrying a byte position, or none for a content
// error until place() fills it in. At the end to_json_error turns that position into a line and
// column.
BufferedValue::BufferedValue() = default;
namespace {

// These four are all that JSON allows between tokens; std::isspace would also let vertical tab and
// form feed through.
bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hex digit, which hex4 tests for before using the value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the decimal text, which from_chars found out of range, is too large
// (rather than too small) for a 64-bit float.
bool magnitude_overflows(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  long long integer_digits = 0;
  long long leading_fraction_zeros = 0;
  bool seen_significant = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    // Leading zeros are not counted, so "0.5" has no integer digits and is judged by its fraction
    // instead.
    if (text[i] != '0') seen_significant = true;
    if (seen_significant) ++integer_digits;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      if (!seen_significant) {
        if (text[i] == '0')
          ++leading_fraction_zeros;
        else
          seen_significant = true;
      }
    }
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // The cap keeps a very long exponent from overflowing the integer. Subtracting '0' relies on
      // number() having checked that only digits follow the sign.
      exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  // This is the power of ten of the first significant digit: "123e400" gives 3 - 1 + 400 = 402,
  // and "0.001e-400" gives -400 - 2 - 1 = -403.
  const long long magnitude =
      integer_digits > 0 ? integer_digits - 1 + exponent : exponent - leading_fraction_zeros - 1;
  // The sign is enough because the text is already known to be out of range, and both ends of the
  // range lie hundreds of powers of ten away from 1.
  return magnitude > 0;
}

std::string quoted_for_message(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x20 || c == 0x7F)
      out += fmt::format("\\u{{{:x}}}", c);
    else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else
      out += static_cast<char>(c);
  }
  out += '"';
  return out;
}

}  // namespace

// Integers above 2^53 may be rounded: 9007199254740993 has no exact 64-bit float.
double JsonNumber::as_double() const {
  switch (kind) {
    case Kind::Unsigned:
      return static_cast<double>(unsigned_value);
    case Kind::Negative:
      return static_cast<double>(negative_value);
    case Kind::Float:
      return float_value;
  }
  return float_value;
}

// The wording follows the kind that number() chose, so `-0` and integers too large for 64 bits are
// described as floating point.
std::string describe_number(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned:
      return fmt::format("integer `{}`", number.unsigned_value);
    case JsonNumber::Kind::Negative:
      return fmt::format("integer `{}`", number.negative_value);
    case JsonNumber::Kind::Float:
      break;
  }
  return fmt::format("floating point `{}`", core::json_number(number.float_value));
}

// Scalars are shown with their value, while arrays and objects are named by kind alone;
// invalid_type_here relies on this to avoid reading their contents.
std::string describe_value(const BufferedValue& value) {
  switch (value.kind) {
    case BufferedValue::Kind::Null:
      return "null";
    case BufferedValue::Kind::Boolean:
      return fmt::format("boolean `{}`", value.boolean ? "true" : "false");
    case BufferedValue::Kind::Number:
      return describe_number(value.number);
    case BufferedValue::Kind::String:
      return "string " + quoted_for_message(value.text);
    case BufferedValue::Kind::Array:
      return "sequence";
    case BufferedValue::Kind::Object:
      return "map";
  }
  return "null";
}

// Used where the text is valid JSON but the value does not fit. The position stays empty until
// place() or to_json_error() supplies the cursor.
ReadFailure content_error(std::string message) {
  return ReadFailure{std::move(message), std::nullopt};
}

ReadFailure invalid_type(const BufferedValue& met, std::string_view expected) {
  return content_error(fmt::format("invalid type: {}, expected {}", describe_value(met), expected));
}

ReadFailure invalid_length(std::size_t length, std::string_view expected) {
  return content_error(fmt::format("invalid length {}, expected {}", length, expected));
}

// Two names read "`a` or `b`"; three read "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// The reader works on a view, so the caller's bytes must outlive it.
JsonReader::JsonReader(std::string_view text) : text_(text) {}

// Skips white space for good but does not consume the character it returns, so index_ points at
// that character afterwards. Inside strings and numbers the code reads text_ directly, because
// white space there is not skippable.
std::optional<char> JsonReader::peek() {
  while (index_ < text_.size() && is_white_space(text_[index_])) ++index_;
  if (index_ >= text_.size()) return std::nullopt;
  return text_[index_];
}

// The position counts the bytes consumed so far, so the error falls just after the last one taken.
ReadFailure JsonReader::error_here(std::string message) const {
  return ReadFailure{std::move(message), index_};
}

// Counts the offending character as consumed, which makes its column 1-based: in `{"a" 1}` the
// missing colon is reported at column 6, where the 1 stands. At the end of the text the position
// is held to its size.
ReadFailure JsonReader::error_at_next(std::string message) const {
  return ReadFailure{std::move(message), std::min(index_ + 1, text_.size())};
}

// A position that is already set is kept, so an error from deep inside a value still points to
// where it arose.
ReadFailure JsonReader::place(ReadFailure failure) const {
  if (!failure.position) failure.position = index_;
  return failure;
}

ReadStatus JsonReader::enter() {
  // The budget is lowered before the test, so a reader that starts with n levels accepts n - 1
  // nested ones. Each successful enter() is paired with leave() once the container closes.
  --remaining_depth_;
  if (remaining_depth_ <= 0) return core::unexpected(error_at_next("recursion limit exceeded"));
  return {};
}

// Returns false at `}` without consuming it. On true the key's opening quote has been consumed, so
// string_body() or scan_string() must come next. The caller sets `first` to true for each new
// object and passes the same flag on every call.
Read<bool> JsonReader::key_start(bool& first) {
  auto c = peek();
  if (!c) return core::unexpected(error_at_next("EOF while parsing an object"));
  if (*c == '}') return false;
  // A comma is accepted only after an entry. In `{,` the flag is still set, so the comma falls
  // through to "key must be a string".
  if (*c == ',' && !first) {
    bump();
    c = peek();
  } else if (first) {
    first = false;
  } else {
    return core::unexpected(error_at_next("expected `,` or `}`"));
  }
  if (!c) return core::unexpected(error_at_next("EOF while parsing a value"));
  if (*c == '}') return core::unexpected(error_at_next("trailing comma"));
  if (*c != '"') return core::unexpected(error_at_next("key must be a string"));
  bump();
  return true;
}

// An empty optional means the object has ended, with its brace still to be taken by end_object().
Read<std::optional<std::string>> JsonReader::next_key(bool& first) {
  CORVALITH_TRY(more, key_start(first));
  if (!more) return std::optional<std::string>{};
  CORVALITH_TRY(key, string_body());
  return std::optional<std::string>{std::move(key)};
}

ReadStatus JsonReader::expect_colon() {
  const auto c = peek();
  if (!c) return core::unexpected(error_at_next("EOF while parsing an object"));
  if (*c != ':') return core::unexpected(error_at_next("expected `:`"));
  bump();
  return {};
}

ReadStatus JsonReader::end_object() {
  const auto c = peek();
  if (!c) return core::unexpected(error_at_next("EOF while parsing an object"));
  if (*c == '}') {
    bump();
    return {};
  }
  if (*c == ',') return core::unexpected(error_at_next("trailing comma"));
  return core::unexpected(error_at_next("trailing characters"));
}

// Steps over the brace after a failure, which moves the position that a failure without one will
// later receive. At the end of the text peek() is empty and compares unequal, so nothing moves.
void JsonReader::close_failed_object() {
  if (peek() == '}') bump();
}

// The counterpart of key_start() for arrays: false leaves `]` unconsumed, true leaves the cursor
// on the element's first character. In `[,` it returns true, and the element's own reader rejects
// the comma.
Read<bool> JsonReader::next_element(bool& first) {
  auto c = peek();
  if (!c) return core::unexpected(error_at_next("EOF while parsing a list"));
  if (*c == ']') return false;
  if (*c == ',' && !first) {
    bump();
    c = peek();
  } else if (first) {
    first = false;
  } else {
    return core::unexpected(error_at_next("expected `,` or `]`"));
  }
  if (!c) return core::unexpected(error_at_next("EOF while parsing a value"));
  if (*c == ']') return core::unexpected(error_at_next("trailing comma"));
  return true;
}

// Serves a caller that has taken all the elements it wants. With `[1,2,3]` and two taken, the
// comma is passed and "trailing characters" points at the 3, whereas `[1,2,]` gives "trailing
// comma" at the bracket.
ReadStatus JsonReader::end_array() {
  const auto c = peek();
  if (!c) return core::unexpected(error_at_next("EOF while parsing a list"));
  if (*c == ']') {
    bump();
    return {};
  }
  if (*c == ',') {
    bump();
    if (peek() == ']') return core::unexpected(error_at_next("trailing comma"));
  }
  return core::unexpected(error_at_next("trailing characters"));
}

// After a comma the cursor also passes white space, so it rests on the next token.
void JsonReader::close_failed_array() {
  const auto c = peek();
  if (c == ']') {
    bump();
  } else if (c == ',') {
    bump();
    peek();
  }
}

// The opening quote must already have been consumed.
Read<std::string> JsonReader::string_body() {
  std::string out;
  CORVALITH_TRY_VOID(scan_string(&out));
  return out;
}

// Starts just after the opening quote and consumes the closing one. With a null `out` the same
// checks run but nothing is kept, which is how skip_value() passes over strings.
ReadStatus JsonReader::scan_string(std::string* out) {
  auto eof = [&] {
    // An unfinished string is reported at the end of the text, wherever the scan stood.
    index_ = text_.size();
    return core::unexpected(error_here("EOF while parsing a string"));
  };
  auto hex4 = [&]() -> Read<std::uint32_t> {
    if (text_.size() - index_ < 4) return eof();
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = hex_digit(text_[index_]);
      if (digit < 0) return core::unexpected(error_at_next("invalid escape"));
      value = value * 16 + static_cast<std::uint32_t>(digit);
      ++index_;
    }
    return value;
  };
  while (true) {
    // A run of plain characters, the whole of almost every key and name, is copied at once.
    std::size_t plain = index_;
    // The run stops at bytes from 0x80 up so that they reach the UTF-8 check below.
    while (plain < text_.size()) {
      const auto p = static_cast<unsigned char>(text_[plain]);
      if (p == '"' || p == '\\' || p < 0x20 || p >= 0x80) break;
      ++plain;
    }
    if (plain > index_) {
      if (out) out->append(text_.data() + index_, plain - index_);
      index_ = plain;
    }
    if (index_ >= text_.size()) return eof();
    const auto c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      ++index_;
      return {};
    }
    if (c == '\\') {
      ++index_;
      if (index_ >= text_.size()) return eof();
      const char e = text_[index_];
      switch (e) {
        case '"':
          if (out) *out += '"';
          break;
        case '\\':
          if (out) *out += '\\';
          break;
        case '/':
          if (out) *out += '/';
          break;
        case 'b':
          if (out) *out += '\b';
          break;
        case 'f':
          if (out) *out += '\f';
          break;
        case 'n':
          if (out) *out += '\n';
          break;
        case 'r':
          if (out) *out += '\r';
          break;
        case 't':
          if (out) *out += '\t';
          break;
        case 'u': {
          ++index_;
          CORVALITH_TRY(code, hex4());
          std::uint32_t value = code;
          // A low surrogate can only be the second half of a pair, so one met first is refused
          // before it could be encoded as a character.
          if (value >= 0xDC00 && value <= 0xDFFF) {
            return core::unexpected(error_here("lone leading surrogate in hex escape"));
          }
          if (value >= 0xD800 && value <= 0xDBFF) {
            if (index_ >= text_.size()) return eof();
            if (text_[index_] != '\\') {
              return core::unexpected(error_at_next("unexpected end of hex escape"));
            }
            ++index_;
            if (index_ >= text_.size()) return eof();
            if (text_[index_] != 'u') {
              return core::unexpected(error_at_next("unexpected end of hex escape"));
            }
            ++index_;
            CORVALITH_TRY(low, hex4());
            if (low < 0xDC00 || low > 0xDFFF) {
              return core::unexpected(error_here("lone leading surrogate in hex escape"));
            }
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
          }
          if (out) core::append_utf8(*out, value);
          // hex4() has already moved past the digits, so this skips the increment that the
          // one-letter escapes need.
          continue;
        }
        default:
          return core::unexpected(error_at_next("invalid escape"));
      }
      ++index_;
      continue;
    }
    if (c < 0x20) {
      return core::unexpected(error_at_next("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c >= 0x80) {
      const core::Utf8Step step = core::utf8_step(text_, index_);
      // The cursor is still on the sequence's first byte, so that byte is the one reported.
      if (!step.valid) return core::unexpected(error_at_next("invalid unicode code point"));
      if (out) out->append(text_.substr(index_, step.length));
      index_ += step.length;
      continue;
    }
    if (out) *out += static_cast<char>(c);
    ++index_;
  }
}

// The caller must have seen `-` or a digit at the cursor, since the first character is read
// without a bounds check. The JSON grammar is checked by hand first, because std::from_chars also
// takes forms such as "1." and "inf" that JSON forbids.
Read<JsonNumber> JsonReader::number() {
  const std::size_t start = index_;
  const bool negative = text_[index_] == '-';
  if (negative) ++index_;
  auto at_end = [&] { return index_ >= text_.size(); };
  auto eof_value = [&] { return core::unexpected(error_at_next("EOF while parsing a value")); };
  if (at_end()) return eof_value();
  if (text_[index_] == '0') {
    ++index_;
    // JSON allows no leading zeros, so `01` fails at the 1 while `0` and `0.5` go on.
    if (!at_end() && is_digit(text_[index_])) return core::unexpected(error_at_next("invalid number"));
  } else if (is_digit(text_[index_])) {
    while (!at_end() && is_digit(text_[index_])) ++index_;
  } else {
    return core::unexpected(error_at_next("invalid number"));
  }
  bool is_float = false;
  if (!at_end() && text_[index_] == '.') {
    is_float = true;
    ++index_;
    if (at_end()) return eof_value();
    if (!is_digit(text_[index_])) return core::unexpected(error_at_next("invalid number"));
    while (!at_end() && is_digit(text_[index_])) ++index_;
  }
  if (!at_end() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    is_float = true;
    ++index_;
    if (!at_end() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (at_end()) return eof_value();
    if (!is_digit(text_[index_])) return core::unexpected(error_at_next("invalid number"));
    while (!at_end() && is_digit(text_[index_])) ++index_;
  }
  const std::string_view digits = text_.substr(start, index_ - start);
  JsonNumber number;
  if (!is_float) {
    // The sign is taken off so that one unsigned parse covers both ranges. Integers that fit
    // neither 64-bit kind, such as 18446744073709551616, fall through and are read as floats.
    const std::string_view magnitude = negative ? digits.substr(1) : digits;
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
    if (ec == std::errc{} && ptr == magnitude.data() + magnitude.size()) {
      constexpr std::uint64_t kNegativeLimit = std::uint64_t{1} << 63;
      if (!negative) {
        number.kind = JsonNumber::Kind::Unsigned;
        number.unsigned_value = value;
        return number;
      }
      // `-0` is left to the float path, which can keep its sign.
      if (value != 0 && value <= kNegativeLimit) {
        number.kind = JsonNumber::Kind::Negative;
        // 2^63 does not fit in a signed 64-bit integer before negation, so the lowest value is
        // given directly.
        number.negative_value =
            value == kNegativeLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(value);
        return number;
      }
    }
  }
  number.kind = JsonNumber::Kind::Float;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // std::from_chars reports too large and too small alike: `1e400` is an error here, while
    // `1e-400` becomes zero with its sign kept.
    if (magnitude_overflows(digits)) return core::unexpected(error_here("number out of range"));
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc{}) {
    return core::unexpected(error_here("invalid number"));
  }
  if (value == 0.0 && negative) value = -0.0;
  number.float_value = value;
  return number;
}

// Matches the rest of a literal whose first letter is already consumed. What follows is not looked
// at, so in `[nullx]` the x is caught by next_element().
ReadStatus JsonReader::ident(std::string_view rest) {
  for (const char expected : rest) {
    if (index_ >= text_.size()) return core::unexpected(error_at_next("EOF while parsing a value"));
    if (text_[index_] != expected) return core::unexpected(error_at_next("expected ident"));
    ++index_;
  }
  return {};
}

Read<BufferedValue> JsonReader::buffered() {
  BufferedValue value;
  CORVALITH_TRY_VOID(walk(&value));
  return value;
}

ReadStatus JsonReader::skip_value() {
  return walk(nullptr);
}

ReadStatus JsonReader::walk(BufferedValue* into) {
  // Reading and skipping take the same steps, so that a broken value gets the same
  // message at the same place; only reading keeps what it passes.
  const auto c = peek();
  if (!c) return core::unexpected(error_at_next("EOF while parsing a value"));
  switch (*c) {
    // Nothing is written for null; the value keeps the state it was constructed with.
    case 'n':
      bump();
      return ident("ull");
    case 't':
    case 'f': {
      bump();
      if (auto ok = ident(*c == 't' ? "rue" : "alse"); !ok) return ok;
      if (into) {
        into->kind = BufferedValue::Kind::Boolean;
        into->boolean = *c == 't';
      }
      return {};
    }
    case '"':
      bump();
      if (into) into->kind = BufferedValue::Kind::String;
      return scan_string(into ? &into->text : nullptr);
    case '[': {
      // Entering before the bracket is consumed makes a depth error point at the bracket itself.
      if (auto ok = enter(); !ok) return ok;
      bump();
      if (into) into->kind = BufferedValue::Kind::Array;
      bool first = true;
      while (true) {
        CORVALITH_TRY(more, next_element(first));
        if (!more) break;
        // The new item's address is used only during this call, before another item can be added
        // and move it.
        if (auto ok = walk(into ? &into->items.emplace_back() : nullptr); !ok) return ok;
      }
      // next_element() stopped on the closing bracket without taking it. Giving the level back
      // afterwards means that siblings do not add up, only nesting does.
      bump();
      leave();
      return {};
    }
    case '{': {
      if (auto ok = enter(); !ok) return ok;
      bump();
      if (into) into->kind = BufferedValue::Kind::Object;
      bool first = true;
      while (true) {
        CORVALITH_TRY(more, key_start(first));
        if (!more) break;
        // Entries are appended without looking up the key, so a repeated key yields two entries in
        // text order.
        auto* entry = into ? &into->entries.emplace_back() : nullptr;
        if (auto ok = scan_string(entry ? &entry->first : nullptr); !ok) return ok;
        if (auto ok = expect_colon(); !ok) return ok;
        if (auto ok = walk(entry ? &entry->second : nullptr); !ok) return ok;
      }
      bump();
      leave();
      return {};
    }
    default:
      if (*c == '-' || is_digit(*c)) {
        CORVALITH_TRY(parsed, number());
        if (into) {
          into->kind = BufferedValue::Kind::Number;
          into->number = parsed;
        }
        return {};
      }
      return core::unexpected(error_at_next("expected value"));
  }
}

// Builds the error for a value of the wrong type. An array or object is not read, so its error
// sits just before the bracket; a scalar is consumed, so its error sits just after it.
ReadFailure JsonReader::invalid_type_here(std::string_view expected) {
  const auto c = peek();
  if (!c) return error_at_next("EOF while parsing a value");
  BufferedValue met;
  if (*c == '[') {
    met.kind = BufferedValue::Kind::Array;
  } else if (*c == '{') {
    met.kind = BufferedValue::Kind::Object;
  } else if (*c == 'n' || *c == 't' || *c == 'f' || *c == '"' || *c == '-' || is_digit(*c)) {
    auto scalar = buffered();
    // A broken scalar reports its own syntax error instead of a type mismatch.
    if (!scalar) return std::move(scalar).error();
    met = std::move(*scalar);
  } else {
    return error_at_next("expected value");
  }
  return place(invalid_type(met, expected));
}

// White space after the value is accepted, including the line feed that serialize_project()
// appends.
ReadStatus JsonReader::end_of_document() {
  if (peek()) return core::unexpected(error_at_next("trailing characters"));
  return {};
}

JsonError JsonReader::to_json_error(const ReadFailure& failure) const {
  // A failure that still has no position is placed at the cursor, so this must run before the
  // reader moves on.
  const std::size_t p = std::min(failure.position.value_or(index_), text_.size());
  const std::string_view consumed = text_.substr(0, p);
  JsonError error;
  error.message = failure.message;
  error.line = 1 + static_cast<std::uint64_t>(std::count(consumed.begin(), consumed.end(), '\n'));
  const auto last_line_feed = consumed.rfind('\n');
  // The column counts bytes consumed since the last line feed, not characters. A raw line feed
  // inside a string is itself counted as consumed, so its error shows as column 0 of the next
  // line.
  error.column = last_line_feed == std::string_view::npos ? p : p - (last_line_feed + 1);
  return error;
}

}  // namespace corvalith::io::schema_v1
