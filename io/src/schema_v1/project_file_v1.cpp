#include "schema_v1/project_file_v1.hpp"

#include "schema_v1/field_table.hpp"
#include "schema_v1/load_records.hpp"
#include "schema_v1/record_rules.hpp"
#include "schema_v1/section_records.hpp"
#include "schema_v1/structure_records.hpp"

namespace corvalith::io::schema_v1 {
namespace {

const std::vector<std::string_view> kAnalysisOrders{"first_order", "second_order"};
const std::vector<std::string_view> kPinnedResults{"deflection", "moment", "shear", "axial", "reaction"};

const RecordShape& project_file_shape() {
  static const RecordShape shape = record_shape(
      "struct ProjectFileV1",
      {"format_version", "project", "units", "materials", "sections", "member_profiles", "nodes", "members", "supports",
       "load_cases", "nodal_loads", "member_loads", "load_combinations", "analysis", "pinned_results"},
      {true, true, true, true, true, false, true, true, true, true, true, false, false, false, false});
  return shape;
}

const EnumCodec<core::AnalysisOrder> kAnalysisOrder{&kAnalysisOrders};
const EnumCodec<PinnedResult> kPinnedResult{&kPinnedResults};

const RecordTable<ProjectV1>& project_table() {
  static const RecordTable<ProjectV1> table{
      "struct ProjectV1",
      {field("name", kRequired, &ProjectV1::name, TextCodec{}),
       field("description", kOptional, &ProjectV1::description, optional_of(TextCodec{})),
       field("author", kOptional, &ProjectV1::author, optional_of(TextCodec{}))}};
  return table;
}

const RecordTable<UnitsV1>& units_table() {
  static const RecordTable<UnitsV1> table{
      "struct UnitsV1",
      {field("length", kRequired, &UnitsV1::length, TextCodec{}),
       field("section_dimension", kRequired, &UnitsV1::section_dimension, TextCodec{}),
       field("force", kRequired, &UnitsV1::force, TextCodec{}),
       field("moment", kRequired, &UnitsV1::moment, TextCodec{}),
       field("distributed_load", kRequired, &UnitsV1::distributed_load, TextCodec{}),
       field("stress", kRequired, &UnitsV1::stress, TextCodec{}),
       field("displacement", kRequired, &UnitsV1::displacement, TextCodec{}),
       field("rotation", kRequired, &UnitsV1::rotation, TextCodec{}),
       field("area", kOptional, &UnitsV1::area, optional_of(TextCodec{})),
       field("inertia", kOptional, &UnitsV1::inertia, optional_of(TextCodec{}))}};
  return table;
}

const RecordTable<SecondOrderV1>& second_order_table() {
  static const RecordTable<SecondOrderV1> table{
      "struct SecondOrderV1",
      {field("max_iterations", kOptional, &SecondOrderV1::max_iterations, U32Codec{}),
       field("displacement_tolerance", kOptional, &SecondOrderV1::displacement_tolerance, F64Codec{}),
       field("residual_tolerance", kOptional, &SecondOrderV1::residual_tolerance, F64Codec{}),
       field("member_subdivisions", kOptional, &SecondOrderV1::member_subdivisions, U32Codec{})}};
  return table;
}

const RecordTable<AnalysisV1>& analysis_table() {
  static const RecordTable<AnalysisV1> table{
      "struct AnalysisV1",
      {field("order", kOptional, &AnalysisV1::order, kAnalysisOrder),
       field("second_order", kOptional, &AnalysisV1::second_order, RecordCodec<SecondOrderV1>{&second_order_table()})}};
  return table;
}

const RecordShape& version_probe_shape() {
  static const RecordShape shape = [] {
    RecordShape probe = record_shape("struct VersionProbe", {"format_version"}, {false});
    probe.skip_undeclared = true;
    probe.required_in_array = {true};
    return probe;
  }();
  return shape;
}

template <class T>
void write_list(PrettyWriter& w, std::string_view key, const std::vector<T>& items,
                void (*write_item)(PrettyWriter&, const T&)) {
  w.key(key);
  w.begin_array();
  for (const auto& item : items) write_item(w, item);
  w.end_array();
}

}  // namespace

Read<core::AnalysisOrder> read_analysis_order_v1(JsonReader& reader) {
  return kAnalysisOrder.read(reader);
}

void write_analysis_order_v1(PrettyWriter& writer, core::AnalysisOrder order) {
  kAnalysisOrder.write(writer, order);
}

Read<PinnedResult> read_pinned_result_v1(JsonReader& reader) {
  return kPinnedResult.read(reader);
}

void write_pinned_result_v1(PrettyWriter& writer, PinnedResult kind) {
  kPinnedResult.write(writer, kind);
}

Read<ProjectV1> read_project_v1(JsonReader& reader) {
  return read_by_table(reader, project_table());
}

void write_project_v1(PrettyWriter& w, const ProjectV1& p) {
  write_by_table(w, project_table(), p);
}

Read<UnitsV1> read_units_v1(JsonReader& reader) {
  return read_by_table(reader, units_table());
}

void write_units_v1(PrettyWriter& w, const UnitsV1& u) {
  write_by_table(w, units_table(), u);
}

Read<SecondOrderV1> read_second_order_v1(JsonReader& reader) {
  return read_by_table(reader, second_order_table());
}

void write_second_order_v1(PrettyWriter& w, const SecondOrderV1& s) {
  write_by_table(w, second_order_table(), s);
}

Read<AnalysisV1> read_analysis_v1(JsonReader& reader) {
  return read_by_table(reader, analysis_table());
}

void write_analysis_v1(PrettyWriter& w, const AnalysisV1& a) {
  write_by_table(w, analysis_table(), a);
}

Read<ProjectFileV1> read_project_file_v1(JsonReader& reader) {
  ProjectFileV1 f;
  auto ok = read_record(reader, project_file_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u32(r), f.format_version);
      case 1:
        return assign(read_project_v1(r), f.project);
      case 2:
        return assign(read_units_v1(r), f.units);
      case 3:
        return assign(read_material_v1_list(r), f.materials);
      case 4:
        return assign(read_section_v1_list(r), f.sections);
      case 5:
        return assign(read_member_profile_v1_list(r), f.member_profiles);
      case 6:
        return assign(read_node_v1_list(r), f.nodes);
      case 7:
        return assign(read_member_v1_list(r), f.members);
      case 8:
        return assign(read_support_v1_list(r), f.supports);
      case 9:
        return assign(read_load_case_v1_list(r), f.load_cases);
      case 10:
        return assign(read_nodal_load_v1_list(r), f.nodal_loads);
      case 11:
        return assign(read_member_load_v1_list(r), f.member_loads);
      case 12:
        return assign(read_load_combination_v1_list(r), f.load_combinations);
      case 13:
        return assign(read_optional<AnalysisV1>(r, read_analysis_v1), f.analysis);
      default:
        return read_list(r, [&](JsonReader& rr) -> ReadStatus {
          auto kind = read_pinned_result_v1(rr);
          if (!kind) return core::unexpected(std::move(kind).error());
          f.pinned_results.insert(*kind);
          return {};
        });
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return f;
}

void write_project_file_v1(PrettyWriter& w, const ProjectFileV1& f) {
  w.begin_object();
  w.key("format_version");
  w.integer(f.format_version);
  w.key("project");
  write_project_v1(w, f.project);
  w.key("units");
  write_units_v1(w, f.units);
  write_list(w, "materials", f.materials, write_material_v1);
  write_list(w, "sections", f.sections, write_section_v1);
  if (!f.member_profiles.empty()) write_list(w, "member_profiles", f.member_profiles, write_member_profile_v1);
  write_list(w, "nodes", f.nodes, write_node_v1);
  write_list(w, "members", f.members, write_member_v1);
  write_list(w, "supports", f.supports, write_support_v1);
  write_list(w, "load_cases", f.load_cases, write_load_case_v1);
  write_list(w, "nodal_loads", f.nodal_loads, write_nodal_load_v1);
  if (!f.member_loads.empty()) write_list(w, "member_loads", f.member_loads, write_member_load_v1);
  if (!f.load_combinations.empty()) {
    write_list(w, "load_combinations", f.load_combinations, write_load_combination_v1);
  }
  if (f.analysis) {
    w.key("analysis");
    write_analysis_v1(w, *f.analysis);
  }
  if (!f.pinned_results.empty()) {
    w.key("pinned_results");
    w.begin_array();
    for (const PinnedResult kind : f.pinned_results) write_pinned_result_v1(w, kind);
    w.end_array();
  }
  w.end_object();
}

core::Expected<ProjectFileV1, JsonError> parse_project_file_v1(std::string_view text) {
  JsonReader reader(text);
  auto file = read_project_file_v1(reader);
  if (!file) return core::unexpected(reader.to_json_error(file.error()));
  if (auto end = reader.end_of_document(); !end) return core::unexpected(reader.to_json_error(end.error()));
  return std::move(*file);
}

core::Expected<VersionProbe, JsonError> parse_version_probe(std::string_view text) {
  JsonReader reader(text);
  VersionProbe probe;
  const auto& shape = version_probe_shape();
  auto ok = read_record(reader, shape, [&](JsonReader& r, std::size_t) -> ReadStatus {
    auto value = r.buffered();
    if (!value) return core::unexpected(std::move(value).error());
    if (value->kind != BufferedValue::Kind::Null) probe.format_version = std::move(*value);
    return {};
  });
  if (!ok) return core::unexpected(reader.to_json_error(ok.error()));
  if (auto end = reader.end_of_document(); !end) return core::unexpected(reader.to_json_error(end.error()));
  return probe;
}

}  // namespace corvalith::io::schema_v1
