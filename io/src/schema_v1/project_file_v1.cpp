#include "schema_v1/project_file_v1.hpp"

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

const RecordShape& project_shape() {
  static const RecordShape shape =
      record_shape("struct ProjectV1", {"name", "description", "author"}, {true, false, false});
  return shape;
}

const RecordShape& units_shape() {
  static const RecordShape shape = record_shape("struct UnitsV1",
                                                {"length", "section_dimension", "force", "moment", "distributed_load",
                                                 "stress", "displacement", "rotation", "area", "inertia"},
                                                {true, true, true, true, true, true, true, true, false, false});
  return shape;
}

const RecordShape& analysis_shape() {
  static const RecordShape shape = record_shape("struct AnalysisV1", {"order", "second_order"}, {false, false});
  return shape;
}

const RecordShape& second_order_shape() {
  static const RecordShape shape = record_shape(
      "struct SecondOrderV1", {"max_iterations", "displacement_tolerance", "residual_tolerance", "member_subdivisions"},
      {false, false, false, false});
  return shape;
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

Read<std::optional<std::string>> read_optional_string(JsonReader& r) {
  return read_optional<std::string>(r, read_string);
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
  auto index = read_enumeration(reader, kAnalysisOrders);
  if (!index) return core::unexpected(std::move(index).error());
  return static_cast<core::AnalysisOrder>(*index);
}

void write_analysis_order_v1(PrettyWriter& writer, core::AnalysisOrder order) {
  writer.string(kAnalysisOrders[static_cast<std::size_t>(order)]);
}

Read<PinnedResult> read_pinned_result_v1(JsonReader& reader) {
  auto index = read_enumeration(reader, kPinnedResults);
  if (!index) return core::unexpected(std::move(index).error());
  return static_cast<PinnedResult>(*index);
}

void write_pinned_result_v1(PrettyWriter& writer, PinnedResult kind) {
  writer.string(kPinnedResults[static_cast<std::size_t>(kind)]);
}

Read<ProjectV1> read_project_v1(JsonReader& reader) {
  ProjectV1 p;
  auto ok = read_record(reader, project_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_string(r), p.name);
      case 1:
        return assign(read_optional_string(r), p.description);
      default:
        return assign(read_optional_string(r), p.author);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return p;
}

void write_project_v1(PrettyWriter& w, const ProjectV1& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  if (p.description) {
    w.key("description");
    w.string(*p.description);
  }
  if (p.author) {
    w.key("author");
    w.string(*p.author);
  }
  w.end_object();
}

Read<UnitsV1> read_units_v1(JsonReader& reader) {
  UnitsV1 u;
  std::string* const required[] = {&u.length, &u.section_dimension, &u.force,   &u.moment, &u.distributed_load,
                                   &u.stress, &u.displacement,      &u.rotation};
  auto ok = read_record(reader, units_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    if (i < 8) return assign(read_string(r), *required[i]);
    return assign(read_optional_string(r), i == 8 ? u.area : u.inertia);
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return u;
}

void write_units_v1(PrettyWriter& w, const UnitsV1& u) {
  const auto& keys = units_shape().keys;
  const std::string* const required[] = {&u.length, &u.section_dimension, &u.force,   &u.moment, &u.distributed_load,
                                         &u.stress, &u.displacement,      &u.rotation};
  w.begin_object();
  for (std::size_t i = 0; i < 8; ++i) {
    w.key(keys[i]);
    w.string(*required[i]);
  }
  if (u.area) {
    w.key("area");
    w.string(*u.area);
  }
  if (u.inertia) {
    w.key("inertia");
    w.string(*u.inertia);
  }
  w.end_object();
}

Read<SecondOrderV1> read_second_order_v1(JsonReader& reader) {
  SecondOrderV1 s;
  auto ok = read_record(reader, second_order_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u32(r), s.max_iterations);
      case 1:
        return assign(read_f64(r), s.displacement_tolerance);
      case 2:
        return assign(read_f64(r), s.residual_tolerance);
      default:
        return assign(read_u32(r), s.member_subdivisions);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return s;
}

void write_second_order_v1(PrettyWriter& w, const SecondOrderV1& s) {
  w.begin_object();
  w.key("max_iterations");
  w.integer(s.max_iterations);
  w.key("displacement_tolerance");
  w.number(s.displacement_tolerance);
  w.key("residual_tolerance");
  w.number(s.residual_tolerance);
  w.key("member_subdivisions");
  w.integer(s.member_subdivisions);
  w.end_object();
}

Read<AnalysisV1> read_analysis_v1(JsonReader& reader) {
  AnalysisV1 a;
  auto ok = read_record(reader, analysis_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    if (i == 0) return assign(read_analysis_order_v1(r), a.order);
    return assign(read_second_order_v1(r), a.second_order);
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return a;
}

void write_analysis_v1(PrettyWriter& w, const AnalysisV1& a) {
  w.begin_object();
  w.key("order");
  write_analysis_order_v1(w, a.order);
  w.key("second_order");
  write_second_order_v1(w, a.second_order);
  w.end_object();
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
    // Only a scalar can be a version: a container is checked and passed over, its kind kept.
    if (const auto c = r.peek(); c == '[' || c == '{') {
      if (auto skipped = r.skip_value(); !skipped) return skipped;
      probe.format_version.emplace();
      probe.format_version->kind = c == '[' ? BufferedValue::Kind::Array : BufferedValue::Kind::Object;
      return {};
    }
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
