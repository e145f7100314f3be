// Reading record objects and arrays, integers, keys and their failures, streamed or buffered.

#include "schema_v1/record_rules.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace corvalith::io::schema_v1 {
namespace {

// Turns JSON into records and single values, either straight from a streaming reader or from
// values already buffered. A streamed read peeks at the next character and settles the kind before
// it consumes anything, so a wrong kind can be reported where it stands. Records follow a
// RecordShape: the object form matches keys to indexes, the array form takes the position as the
// index, and both hand that index to a callback which stores the value. Content failures may start
// without a position; the innermost code that can place them does so, and outer containers then
// pass them on unchanged.
bool starts_scalar_number(char c) {
  return c == '-' || (c >= '0' && c <= '9');
}

ReadFailure eof_value(const JsonReader& reader) {
  return reader.error_at_next("EOF while parsing a value");
}

// The integer readers share the range rule: negative and too large values are
// invalid values, fractions and exponents invalid types.
Read<std::uint64_t> integer_from(const JsonNumber& number, std::uint64_t maximum, std::string_view name) {
  // The limit is tested in 64 bits, before a caller narrows the result. With the 32-bit maximum,
  // 4294967295 is returned and 4294967296 is an invalid value.
  if (number.kind == JsonNumber::Kind::Unsigned) {
    if (number.unsigned_value <= maximum) return number.unsigned_value;
    return core::unexpected(
        content_error(fmt::format("invalid value: {}, expected {}", describe_number(number), name)));
  }
  if (number.kind == JsonNumber::Kind::Negative) {
    return core::unexpected(
        content_error(fmt::format("invalid value: {}, expected {}", describe_number(number), name)));
  }
  // What is left is neither unsigned nor negative, such as 2.5. It is wrapped as a buffered value
  // because invalid_type describes one of those, not a bare number.
  BufferedValue met;
  met.kind = BufferedValue::Kind::Number;
  met.number = number;
  return core::unexpected(invalid_type(met, name));
}

Read<std::uint64_t> read_integer(JsonReader& reader, std::uint64_t maximum, std::string_view name) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  // Checked before number() runs, so that a text or a bracket is reported as a wrong type naming
  // the expected one, not as a malformed number.
  if (!starts_scalar_number(*c)) return core::unexpected(reader.invalid_type_here(name));
  CORVALITH_TRY(number, reader.number());
  auto value = integer_from(number, maximum, name);
  // integer_from has no reader and cannot tell where the number stood, so its failure gets its
  // place here, once the number has been read.
  if (!value) return core::unexpected(reader.place(std::move(value).error()));
  return value;
}

// A failure inside an object or array that has no place yet gets the place the
// closing of that container leaves the reader at.
ReadFailure close_object_with(JsonReader& reader, ReadFailure failure) {
  // A place that is already set is the more exact one. Returning early keeps it and leaves the
  // reader where it stopped.
  if (failure.position) return failure;
  reader.close_failed_object();
  return reader.place(std::move(failure));
}

ReadFailure close_array_with(JsonReader& reader, ReadFailure failure) {
  if (failure.position) return failure;
  reader.close_failed_array();
  return reader.place(std::move(failure));
}

// Which fields of a record were met: in one word up to 64 fields (every record
// of this format), so that reading a record costs no allocation for it.
class SeenFields {
 public:
  // Whether many_ is empty is the switch between the two stores. With 64 keys the indexes run from
  // 0 to 63 and fit the word; with 65 the vector is used, since a shift by 64 would be undefined.
  explicit SeenFields(std::size_t count) : many_(count > 64 ? count : 0, false) {}
  bool operator[](std::size_t i) const { return many_.empty() ? ((few_ >> i) & 1u) != 0 : many_[i]; }
  void mark(std::size_t i) {
    if (many_.empty()) {
      // The 1 has to be 64 bits wide, or high indexes would shift out of an int. Marking 0 and 3
      // gives 1 | 8 = 9, and asking for 3 gives 9 >> 3 = 1, whose low bit is set.
      few_ |= std::uint64_t{1} << i;
    } else {
      many_[i] = true;
    }
  }

 private:
  std::uint64_t few_ = 0;
  std::vector<bool> many_;
};

