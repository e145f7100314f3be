// Nodes, members, supports, materials and member profiles: one field table each.

#include "schema_v1/structure_records.hpp"

#include <bit>

#include "schema_v1/field_table.hpp"
#include "schema_v1/record_rules.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// The switch names every release kind: one without its name, or with a `default:`
// in its stead, fails the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#pragma GCC diagnostic error "-Wswitch-enum"
constexpr auto kReleaseKinds = core::enum_names<ReleaseKind>([](ReleaseKind kind) -> std::optional<std::string_view> {
  switch (kind) {
    case ReleaseKind::Axial:
      return "axial";
    case ReleaseKind::Shear:
      return "shear";
    case ReleaseKind::Moment:
      return "moment";
  }
  // Reached only when `kind` holds none of the three enumerators, for instance an integer cast to
  // ReleaseKind. Returning nullopt here rather than from a `default:` keeps the switch warning
  // able to spot a newly added kind.
  return std::nullopt;
});
#pragma GCC diagnostic pop

// The tables below and the standalone read and write functions share these codecs, so a kind read
// as part of a member and one read on its own follow the same rules. The texts come from the core
// name tables, so renaming an entry there changes the file format as well.
const auto kMemberKind = enum_codec(core::kMemberKindNames);
const auto kBeamTheory = enum_codec(core::kBeamTheoryNames);
// One list codec serves both member ends and the standalone list functions, so the three cannot
// drift apart.
const auto kReleaseList = list_of(enum_codec(kReleaseKinds));

// Each row ties a JSON key to a member pointer and a codec, so renaming the C++ member leaves the
// file alone while editing the string changes the format. The table is a function-local static: it
// is built once, on the first call, and concurrent first calls are synchronised by the language.
// The reader and the writer of nodes take this same object, so a row added here reaches both
// directions.
const RecordTable<NodeV1>& node_table() {
  static const RecordTable<NodeV1> table{
      "struct NodeV1",
      {field("id", kRequired, &NodeV1::id, U64Codec{}), field("x", kRequired, &NodeV1::x, F64Codec{}),
       field("y", kRequired, &NodeV1::y, F64Codec{}),
       field("label", kOptional, &NodeV1::label, optional_of(TextCodec{})),
       field("metadata", kOptional, &NodeV1::metadata, TextMapCodec{}),
       field("joint_through", kOptional, &NodeV1::joint_through, optional_of(U64Codec{}))}};
  return table;
}

// member_table keeps the address of this table for the nested `releases` record. That pointer
// stays valid because the table has static storage; a table built per call would leave it
// dangling.
const RecordTable<EndReleasesV1>& end_releases_table() {
  static const RecordTable<EndReleasesV1> table{"struct EndReleasesV1",
                                                {field("start", kOptional, &EndReleasesV1::start, kReleaseList),
                                                 field("end", kOptional, &EndReleasesV1::end, kReleaseList)}};
  return table;
}

// Building this table calls end_releases_table(), so the nested table is complete before its
// address is stored. The node, material, section and profile rows take plain unsigned ids; the
// rows themselves do not look up whether such a record exists. `bow_imperfection` uses the
// unless-zero codec instead of optional_of, so it has no separate "not given" state: by the rule
// in the header +0.0 is left out when written and -0.0 is kept.
const RecordTable<MemberV1>& member_table() {
  static const RecordTable<MemberV1> table{
      "struct MemberV1",
      {field("id", kRequired, &MemberV1::id, U64Codec{}), field("type", kRequired, &MemberV1::type, kMemberKind),
       field("start_node", kRequired, &MemberV1::start_node, U64Codec{}),
       field("end_node", kRequired, &MemberV1::end_node, U64Codec{}),
       field("material_id", kRequired, &MemberV1::material_id, U64Codec{}),
       field("section_id", kRequired, &MemberV1::section_id, U64Codec{}),
       field("theory", kOptional, &MemberV1::theory, optional_of(kBeamTheory)),
       field("releases", kOptional, &MemberV1::releases,
             optional_of(RecordCodec<EndReleasesV1>{&end_releases_table()})),
       field("bow_imperfection", kOptional, &MemberV1::bow_imperfection, F64UnlessZeroCodec{}),
       field("profile_id", kOptional, &MemberV1::profile_id, optional_of(U64Codec{})),
       field("label", kOptional, &MemberV1::label, optional_of(TextCodec{}))}};
  return table;
}

// The three flags are required, so a support has to state `ux`, `uy` and `rz` even where they are
// false. `springs` is a single optional array of three numbers, not three separate keys, and
// `angle` follows the same unless-zero rule as a member's `bow_imperfection`.
const RecordTable<SupportV1>& support_table() {
  static const RecordTable<SupportV1> table{
      "struct SupportV1",
      {field("node_id", kRequired, &SupportV1::node_id, U64Codec{}),
       field("ux", kRequired, &SupportV1::ux, BoolCodec{}), field("uy", kRequired, &SupportV1::uy, BoolCodec{}),
       field("rz", kRequired, &SupportV1::rz, BoolCodec{}),
       field("springs", kOptional, &SupportV1::springs, optional_of(NumberArrayCodec<3>{})),
       field("angle", kOptional, &SupportV1::angle, F64UnlessZeroCodec{})}};
  return table;
}

