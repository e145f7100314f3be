// One table per record: each field's key, whether it is required, where its
// value lives and how it is read and written. The same table drives the record
// reader (keys, required flags, the field by position) and the writer (keys in
// table order, each field written when its codec says so).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvalith/core/enum_names.hpp"
#include "schema_v1/json_reader.hpp"
#include "schema_v1/json_writer.hpp"
#include "schema_v1/record_rules.hpp"

namespace corvalith::io::schema_v1 {

/// One field of a record of type R.
template <class R>
struct Field {
  std::string_view key;
  bool required = false;
  std::function<ReadStatus(JsonReader&, R&)> read;
  /// Writes the key and value, or nothing when the field is left out.
  std::function<void(PrettyWriter&, const R&)> write;
};

/// A record's fields in declared order, with the reader's shape derived from them.
template <class R>
struct RecordTable {
  RecordTable(std::string_view name, std::vector<Field<R>> table) : fields(std::move(table)) {
    std::vector<std::string_view> keys;
    std::vector<bool> required;
    for (const Field<R>& f : fields) {
      keys.push_back(f.key);
      required.push_back(f.required);
    }
    shape = record_shape(name, std::move(keys), std::move(required));
  }
  std::vector<Field<R>> fields;
  RecordShape shape;
};

inline constexpr bool kRequired = true;
inline constexpr bool kOptional = false;

/// The field stored in `member`, read and written by `codec`.
template <class R, class T, class C>
Field<R> field(std::string_view key, bool required, T R::*member, C codec) {
  return Field<R>{key, required,
                  [member, codec](JsonReader& r, R& record) { return assign(codec.read(r), record.*member); },
                  [member, codec, key](PrettyWriter& w, const R& record) {
                    if (!codec.written(record.*member)) return;
                    w.key(key);
                    codec.write(w, record.*member);
                  }};
}

/// Reads one record in object or array form by its table.
template <class R>
Read<R> read_by_table(JsonReader& reader, const RecordTable<R>& table) {
  R record;
  CORVALITH_TRY_VOID(
      read_record(reader, table.shape, [&](JsonReader& r, std::size_t i) { return table.fields[i].read(r, record); }));
  return record;
}

/// Writes one record as an object by its table.
template <class R>
void write_by_table(PrettyWriter& writer, const RecordTable<R>& table, const R& record) {
  writer.begin_object();
  for (const Field<R>& f : table.fields) f.write(writer, record);
  writer.end_object();
}

// Codecs: how one value is read, written, and whether it is written at all.

struct U64Codec {
  Read<std::uint64_t> read(JsonReader& r) const { return read_u64(r); }
  void write(PrettyWriter& w, std::uint64_t value) const { w.integer(value); }
  bool written(std::uint64_t) const { return true; }
};

struct U32Codec {
  Read<std::uint32_t> read(JsonReader& r) const { return read_u32(r); }
  void write(PrettyWriter& w, std::uint32_t value) const { w.integer(value); }
  bool written(std::uint32_t) const { return true; }
};

struct F64Codec {
  Read<double> read(JsonReader& r) const { return read_f64(r); }
  void write(PrettyWriter& w, double value) const { w.number(value); }
  bool written(double) const { return true; }
};

/// A number left out when it is +0.0 (a negative zero is kept).
struct F64UnlessZeroCodec : F64Codec {
  bool written(double value) const { return std::bit_cast<std::uint64_t>(value) != 0; }
};

struct BoolCodec {
  Read<bool> read(JsonReader& r) const { return read_bool(r); }
  void write(PrettyWriter& w, bool value) const { w.boolean(value); }
  bool written(bool) const { return true; }
};

/// A flag left out when false.
struct BoolIfTrueCodec : BoolCodec {
  bool written(bool value) const { return value; }
};

struct TextCodec {
  Read<std::string> read(JsonReader& r) const { return read_string(r); }
  void write(PrettyWriter& w, const std::string& value) const { w.string(value); }
  bool written(const std::string&) const { return true; }
};

/// A text left out when empty.
struct TextUnlessEmptyCodec : TextCodec {
  bool written(const std::string& value) const { return !value.empty(); }
};

/// A JSON object of texts, left out when empty.
struct TextMapCodec {
  Read<std::map<std::string, std::string>> read(JsonReader& r) const { return read_text_map(r); }
  void write(PrettyWriter& w, const std::map<std::string, std::string>& map) const {
    w.begin_object();
    for (const auto& [key, value] : map) {
      w.key(key);
      w.string(value);
    }
    w.end_object();
  }
  bool written(const std::map<std::string, std::string>& map) const { return !map.empty(); }
};

/// An enumeration as one of its names; E's values count from 0 in the names' order.
template <class E>
struct EnumCodec {
  std::span<const std::string_view> names;
  Read<E> read(JsonReader& r) const {
    CORVALITH_TRY(index, read_enumeration(r, names));
    return static_cast<E>(index);
  }
  void write(PrettyWriter& w, E value) const { w.string(names[static_cast<std::size_t>(value)]); }
  bool written(E) const { return true; }
};

/// The codec of a model enumeration, by the names of its one table.
template <class E, std::size_t N>
EnumCodec<E> enum_codec(const core::EnumNames<E, N>& table) {
  return EnumCodec<E>{table.all()};
}

/// Null or absent for none; left out when none.
template <class C>
struct OptionalCodec {
  C inner;
  template <class T>
  bool written(const std::optional<T>& value) const {
    return value.has_value();
  }
  template <class T>
  void write(PrettyWriter& w, const std::optional<T>& value) const {
    inner.write(w, *value);
  }
  auto read(JsonReader& r) const {
    using T = std::remove_cvref_t<decltype(*inner.read(r))>;
    return read_optional<T>(r, [this](JsonReader& rr) { return inner.read(rr); });
  }
};

template <class C>
OptionalCodec<C> optional_of(C inner) {
  return OptionalCodec<C>{inner};
}

/// A JSON array of values, left out when empty.
template <class C>
struct ListCodec {
  C inner;
  template <class T>
  bool written(const std::vector<T>& values) const {
    return !values.empty();
  }
  template <class T>
  void write(PrettyWriter& w, const std::vector<T>& values) const {
    w.begin_array();
    for (const T& value : values) inner.write(w, value);
    w.end_array();
  }
  auto read(JsonReader& r) const {
    using T = std::remove_cvref_t<decltype(*inner.read(r))>;
    return read_vector<T>(r, [this](JsonReader& rr) { return inner.read(rr); });
  }
};

template <class C>
ListCodec<C> list_of(C inner) {
  return ListCodec<C>{inner};
}

/// Another codec whose value is written even where that codec would leave it out.
template <class C>
struct AlwaysWrittenCodec : C {
  template <class T>
  bool written(const T&) const {
    return true;
  }
};

template <class C>
AlwaysWrittenCodec<C> always_written(C inner) {
  return AlwaysWrittenCodec<C>{inner};
}

/// A JSON array of exactly N numbers.
template <std::size_t N>
struct NumberArrayCodec {
  Read<std::array<double, N>> read(JsonReader& r) const {
    CORVALITH_TRY(numbers, read_number_array(r, N));
    std::array<double, N> out{};
    std::copy_n(numbers.begin(), N, out.begin());
    return out;
  }
  void write(PrettyWriter& w, const std::array<double, N>& values) const {
    w.begin_array();
    for (const double value : values) w.number(value);
    w.end_array();
  }
  bool written(const std::array<double, N>&) const { return true; }
};

/// A nested record by its own table.
template <class R>
struct RecordCodec {
  const RecordTable<R>* table;
  Read<R> read(JsonReader& r) const { return read_by_table(r, *table); }
  void write(PrettyWriter& w, const R& record) const { write_by_table(w, *table, record); }
  bool written(const R&) const { return true; }
};

}  // namespace corvalith::io::schema_v1