// Starts after the opening brace, which read_record has consumed. Keys may come in any order, and
// content failures raised here go back without a place for read_record to fill in.
ReadStatus read_record_object(JsonReader& reader, const RecordShape& shape, const FieldReader& read_field) {
  SeenFields seen(shape.keys.size());
  bool first = true;
  while (true) {
    CORVALITH_TRY(key, reader.next_key(first));
    if (!key) break;
    auto index = field_id(shape.keys, *key);
    // An undeclared key is passed over with its whole value and is not marked, so it may also
    // occur twice without a duplicate failure.
    if (!index && shape.skip_undeclared) {
      if (auto ok = reader.expect_colon(); !ok) return ok;
      if (auto ok = reader.skip_value(); !ok) return ok;
      continue;
    }
    if (!index) return core::unexpected(std::move(index).error());
    // Tested before the colon and the value, so a second value for a key is never handed to
    // read_field and cannot overwrite the first.
    if (seen[*index]) {
      return core::unexpected(content_error(fmt::format("duplicate field `{}`", shape.keys[*index])));
    }
    seen.mark(*index);
    if (auto ok = reader.expect_colon(); !ok) return ok;
    if (auto ok = read_field(reader, *index); !ok) return ok;
  }
  // Can only run once the last key is known. It goes by declared order and stops at the first gap:
  // with required keys id, x and y and only y given, the failure names id.
  for (std::size_t i = 0; i < shape.keys.size(); ++i) {
    if (shape.required[i] && !seen[i]) {
      return core::unexpected(content_error(fmt::format("missing field `{}`", shape.keys[i])));
    }
  }
  return reader.end_object();
}

ReadStatus read_record_array(JsonReader& reader, const RecordShape& shape, const FieldReader& read_field) {
  // An empty list here means "same as the object form", not "nothing required". A list that is
  // given needs one entry per key, because it is indexed by key below.
  const auto& required = shape.required_in_array.empty() ? shape.required : shape.required_in_array;
  bool first = true;
  for (std::size_t i = 0; i < shape.keys.size(); ++i) {
    CORVALITH_TRY(more, reader.next_element(first));
    if (!more) {
      // Keys can be left out only at the end, and only if none of them is required. The length
      // reported is the index of the first required key not reached: with required, optional,
      // required and one element given, k passes 1 and fails at 2.
      for (std::size_t k = i; k < shape.keys.size(); ++k) {
        if (required[k]) return core::unexpected(invalid_length(k, shape.too_short));
      }
      break;
    }
    if (auto ok = read_field(reader, i); !ok) return ok;
  }
  // The loop stops asking after the last key, so surplus elements are first met by end_array.
  return reader.end_array();
}

}  // namespace

// The name and the keys are kept as views, so their text must outlive the shape. `required` needs
// one entry per key, since the readers index it without checking its length.
RecordShape record_shape(std::string_view name, std::vector<std::string_view> keys, std::vector<bool> required) {
  RecordShape shape;
  shape.expecting = name;
  // Taken before the move below, after which the size of `keys` can no longer be relied on.
  const std::size_t count = keys.size();
  shape.keys = std::move(keys);
  shape.required = std::move(required);
  shape.too_short = fmt::format("{} with {} element{}", name, count, count == 1 ? "" : "s");
  return shape;
}

core::Expected<std::size_t, ReadFailure> field_id(const std::vector<std::string_view>& keys, std::string_view key) {
  // The index returned is also the position in `required` and the number that field callbacks
  // switch on, so reordering a key list means changing those along with it.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].size() == key.size() && keys[i] == key) return i;
  }
  return core::unexpected(content_error(fmt::format("unknown field `{}`, expected {}", key, expected_names(keys))));
}

ReadStatus read_record(JsonReader& reader, const RecordShape& shape, const FieldReader& read_field) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c != '{' && *c != '[') return core::unexpected(reader.invalid_type_here(shape.expecting));
  // If entering fails, the bracket is still unread and leave() is not called, as there is nothing
  // to balance.
  if (auto ok = reader.enter(); !ok) return ok;
  reader.bump();
  const bool object = *c == '{';
  auto ok = object ? read_record_object(reader, shape, read_field) : read_record_array(reader, shape, read_field);
  // Runs for success and failure alike, so the enter above is balanced before a failed container
  // is closed and its failure placed.
  reader.leave();
  if (!ok) {
    auto failure = std::move(ok).error();
    return core::unexpected(object ? close_object_with(reader, std::move(failure))
                                   : close_array_with(reader, std::move(failure)));
  }
  return {};
}

