// The rules every record of the project file is read by: the object and array
// forms, key matching, the value kinds and enumerations, on the streaming
// reader and on buffered values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schema_v1/json_reader.hpp"

namespace corvalith::io::schema_v1 {

inline constexpr std::string_view kU64Name = "u64";
inline constexpr std::string_view kU32Name = "u32";
inline constexpr std::string_view kF64Name = "f64";

/// What the generic record reader needs to know of one record.
struct RecordShape {
  std::string_view expecting;           ///< "struct NodeV1": the invalid-type text
  std::vector<std::string_view> keys;   ///< declared order
  std::vector<bool> required;           ///< per key
  std::string too_short;                ///< "struct NodeV1 with 6 elements"
  bool skip_undeclared = false;         ///< only the version probe passes over other keys
  std::vector<bool> required_in_array;  ///< when not empty, overrides `required` for the array form
};

/// A record with the usual texts derived from its name ("NodeV1").
RecordShape record_shape(std::string_view name, std::vector<std::string_view> keys, std::vector<bool> required);

/// The key's index, or the undeclared-key error listing `keys`.
core::Expected<std::size_t, ReadFailure> field_id(const std::vector<std::string_view>& keys, std::string_view key);

using FieldReader = std::function<ReadStatus(JsonReader&, std::size_t)>;
using BufferedFieldReader = std::function<ReadStatus(const BufferedValue&, std::size_t)>;

/// Reads one record in object or array form; `read_field` reads the value of the
/// key with the given index. Fields not given are left to the caller's defaults.
ReadStatus read_record(JsonReader& reader, const RecordShape& shape, const FieldReader& read_field);

/// The same on a buffered value; too long a list names "{} elements in sequence".
ReadStatus read_buffered_record(const BufferedValue& value, const RecordShape& shape,
                                const BufferedFieldReader& read_field);

/// "1 element in sequence", "3 elements in sequence".
std::string elements_in_sequence(std::size_t count);

Read<std::uint64_t> read_u64(JsonReader& reader);
Read<std::uint32_t> read_u32(JsonReader& reader);
Read<double> read_f64(JsonReader& reader);
Read<bool> read_bool(JsonReader& reader);
Read<std::string> read_string(JsonReader& reader);
/// A JSON object whose every value is a text; a repeated key keeps its last value.
Read<std::map<std::string, std::string>> read_text_map(JsonReader& reader);
/// A JSON array of exactly `count` numbers.
Read<std::vector<double>> read_number_array(JsonReader& reader, std::size_t count);
/// An enumeration in text or one-key object form: the index of the name.
Read<std::size_t> read_enumeration(JsonReader& reader, std::span<const std::string_view> names);

/// True (and the null consumed) when the next value is null.
Read<bool> read_null(JsonReader& reader);

/// A list whose elements `read_element` reads one after the other.
ReadStatus read_list(JsonReader& reader, const std::function<ReadStatus(JsonReader&)>& read_element);

/// Absent for null, else the value of `read_value`.
template <class T, class F>
Read<std::optional<T>> read_optional(JsonReader& reader, F read_value) {
  CORVALITH_TRY(is_null, read_null(reader));
  if (is_null) return std::optional<T>{};
  CORVALITH_TRY(value, read_value(reader));
  return std::optional<T>{std::move(value)};
}

/// Reads a list into a vector with `read_value` for each element.
template <class T, class F>
Read<std::vector<T>> read_vector(JsonReader& reader, F read_value) {
  std::vector<T> out;
  CORVALITH_TRY_VOID(read_list(reader, [&](JsonReader& r) -> ReadStatus {
    CORVALITH_TRY(value, read_value(r));
    out.push_back(std::move(value));
    return {};
  }));
  return out;
}

// Buffered values (the inside of the two tagged unions).
Read<std::uint64_t> buffered_u64(const BufferedValue& value);
Read<double> buffered_f64(const BufferedValue& value);
Read<bool> buffered_bool(const BufferedValue& value);
Read<std::string> buffered_string(const BufferedValue& value);
inline bool buffered_is_null(const BufferedValue& value) {
  return value.kind == BufferedValue::Kind::Null;
}

/// Stores a read value into a field, or passes the failure on.
template <class T, class U>
ReadStatus assign(Read<T> value, U& field) {
  if (!value) return core::unexpected(std::move(value).error());
  field = std::move(*value);
  return {};
}

}  // namespace corvalith::io::schema_v1