// Only `thermal_expansion` and `description` may be left out. The other numbers are required, so a
// zero density must stand in the file explicitly, whereas a zero thermal expansion is expressed by
// the missing key.
const RecordTable<MaterialV1>& material_table() {
  static const RecordTable<MaterialV1> table{
      "struct MaterialV1",
      {field("id", kRequired, &MaterialV1::id, U64Codec{}), field("name", kRequired, &MaterialV1::name, TextCodec{}),
       field("young_modulus", kRequired, &MaterialV1::young_modulus, F64Codec{}),
       field("poisson_ratio", kRequired, &MaterialV1::poisson_ratio, F64Codec{}),
       field("density", kRequired, &MaterialV1::density, F64Codec{}),
       field("thermal_expansion", kOptional, &MaterialV1::thermal_expansion, F64UnlessZeroCodec{}),
       field("description", kOptional, &MaterialV1::description, optional_of(TextCodec{}))}};
  return table;
}

// `default_theory` goes through the same codec as a member's `theory`, so both keys accept the
// same texts.
const RecordTable<MemberProfileV1>& member_profile_table() {
  static const RecordTable<MemberProfileV1> table{
      "struct MemberProfileV1",
      {field("id", kRequired, &MemberProfileV1::id, U64Codec{}),
       field("name", kRequired, &MemberProfileV1::name, TextCodec{}),
       field("section_id", kRequired, &MemberProfileV1::section_id, U64Codec{}),
       field("material_id", kRequired, &MemberProfileV1::material_id, U64Codec{}),
       field("default_theory", kOptional, &MemberProfileV1::default_theory, optional_of(kBeamTheory))}};
  return table;
}

}  // namespace

// Compares the bit pattern, since `value == 0.0` is also true for -0.0. +0.0 has all 64 bits clear
// and gives true; -0.0 has the sign bit set (0x8000000000000000) and gives false, as does the
// smallest subnormal, whose bits are 1. With a plain comparison the sign of a negative zero would
// be lost when a file is written and read back.
bool is_positive_zero(double value) {
  return std::bit_cast<std::uint64_t>(value) == 0;
}

Read<core::MemberKind> read_member_kind_v1(JsonReader& reader) {
  return kMemberKind.read(reader);
}

void write_member_kind_v1(PrettyWriter& writer, core::MemberKind kind) {
  kMemberKind.write(writer, kind);
}

Read<core::BeamTheory> read_beam_theory_v1(JsonReader& reader) {
  return kBeamTheory.read(reader);
}

void write_beam_theory_v1(PrettyWriter& writer, core::BeamTheory theory) {
  kBeamTheory.write(writer, theory);
}

// Reads a bare list of release names with the codec that also reads the `start` and `end` keys of
// EndReleasesV1.
Read<std::vector<ReleaseKind>> read_release_kind_v1_list(JsonReader& reader) {
  return kReleaseList.read(reader);
}

void write_release_kinds_v1(PrettyWriter& writer, const std::vector<ReleaseKind>& kinds) {
  kReleaseList.write(writer, kinds);
}

Read<NodeV1> read_node_v1(JsonReader& reader) {
  return read_by_table(reader, node_table());
}

// Hands read_node_v1 to the list reader as the element function, so a node in a list obeys the
// same table as a single one. The other record lists in this file are built the same way.
Read<std::vector<NodeV1>> read_node_v1_list(JsonReader& reader) {
  return read_vector<NodeV1>(reader, read_node_v1);
}

void write_node_v1(PrettyWriter& w, const NodeV1& node) {
  write_by_table(w, node_table(), node);
}

Read<EndReleasesV1> read_end_releases_v1(JsonReader& reader) {
  return read_by_table(reader, end_releases_table());
}

// Writes through the table that member_table nests, so releases look the same alone and inside a
// member.
void write_end_releases_v1(PrettyWriter& w, const EndReleasesV1& releases) {
  write_by_table(w, end_releases_table(), releases);
}

Read<MemberV1> read_member_v1(JsonReader& reader) {
  return read_by_table(reader, member_table());
}

Read<std::vector<MemberV1>> read_member_v1_list(JsonReader& reader) {
  return read_vector<MemberV1>(reader, read_member_v1);
}

void write_member_v1(PrettyWriter& w, const MemberV1& m) {
  write_by_table(w, member_table(), m);
}

Read<SupportV1> read_support_v1(JsonReader& reader) {
  return read_by_table(reader, support_table());
}

Read<std::vector<SupportV1>> read_support_v1_list(JsonReader& reader) {
  return read_vector<SupportV1>(reader, read_support_v1);
}

void write_support_v1(PrettyWriter& w, const SupportV1& s) {
  write_by_table(w, support_table(), s);
}

Read<MaterialV1> read_material_v1(JsonReader& reader) {
  return read_by_table(reader, material_table());
}

Read<std::vector<MaterialV1>> read_material_v1_list(JsonReader& reader) {
  return read_vector<MaterialV1>(reader, read_material_v1);
}

void write_material_v1(PrettyWriter& w, const MaterialV1& m) {
  write_by_table(w, material_table(), m);
}

Read<MemberProfileV1> read_member_profile_v1(JsonReader& reader) {
  return read_by_table(reader, member_profile_table());
}

Read<std::vector<MemberProfileV1>> read_member_profile_v1_list(JsonReader& reader) {
  return read_vector<MemberProfileV1>(reader, read_member_profile_v1);
}

void write_member_profile_v1(PrettyWriter& w, const MemberProfileV1& p) {
  write_by_table(w, member_profile_table(), p);
}

}  // namespace corvalith::io::schema_v1
