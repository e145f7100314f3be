// Load cases, nodal and member loads, and load combinations: one field table each.

#include "schema_v1/load_records.hpp"

#include "schema_v1/field_table.hpp"
#include "schema_v1/record_rules.hpp"
#include "schema_v1/tagged_kinds.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// In the order of MemberLoadKindV1's alternatives.
const std::vector<std::string_view> kLoadKindTags{
    "uniform", "partial_uniform", "linearly_varying", "concentrated_force", "concentrated_moment", "thermal"};

// Both codecs take their accepted names from the core name lists, so the spelling in the file
// follows those lists and is not repeated in the tables below.
const auto kLoadCategory = enum_codec(core::kLoadCategoryNames);
const auto kCoordinateSystem = enum_codec(core::kCoordinateSystemNames);

/// A member load's kind, tagged by its "type".
struct MemberLoadKindCodec {
  // Hands over to the public functions defined further down, so a load nested in a member load and
  // one read alone follow the same path.
  Read<MemberLoadKindV1> read(JsonReader& r) const { return read_member_load_kind_v1(r); }
  void write(PrettyWriter& w, const MemberLoadKindV1& load) const { write_member_load_kind_v1(w, load); }
  bool written(const MemberLoadKindV1&) const { return true; }
};

// Each entry joins a JSON key, whether it is required, the struct member it fills and the codec
// for its value. Reading and writing both use this one table, so changing a key here changes both
// directions at once. The other record tables in this file work the same way.
const RecordTable<SupportDisplacementV1>& support_displacement_table() {
  // Built on the first call and kept until the program ends. The load case table stores the
  // address of this object, so it must stay a static and not become a returned copy.
  static const RecordTable<SupportDisplacementV1> table{
      "struct SupportDisplacementV1",
      {field("node_id", kRequired, &SupportDisplacementV1::node_id, U64Codec{}),
       field("ux", kRequired, &SupportDisplacementV1::ux, F64Codec{}),
       field("uy", kRequired, &SupportDisplacementV1::uy, F64Codec{}),
       field("rz", kRequired, &SupportDisplacementV1::rz, F64Codec{})}};
  return table;
}

// The required name and active fields use plain codecs, while each optional field has a codec that
// allows for absence or a default value. When a field moves between required and optional, its
// codec has to be reconsidered with it. Gravity, when present, is an array whose length is fixed
// at two by the template argument.
const RecordTable<LoadCaseV1>& load_case_table() {
  static const RecordTable<LoadCaseV1> table{
      "struct LoadCaseV1",
      {field("id", kRequired, &LoadCaseV1::id, U64Codec{}), field("name", kRequired, &LoadCaseV1::name, TextCodec{}),
       field("description", kOptional, &LoadCaseV1::description, TextUnlessEmptyCodec{}),
       field("category", kOptional, &LoadCaseV1::category, optional_of(kLoadCategory)),
       field("active", kRequired, &LoadCaseV1::active, BoolCodec{}),
       field("include_self_weight", kOptional, &LoadCaseV1::include_self_weight, BoolIfTrueCodec{}),
       field("gravity", kOptional, &LoadCaseV1::gravity, optional_of(NumberArrayCodec<2>{})),
       field("support_displacements", kOptional, &LoadCaseV1::support_displacements,
             list_of(RecordCodec<SupportDisplacementV1>{&support_displacement_table()})),
       field("sway_imperfection", kOptional, &LoadCaseV1::sway_imperfection, F64UnlessZeroCodec{})}};
  return table;
}

const RecordTable<NodalLoadV1>& nodal_load_table() {
  static const RecordTable<NodalLoadV1> table{
      "struct NodalLoadV1",
      {field("id", kRequired, &NodalLoadV1::id, U64Codec{}),
       field("load_case_id", kRequired, &NodalLoadV1::load_case_id, U64Codec{}),
       field("node_id", kRequired, &NodalLoadV1::node_id, U64Codec{}),
       field("fx", kRequired, &NodalLoadV1::fx, F64Codec{}), field("fy", kRequired, &NodalLoadV1::fy, F64Codec{}),
       field("mz", kRequired, &NodalLoadV1::mz, F64Codec{})}};
  return table;
}

// The coordinate system is required, so its codec is used without the optional_of wrapper that the
// load case category has. The load field holds a nested object whose shape depends on its tag,
// which is why it has its own codec and not a table of its own.
const RecordTable<MemberLoadV1>& member_load_table() {
  static const RecordTable<MemberLoadV1> table{
      "struct MemberLoadV1",
      {field("id", kRequired, &MemberLoadV1::id, U64Codec{}),
       field("load_case_id", kRequired, &MemberLoadV1::load_case_id, U64Codec{}),
       field("member_id", kRequired, &MemberLoadV1::member_id, U64Codec{}),
       field("coordinate_system", kRequired, &MemberLoadV1::coordinate_system, kCoordinateSystem),
       field("load", kRequired, &MemberLoadV1::load, MemberLoadKindCodec{})}};
  return table;
}

const RecordTable<CombinationFactorV1>& combination_factor_table() {
  static const RecordTable<CombinationFactorV1> table{
      "struct CombinationFactorV1",
      {field("load_case_id", kRequired, &CombinationFactorV1::load_case_id, U64Codec{}),
       field("factor", kRequired, &CombinationFactorV1::factor, F64Codec{})}};
  return table;
}