std::string elements_in_sequence(std::size_t count) {
  return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}

ReadStatus read_buffered_record(const BufferedValue& value, const RecordShape& shape,
                                const BufferedFieldReader& read_field) {
  if (value.kind == BufferedValue::Kind::Object) {
    SeenFields seen(shape.keys.size());
    // Stricter than the streamed form: skip_undeclared is not consulted, so an undeclared key
    // fails. The array branch likewise goes by `required` alone and ignores required_in_array.
    for (const auto& [key, item] : value.entries) {
      CORVALITH_TRY(index, field_id(shape.keys, key));
      if (seen[index]) {
        return core::unexpected(content_error(fmt::format("duplicate field `{}`", shape.keys[index])));
      }
      seen.mark(index);
      if (auto ok = read_field(item, index); !ok) return ok;
    }
    for (std::size_t i = 0; i < shape.keys.size(); ++i) {
      if (shape.required[i] && !seen[i]) {
        return core::unexpected(content_error(fmt::format("missing field `{}`", shape.keys[i])));
      }
    }
    return {};
  }
  if (value.kind == BufferedValue::Kind::Array) {
    const std::size_t given = value.items.size();
    for (std::size_t i = 0; i < shape.keys.size(); ++i) {
      if (i >= given) {
        for (std::size_t k = i; k < shape.keys.size(); ++k) {
          if (shape.required[k]) return core::unexpected(invalid_length(k, shape.too_short));
        }
        break;
      }
      if (auto ok = read_field(value.items[i], i); !ok) return ok;
    }
    // Looked at only after the declared elements were read, so a bad element is reported ahead of
    // a surplus. Three items for two keys give length 3 against "2 elements in sequence".
    if (given > shape.keys.size()) {
      return core::unexpected(invalid_length(given, elements_in_sequence(shape.keys.size())));
    }
    return {};
  }
  return core::unexpected(invalid_type(value, shape.expecting));
}

Read<std::uint64_t> read_u64(JsonReader& reader) {
  return read_integer(reader, std::numeric_limits<std::uint64_t>::max(), kU64Name);
}

Read<std::uint32_t> read_u32(JsonReader& reader) {
  // The limit passed here makes the cast below lossless.
  CORVALITH_TRY(value, read_integer(reader, std::numeric_limits<std::uint32_t>::max(), kU32Name));
  return static_cast<std::uint32_t>(value);
}

Read<double> read_f64(JsonReader& reader) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (!starts_scalar_number(*c)) return core::unexpected(reader.invalid_type_here(kF64Name));
  CORVALITH_TRY(number, reader.number());
  // The kind of number is not tested, so an integer such as 5 is accepted and becomes 5.0.
  return number.as_double();
}

Read<bool> read_bool(JsonReader& reader) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c != 't' && *c != 'f') return core::unexpected(reader.invalid_type_here("a boolean"));
  reader.bump();
  // The first letter has been consumed by the bump, so only the rest of the word is left to match.
  CORVALITH_TRY_VOID(reader.ident(*c == 't' ? "rue" : "alse"));
  return *c == 't';
}

Read<std::string> read_string(JsonReader& reader) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c != '"') return core::unexpected(reader.invalid_type_here("a string"));
  reader.bump();
  return reader.string_body();
}

Read<bool> read_null(JsonReader& reader) {
  const auto c = reader.peek();
  // At the end of input the empty optional differs from 'n', so this returns false and leaves the
  // failure to whichever reader comes next. Once an 'n' is seen the word must be complete: a
  // broken one is a failure, not false.
  if (c != 'n') return false;
  reader.bump();
  CORVALITH_TRY_VOID(reader.ident("ull"));
  return true;
}

Read<std::map<std::string, std::string>> read_text_map(JsonReader& reader) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c != '{') return core::unexpected(reader.invalid_type_here("a map"));
  CORVALITH_TRY_VOID(reader.enter());
  reader.bump();
  std::map<std::string, std::string> out;
  bool first = true;
  while (true) {
    CORVALITH_TRY(key, reader.next_key(first));
    if (!key) break;
    CORVALITH_TRY_VOID(reader.expect_colon());
    CORVALITH_TRY(text, read_string(reader));
    out[std::move(*key)] = std::move(text);
  }
  // next_key reports the end without consuming the brace, so it is consumed here.
  reader.bump();
  reader.leave();
  return out;
}

