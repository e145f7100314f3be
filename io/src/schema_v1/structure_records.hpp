// Nodes, members, supports, materials and member profiles in the project file.
#pragma once

#include <vector>

#include "schema_v1/json_reader.hpp"
#include "schema_v1/json_writer.hpp"
#include "schema_v1/records.hpp"

namespace corvalith::io::schema_v1 {

/// True only for +0.0: the keys written "unless zero" keep a negative zero.
bool is_positive_zero(double value);

// Read carries either the record or a failure, so test the result before taking the value from it.
Read<NodeV1> read_node_v1(JsonReader& reader);
Read<std::vector<NodeV1>> read_node_v1_list(JsonReader& reader);
void write_node_v1(PrettyWriter& writer, const NodeV1& node);

Read<MemberV1> read_member_v1(JsonReader& reader);
Read<std::vector<MemberV1>> read_member_v1_list(JsonReader& reader);
void write_member_v1(PrettyWriter& writer, const MemberV1& member);

// Releases have no list reader here, unlike the other records: in the file they sit inside a
// member, under its `releases` key.
Read<EndReleasesV1> read_end_releases_v1(JsonReader& reader);
void write_end_releases_v1(PrettyWriter& writer, const EndReleasesV1& releases);

Read<SupportV1> read_support_v1(JsonReader& reader);
Read<std::vector<SupportV1>> read_support_v1_list(JsonReader& reader);
void write_support_v1(PrettyWriter& writer, const SupportV1& support);

// A record's read and write functions share one field table, so a change of format needs no change
// to these declarations.
Read<MaterialV1> read_material_v1(JsonReader& reader);
Read<std::vector<MaterialV1>> read_material_v1_list(JsonReader& reader);
void write_material_v1(PrettyWriter& writer, const MaterialV1& material);

Read<MemberProfileV1> read_member_profile_v1(JsonReader& reader);
Read<std::vector<MemberProfileV1>> read_member_profile_v1_list(JsonReader& reader);
void write_member_profile_v1(PrettyWriter& writer, const MemberProfileV1& profile);

// These work on a bare value rather than a record, for places where a kind, a theory or a release
// list stands outside the records above. They use the same codecs as the record fields.
Read<core::MemberKind> read_member_kind_v1(JsonReader& reader);
void write_member_kind_v1(PrettyWriter& writer, core::MemberKind kind);
Read<core::BeamTheory> read_beam_theory_v1(JsonReader& reader);
void write_beam_theory_v1(PrettyWriter& writer, core::BeamTheory theory);
Read<std::vector<ReleaseKind>> read_release_kind_v1_list(JsonReader& reader);
void write_release_kinds_v1(PrettyWriter& writer, const std::vector<ReleaseKind>& kinds);

}  // namespace corvalith::io::schema_v1
