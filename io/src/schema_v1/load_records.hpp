// Load cases, support displacements, nodal and member loads and load
// combinations in the project file.
#pragma once

#include <vector>

#include "schema_v1/json_reader.hpp"
#include "schema_v1/json_writer.hpp"
#include "schema_v1/records.hpp"

namespace corvalith::io::schema_v1 {

Read<LoadCaseV1> read_load_case_v1(JsonReader& reader);
Read<std::vector<LoadCaseV1>> read_load_case_v1_list(JsonReader& reader);
void write_load_case_v1(PrettyWriter& writer, const LoadCaseV1& load_case);

Read<SupportDisplacementV1> read_support_displacement_v1(JsonReader& reader);
void write_support_displacement_v1(PrettyWriter& writer, const SupportDisplacementV1& displacement);

Read<NodalLoadV1> read_nodal_load_v1(JsonReader& reader);
Read<std::vector<NodalLoadV1>> read_nodal_load_v1_list(JsonReader& reader);
void write_nodal_load_v1(PrettyWriter& writer, const NodalLoadV1& load);

Read<MemberLoadV1> read_member_load_v1(JsonReader& reader);
Read<std::vector<MemberLoadV1>> read_member_load_v1_list(JsonReader& reader);
void write_member_load_v1(PrettyWriter& writer, const MemberLoadV1& load);

/// The `load` of a member load: the tag is judged in place, the values after the whole value.
Read<MemberLoadKindV1> read_member_load_kind_v1(JsonReader& reader);
void write_member_load_kind_v1(PrettyWriter& writer, const MemberLoadKindV1& load);

Read<LoadCombinationV1> read_load_combination_v1(JsonReader& reader);
Read<std::vector<LoadCombinationV1>> read_load_combination_v1_list(JsonReader& reader);
void write_load_combination_v1(PrettyWriter& writer, const LoadCombinationV1& combination);

Read<CombinationFactorV1> read_combination_factor_v1(JsonReader& reader);
void write_combination_factor_v1(PrettyWriter& writer, const CombinationFactorV1& factor);

}  // namespace corvalith::io::schema_v1