Read<std::vector<double>> read_number_array(JsonReader& reader, std::size_t count) {
  const std::string expecting = fmt::format("an array of length {}", count);
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c != '[') return core::unexpected(reader.invalid_type_here(expecting));
  CORVALITH_TRY_VOID(reader.enter());
  reader.bump();
  std::vector<double> out;
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    CORVALITH_TRY(more, reader.next_element(first));
    // Too few elements fail at the first one not found: [1, 2] with count 3 stops at i = 2 and
    // reports length 2.
    if (!more) return core::unexpected(close_array_with(reader, invalid_length(i, expecting)));
    CORVALITH_TRY(value, read_f64(reader));
    out.push_back(value);
  }
  reader.leave();
  CORVALITH_TRY_VOID(reader.end_array());
  return out;
}

Read<std::size_t> read_enumeration(JsonReader& reader, std::span<const std::string_view> names) {
  auto match = [&](const std::string& text) -> core::Expected<std::size_t, ReadFailure> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) return i;
    }
    return core::unexpected(
        content_error(fmt::format("unknown variant `{}`, expected {}", text, expected_names(names))));
  };
  auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c == '"') {
    reader.bump();
    CORVALITH_TRY(text, reader.string_body());
    auto index = match(text);
    // The text form places an unknown name right after its text. The object form below returns it
    // without a place, which leaves that to an enclosing container.
    if (!index) return core::unexpected(reader.place(std::move(index).error()));
    return index;
  }
  if (*c != '{') return core::unexpected(reader.error_at_next("expected value"));
  CORVALITH_TRY_VOID(reader.enter());
  reader.bump();
  c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c == '}') return core::unexpected(reader.error_at_next("expected value"));
  if (*c != '"') return core::unexpected(reader.error_at_next("key must be a string"));
  reader.bump();
  CORVALITH_TRY(text, reader.string_body());
  auto index = match(text);
  if (!index) return index;
  CORVALITH_TRY_VOID(reader.expect_colon());
  // The object form carries the name as its only key with null as the value, as in {"name": null};
  // other values are refused.
  CORVALITH_TRY(is_null, read_null(reader));
  if (!is_null) return core::unexpected(reader.invalid_type_here("unit"));
  reader.leave();
  c = reader.peek();
  if (!c) return core::unexpected(reader.error_here("EOF while parsing an object"));
  // A comma ends up here too, so a second key is not accepted.
  if (*c != '}') return core::unexpected(reader.error_here("expected value"));
  reader.bump();
  return index;
}

ReadStatus read_list(JsonReader& reader, const std::function<ReadStatus(JsonReader&)>& read_element) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(eof_value(reader));
  if (*c != '[') return core::unexpected(reader.invalid_type_here("a sequence"));
  if (auto ok = reader.enter(); !ok) return ok;
  reader.bump();
  bool first = true;
  while (true) {
    CORVALITH_TRY(more, reader.next_element(first));
    if (!more) break;
    if (auto ok = read_element(reader); !ok) {
      // An element's failure without a place gets the one reached by closing this list; one that
      // has a place passes through untouched.
      return core::unexpected(close_array_with(reader, std::move(ok).error()));
    }
  }
  reader.bump();
  reader.leave();
  return {};
}

Read<std::uint64_t> buffered_u64(const BufferedValue& value) {
  if (value.kind != BufferedValue::Kind::Number) return core::unexpected(invalid_type(value, kU64Name));
  // There is no reader to ask for a place, so a range failure leaves here without one, unlike in
  // read_integer.
  return integer_from(value.number, std::numeric_limits<std::uint64_t>::max(), kU64Name);
}

Read<double> buffered_f64(const BufferedValue& value) {
  if (value.kind != BufferedValue::Kind::Number) return core::unexpected(invalid_type(value, kF64Name));
  return value.number.as_double();
}

Read<bool> buffered_bool(const BufferedValue& value) {
  if (value.kind != BufferedValue::Kind::Boolean) return core::unexpected(invalid_type(value, "a boolean"));
  return value.boolean;
}

Read<std::string> buffered_string(const BufferedValue& value) {
  if (value.kind != BufferedValue::Kind::String) return core::unexpected(invalid_type(value, "a string"));
  return value.text;
}

}  // namespace corvalith::io::schema_v1
