// The kinds of the two internally tagged unions of the file (shapes and member
// loads): their "type" texts, kind names, keys and the fields the keys fill.
// All kinds but the built-up shape hold numbers only.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "schema_v1/json_writer.hpp"
#include "schema_v1/record_rules.hpp"
#include "schema_v1/records.hpp"

namespace corvalith::io::schema_v1 {

// Describes each numbers-only kind once, as a tag text, a printed name and a list of keys with
// member pointers, and derives both reading and writing from that list. On the way in, read_tagged
// or read_buffered_tagged yields a TaggedContent; its kind index lets the caller choose T, and
// read_flat_kind<T> fills a T from the kept content. On the way out, write_flat_kind emits the tag
// and then the same fields in the same order. The primary template has no body, so using a type
// without an entry below fails to compile.
template <class T>
struct FlatKind;

// UNION, TEXT and NAME must be string literals, because the name is joined by literal
// concatenation: "ShapeV1" "::" "Channel" gives "ShapeV1::Channel". The field list is variadic
// since braces do not shield commas from the preprocessor. `Type` lets the entries write
// `&Type::width` without repeating the type, and every listed member must be a double.
#define CORVALITH_FLAT_KIND(TYPE, UNION, TEXT, NAME, ...)                                                     \
  template <>                                                                                                 \
  struct FlatKind<TYPE> {                                                                                     \
    using Type = TYPE;                                                                                        \
    static constexpr std::string_view text = TEXT;                                                            \
    static constexpr std::string_view name = UNION "::" NAME;                                                 \
    static constexpr auto fields = std::to_array<std::pair<std::string_view, double TYPE::*>>({__VA_ARGS__}); \
  }

// The order of the pairs is part of the format, as the array form has no keys: ["rectangular",
// 0.3, 0.5] means width 0.3 and height 0.5. Swapping two pairs would still read objects correctly
// but would exchange the values of arrays.
CORVALITH_FLAT_KIND(core::RectangularShape, "ShapeV1", "rectangular", "Rectangular", {"width", &Type::width},
                    {"height", &Type::height});
CORVALITH_FLAT_KIND(core::CircularShape, "ShapeV1", "circular", "Circular", {"diameter", &Type::diameter});
CORVALITH_FLAT_KIND(core::GenericShape, "ShapeV1", "generic", "Generic", {"area", &Type::area},
                    {"inertia", &Type::inertia});
CORVALITH_FLAT_KIND(core::IProfileShape, "ShapeV1", "i_profile", "IProfile", {"height", &Type::height},
                    {"flange_width", &Type::flange_width}, {"web_thickness", &Type::web_thickness},
                    {"flange_thickness", &Type::flange_thickness}, {"root_radius", &Type::root_radius});
// Begins with the same five keys as `i_profile` and appends two, so a `tapered_i` array needs
// seven numbers after its tag.
CORVALITH_FLAT_KIND(core::TaperedIShape, "ShapeV1", "tapered_i", "TaperedI", {"height", &Type::height},
                    {"flange_width", &Type::flange_width}, {"web_thickness", &Type::web_thickness},
                    {"flange_thickness", &Type::flange_thickness}, {"root_radius", &Type::root_radius},
                    {"toe_radius", &Type::toe_radius}, {"flange_slope", &Type::flange_slope});
// Has exactly the keys of `i_profile`, in the same order, so the tag alone tells the two apart.
CORVALITH_FLAT_KIND(core::ChannelShape, "ShapeV1", "channel", "Channel", {"height", &Type::height},
                    {"flange_width", &Type::flange_width}, {"web_thickness", &Type::web_thickness},
                    {"flange_thickness", &Type::flange_thickness}, {"root_radius", &Type::root_radius});
CORVALITH_FLAT_KIND(core::TSectionShape, "ShapeV1", "t_section", "TSection", {"height", &Type::height},
                    {"flange_width", &Type::flange_width}, {"web_thickness", &Type::web_thickness},
                    {"flange_thickness", &Type::flange_thickness});
// Height comes before width here, the reverse of `rectangular` and `hollow_rectangular`; this
// matters for the array form.
CORVALITH_FLAT_KIND(core::AngleShape, "ShapeV1", "angle", "Angle", {"height", &Type::height}, {"width", &Type::width},
                    {"thickness", &Type::thickness}, {"root_radius", &Type::root_radius});
CORVALITH_FLAT_KIND(core::AsymmetricIShape, "ShapeV1", "asymmetric_i", "AsymmetricI", {"height", &Type::height},
                    {"top_flange_width", &Type::top_flange_width},
                    {"top_flange_thickness", &Type::top_flange_thickness},
                    {"bottom_flange_width", &Type::bottom_flange_width},
                    {"bottom_flange_thickness", &Type::bottom_flange_thickness},
                    {"web_thickness", &Type::web_thickness});
CORVALITH_FLAT_KIND(core::HollowRectangularShape, "ShapeV1", "hollow_rectangular", "HollowRectangular",
                    {"width", &Type::width}, {"height", &Type::height}, {"thickness", &Type::thickness});
CORVALITH_FLAT_KIND(core::HollowCircularShape, "ShapeV1", "hollow_circular", "HollowCircular",
                    {"diameter", &Type::diameter}, {"thickness", &Type::thickness});

// From here on the entries belong to the member load union, which changes the prefix of the
// printed names.
CORVALITH_FLAT_KIND(core::UniformLoad, "MemberLoadKindV1", "uniform", "Uniform", {"qx", &Type::qx}, {"qy", &Type::qy});
CORVALITH_FLAT_KIND(core::PartialUniformLoad, "MemberLoadKindV1", "partial_uniform", "PartialUniform",
                    {"start", &Type::start}, {"end", &Type::end}, {"qx", &Type::qx}, {"qy", &Type::qy});
// Both start intensities come before both end intensities: after the tag, 0, 1, 0, -5, 0, -10
// gives `qy_start` -5 and `qy_end` -10.
CORVALITH_FLAT_KIND(core::LinearlyVaryingLoad, "MemberLoadKindV1", "linearly_varying", "LinearlyVarying",
                    {"start", &Type::start}, {"end", &Type::end}, {"qx_start", &Type::qx_start},
                    {"qy_start", &Type::qy_start}, {"qx_end", &Type::qx_end}, {"qy_end", &Type::qy_end});
CORVALITH_FLAT_KIND(core::ConcentratedForceLoad, "MemberLoadKindV1", "concentrated_force", "ConcentratedForce",
                    {"position", &Type::position}, {"fx", &Type::fx}, {"fy", &Type::fy});
CORVALITH_FLAT_KIND(core::ConcentratedMomentLoad, "MemberLoadKindV1", "concentrated_moment", "ConcentratedMoment",
                    {"position", &Type::position}, {"mz", &Type::mz});
CORVALITH_FLAT_KIND(core::ThermalLoad, "MemberLoadKindV1", "thermal", "Thermal",
                    {"delta_t_uniform", &Type::delta_t_uniform}, {"delta_t_gradient", &Type::delta_t_gradient});

#undef CORVALITH_FLAT_KIND

/// The record rules of one kind's keys: all required, named "struct variant ...".
template <class Kind>
RecordShape kind_record_shape(std::vector<std::string_view> keys) {
  RecordShape shape;
  shape.expecting = Kind::name;
  // Taken before `keys` is moved from, since its size cannot be relied on afterwards.
  const std::size_t count = keys.size();
  shape.keys = std::move(keys);
  shape.required.assign(count, true);
  // For `circular` this gives "struct variant ShapeV1::Circular with 1 element", for
  // `hollow_circular` "struct variant ShapeV1::HollowCircular with 2 elements".
  shape.too_short = fmt::format("struct variant {} with {} element{}", Kind::name, count, count == 1 ? "" : "s");
  return shape;
}

/// Reads the kept keys or elements of a flat kind.
template <class T>
Read<T> read_flat_kind(const BufferedValue& content) {
  using Kind = FlatKind<T>;
  // Built once for each T, on its first read. The shape holds string views, which stay valid
  // because the keys in Kind::fields are string literals.
  static const RecordShape shape = [] {
    std::vector<std::string_view> keys;
    keys.reserve(Kind::fields.size());
    for (const auto& field : Kind::fields) keys.push_back(field.first);
    return kind_record_shape<Kind>(std::move(keys));
  }();
  T value{};
  // The index `i` counts in shape.keys, which was filled from Kind::fields in order, so
  // `fields[i]` is the member that belongs to the key. A failed number conversion is returned from
  // the lambda and ends the read.
  CORVALITH_TRY_VOID(read_buffered_record(content, shape, [&](const BufferedValue& item, std::size_t i) {
    return assign(buffered_f64(item), value.*(Kind::fields[i].second));
  }));
  return value;
}

/// Writes a flat kind: `type` first, then every key in declared order.
template <class T>
void write_flat_kind(PrettyWriter& writer, const T& value) {
  using Kind = FlatKind<T>;
  writer.begin_object();
  writer.key("type");
  writer.string(Kind::text);
  // Zeros are written too: every key of a flat kind is required on reading, so a skipped one would
  // make the output unreadable.
  for (const auto& [key, field] : Kind::fields) {
    writer.key(key);
    writer.number(value.*field);
  }
  writer.end_object();
}

/// The kind index and the kept keys (as an object) or elements (as an array).
struct TaggedContent {
  // Zero is also the index of the first tag, so this value means something only after a successful
  // read.
  std::size_t kind = 0;
  // The tag itself is not in here, so in the array form item 0 is already the kind's first field.
  BufferedValue content;
};

/// Reads a tagged union from the text: the tag is judged at once, the rest kept.
Read<TaggedContent> read_tagged(JsonReader& reader, const std::vector<std::string_view>& tags,
                                std::string_view expecting);
/// The same on a buffered value; a non-negative integer tag selects the kind by index.
Read<TaggedContent> read_buffered_tagged(const BufferedValue& value, const std::vector<std::string_view>& tags,
                                         std::string_view expecting);

}  // namespace corvalith::io::schema_v1
