// The field tables, readers and writers of sections, their shapes and the parts of built-up shapes.

#include "schema_v1/section_records.hpp"

#include "schema_v1/field_table.hpp"
#include "schema_v1/record_rules.hpp"
#include "schema_v1/tagged_kinds.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// Reads and writes cross-sections, whose shape is a variant picked by a "type" tag. A section
// comes from the stream through a field table; its shape is split into a tag index and buffered
// content, and the index selects the reader for that alternative. A built-up shape holds parts and
// each part holds a shape, so from there on the buffered readers call one another recursively, as
// the writers do. The tag list and the alternatives of ShapeV1 must therefore keep the same order
// and length.
constexpr std::string_view kShapeExpecting = "internally tagged enum ShapeV1";

// In the order of ShapeV1's alternatives.
const std::vector<std::string_view> kShapeTags{
    "rectangular", "circular", "generic",      "i_profile",          "tapered_i",       "channel",
    "t_section",   "angle",    "asymmetric_i", "hollow_rectangular", "hollow_circular", "built_up"};

// The positions in this list are the case numbers in read_section_part_v1. The shape and both
// offsets must be given; the rest may be left out. The static is built on first use and then
// shared.
const RecordShape& part_shape() {
  static const RecordShape shape =
      record_shape("struct SectionPartV1",
                   {"label", "shape", "offset_x", "offset_y", "rotated_90", "flipped_y", "flipped_x", "material_id"},
                   {false, true, true, true, false, false, false, false});
  return shape;
}

struct BuiltUpKind {
  static constexpr std::string_view name = "ShapeV1::BuiltUp";
};

Read<ShapeV1> read_built_up(const BufferedValue& content) {
  static const RecordShape shape = kind_record_shape<BuiltUpKind>({"parts"});
  BuiltUpV1 built_up;
  // The shape has a single key, so the index can only be 0 and is ignored.
  CORVALITH_TRY_VOID(read_buffered_record(content, shape, [&](const BufferedValue& item, std::size_t) {
    return assign(read_section_part_v1_list(item), built_up.parts);
  }));
  return ShapeV1{std::move(built_up)};
}

template <std::size_t I>
Read<ShapeV1> read_kind(const BufferedValue& content) {
  using T = std::variant_alternative_t<I, ShapeV1>;
  if constexpr (std::is_same_v<T, BuiltUpV1>) {
    return read_built_up(content);
  } else {
    CORVALITH_TRY(value, read_flat_kind<T>(content));
    // Built by position instead of by type, so the alternative set is exactly the one the tag
    // index stood for.
    return ShapeV1{std::in_place_index<I>, value};
  }
}

Read<ShapeV1> read_shape_content(const TaggedContent& tagged) {
  using Reader = Read<ShapeV1> (*)(const BufferedValue&);
  // One function pointer per alternative, laid out at compile time in variant order. Tag index 2,
  // "generic", calls read_kind<2> and yields a GenericShape.
  static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Reader, sizeof...(I)>{&read_kind<I>...};
  }
  (std::make_index_sequence<std::variant_size_v<ShapeV1>>{});
  // The index is not checked here; it has to be a position in kShapeTags, whose 12 entries match
  // the 12 alternatives.
  return readers[tagged.kind](tagged.content);
}

/// A section's shape, tagged by its "type".
struct ShapeCodec {
  // Only declared here, as the bodies call the shape functions further down. The second unnamed
  // namespace, where they are defined, is the same one within this source file.
  Read<ShapeV1> read(JsonReader& r) const;
  void write(PrettyWriter& w, const ShapeV1& shape) const;
  bool written(const ShapeV1&) const { return true; }
};

const RecordTable<SectionV1>& section_table() {
  static const RecordTable<SectionV1> table{
      "struct SectionV1",
      {field("id", kRequired, &SectionV1::id, U64Codec{}), field("name", kRequired, &SectionV1::name, TextCodec{}),
       field("shape", kRequired, &SectionV1::shape, ShapeCodec{}),
       field("rotated_90", kOptional, &SectionV1::rotated_90, BoolIfTrueCodec{}),
       field("display_color", kOptional, &SectionV1::display_color, optional_of(TextCodec{}))}};
  return table;
}

}  // namespace

Read<ShapeV1> read_shape_v1(JsonReader& reader) {
  CORVALITH_TRY(tagged, read_tagged(reader, kShapeTags, kShapeExpecting));
  return read_shape_content(tagged);
}