// The factors key is required on reading, so it has to be written even for a combination with no
// factors, or that file could not be read back. The always_written wrapper is there for this; the
// optional support displacements of a load case do without it.
const RecordTable<LoadCombinationV1>& load_combination_table() {
  static const RecordTable<LoadCombinationV1> table{
      "struct LoadCombinationV1",
      {field("id", kRequired, &LoadCombinationV1::id, U64Codec{}),
       field("name", kRequired, &LoadCombinationV1::name, TextCodec{}),
       field("description", kOptional, &LoadCombinationV1::description, TextUnlessEmptyCodec{}),
       field("factors", kRequired, &LoadCombinationV1::factors,
             always_written(list_of(RecordCodec<CombinationFactorV1>{&combination_factor_table()}))),
       field("sway_imperfection", kOptional, &LoadCombinationV1::sway_imperfection, F64UnlessZeroCodec{})}};
  return table;
}

// Turns a position in the variant into a concrete type at compile time, so that one function
// pointer type can serve all the kinds. With I = 0 it reads the first alternative, the one tagged
// "uniform".
template <std::size_t I>
Read<MemberLoadKindV1> read_kind(const BufferedValue& content) {
  using T = std::variant_alternative_t<I, MemberLoadKindV1>;
  // A failure returns from here, before any variant is built.
  CORVALITH_TRY(value, read_flat_kind<T>(content));
  return MemberLoadKindV1{std::in_place_index<I>, value};
}

}  // namespace

// Gives a single record to callers outside this file. Displacements nested in a load case are read
// straight through the table and do not pass through here, so a rule added only in this function
// would miss them.
Read<SupportDisplacementV1> read_support_displacement_v1(JsonReader& reader) {
  return read_by_table(reader, support_displacement_table());
}

void write_support_displacement_v1(PrettyWriter& w, const SupportDisplacementV1& d) {
  write_by_table(w, support_displacement_table(), d);
}

Read<LoadCaseV1> read_load_case_v1(JsonReader& reader) {
  return read_by_table(reader, load_case_table());
}

// Passes the single-record reader as the element function, so each list element is held to the
// same rules as a load case read alone.
Read<std::vector<LoadCaseV1>> read_load_case_v1_list(JsonReader& reader) {
  return read_vector<LoadCaseV1>(reader, read_load_case_v1);
}

void write_load_case_v1(PrettyWriter& w, const LoadCaseV1& c) {
  write_by_table(w, load_case_table(), c);
}

Read<NodalLoadV1> read_nodal_load_v1(JsonReader& reader) {
  return read_by_table(reader, nodal_load_table());
}

Read<std::vector<NodalLoadV1>> read_nodal_load_v1_list(JsonReader& reader) {
  return read_vector<NodalLoadV1>(reader, read_nodal_load_v1);
}

void write_nodal_load_v1(PrettyWriter& w, const NodalLoadV1& l) {
  write_by_table(w, nodal_load_table(), l);
}

// Works in two steps: read_tagged yields the position of the tag in kLoadKindTags together with
// the buffered content, then the reader at that position turns the content into its alternative.
// For "concentrated_force" the position is 3, so read_kind<3> runs.
Read<MemberLoadKindV1> read_member_load_kind_v1(JsonReader& reader) {
  CORVALITH_TRY(tagged, read_tagged(reader, kLoadKindTags, "internally tagged enum MemberLoadKindV1"));
  using Reader = Read<MemberLoadKindV1> (*)(const BufferedValue&);
  // Expands to one read_kind pointer for each alternative, in variant order, so a new alternative
  // gets its reader without an edit here.
  static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Reader, sizeof...(I)>{&read_kind<I>...};
  }
  (std::make_index_sequence<std::variant_size_v<MemberLoadKindV1>>{});
  // The index is not checked against the array, so there must be as many tags as alternatives, in
  // the same order. A new kind needs its tag and its alternative at the same position.
  return readers[tagged.kind](tagged.content);
}

// Dispatches on the alternative held, without consulting kLoadKindTags. Renaming a tag in that
// list alone therefore changes what is read but not what is written.
void write_member_load_kind_v1(PrettyWriter& writer, const MemberLoadKindV1& load) {
  std::visit([&](const auto& kind) { write_flat_kind(writer, kind); }, load);
}

Read<MemberLoadV1> read_member_load_v1(JsonReader& reader) {
  return read_by_table(reader, member_load_table());
}

Read<std::vector<MemberLoadV1>> read_member_load_v1_list(JsonReader& reader) {
  return read_vector<MemberLoadV1>(reader, read_member_load_v1);
}

void write_member_load_v1(PrettyWriter& w, const MemberLoadV1& l) {
  write_by_table(w, member_load_table(), l);
}

// As with support displacements, factors inside a combination go through the table directly and
// not through this function.
Read<CombinationFactorV1> read_combination_factor_v1(JsonReader& reader) {
  return read_by_table(reader, combination_factor_table());
}

void write_combination_factor_v1(PrettyWriter& w, const CombinationFactorV1& f) {
  write_by_table(w, combination_factor_table(), f);
}

Read<LoadCombinationV1> read_load_combination_v1(JsonReader& reader) {
  return read_by_table(reader, load_combination_table());
}

Read<std::vector<LoadCombinationV1>> read_load_combination_v1_list(JsonReader& reader) {
  return read_vector<LoadCombinationV1>(reader, read_load_combination_v1);
}

void write_load_combination_v1(PrettyWriter& w, const LoadCombinationV1& c) {
  write_by_table(w, load_combination_table(), c);
}

}  // namespace corvalith::io::schema_v1