Read<ShapeV1> read_buffered_shape_v1(const BufferedValue& value) {
  CORVALITH_TRY(tagged, read_buffered_tagged(value, kShapeTags, kShapeExpecting));
  return read_shape_content(tagged);
}

void write_shape_v1(PrettyWriter& writer, const ShapeV1& shape) {
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        // Has to be decided at compile time, so that write_flat_kind is not instantiated for a
        // kind that holds a list of parts.
        if constexpr (std::is_same_v<T, BuiltUpV1>) {
          writer.begin_object();
          writer.key("type");
          // Spelled out by hand, so it must stay equal to the last entry of kShapeTags or the
          // reader would not recognise what was written.
          writer.string("built_up");
          writer.key("parts");
          writer.begin_array();
          for (const auto& part : kind.parts) write_section_part_v1(writer, part);
          writer.end_array();
          writer.end_object();
        } else {
          write_flat_kind(writer, kind);
        }
      },
      shape);
}

namespace {

Read<ShapeV1> ShapeCodec::read(JsonReader& r) const {
  return read_shape_v1(r);
}

void ShapeCodec::write(PrettyWriter& w, const ShapeV1& shape) const {
  write_shape_v1(w, shape);
}

}  // namespace

Read<SectionPartV1> read_section_part_v1(const BufferedValue& value) {
  SectionPartV1 part;
  CORVALITH_TRY_VOID(
      read_buffered_record(value, part_shape(), [&](const BufferedValue& item, std::size_t i) -> ReadStatus {
        switch (i) {
          case 0:
            // Null counts as absent: the label stays empty and the read succeeds. Only the label
            // and material_id allow this; a null flag is an invalid type.
            if (buffered_is_null(item)) return {};
            return assign(buffered_string(item), part.label);
          case 1:
            return assign(read_buffered_shape_v1(item), part.shape);
          case 2:
            return assign(buffered_f64(item), part.offset_x);
          case 3:
            return assign(buffered_f64(item), part.offset_y);
          case 4:
            return assign(buffered_bool(item), part.rotated_90);
          case 5:
            return assign(buffered_bool(item), part.flipped_y);
          case 6:
            return assign(buffered_bool(item), part.flipped_x);
          // Index 7, material_id. A key added to part_shape needs a case of its own, or its value
          // would end up here.
          default:
            if (buffered_is_null(item)) return {};
            return assign(buffered_u64(item), part.material_id);
        }
      }));
  return part;
}

Read<std::vector<SectionPartV1>> read_section_part_v1_list(const BufferedValue& value) {
  // Checked first because `items` is meaningful only for an array. After that, the first bad part
  // ends the read and the parts gathered so far are dropped.
  if (value.kind != BufferedValue::Kind::Array) return core::unexpected(invalid_type(value, "a sequence"));
  std::vector<SectionPartV1> parts;
  for (const auto& item : value.items) {
    CORVALITH_TRY(part, read_section_part_v1(item));
    parts.push_back(std::move(part));
  }
  return parts;
}

void write_section_part_v1(PrettyWriter& w, const SectionPartV1& part) {
  w.begin_object();
  if (part.label) {
    w.key("label");
    w.string(*part.label);
  }
  w.key("shape");
  write_shape_v1(w, part.shape);
  // Offsets are written even when they are 0, since part_shape requires both on reading.
  w.key("offset_x");
  w.number(part.offset_x);
  w.key("offset_y");
  w.number(part.offset_y);
  // A false flag is left out. Reading then finds no key and keeps the initial false, so the value
  // survives the round trip; the same holds for the two flips.
  if (part.rotated_90) {
    w.key("rotated_90");
    w.boolean(true);
  }
  if (part.flipped_y) {
    w.key("flipped_y");
    w.boolean(true);
  }
  if (part.flipped_x) {
    w.key("flipped_x");
    w.boolean(true);
  }
  if (part.material_id) {
    w.key("material_id");
    w.integer(*part.material_id);
  }
  w.end_object();
}

Read<SectionV1> read_section_v1(JsonReader& reader) {
  return read_by_table(reader, section_table());
}

Read<std::vector<SectionV1>> read_section_v1_list(JsonReader& reader) {
  // Sections are read one by one in file order, and the first failure discards the whole list.
  return read_vector<SectionV1>(reader, read_section_v1);
}

void write_section_v1(PrettyWriter& w, const SectionV1& section) {
  write_by_table(w, section_table(), section);
}

}  // namespace corvalith::io::schema_v1
