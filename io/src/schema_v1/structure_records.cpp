#include "schema_v1/structure_records.hpp"

#include <bit>

#include "schema_v1/record_rules.hpp"

namespace corvalith::io::schema_v1 {
namespace {

const std::vector<std::string_view> kMemberKinds{"frame2d", "truss2d"};
const std::vector<std::string_view> kBeamTheories{"euler_bernoulli", "timoshenko"};
const std::vector<std::string_view> kReleaseKinds{"axial", "shear", "moment"};

const RecordShape& node_shape() {
  static const RecordShape shape = record_shape(
      "struct NodeV1", {"id", "x", "y", "label", "metadata", "joint_through"},
      {true, true, true, false, false, false});
  return shape;
}

const RecordShape& member_shape() {
  static const RecordShape shape = record_shape(
      "struct MemberV1",
      {"id", "type", "start_node", "end_node", "material_id", "section_id", "theory", "releases",
       "bow_imperfection", "profile_id", "label"},
      {true, true, true, true, true, true, false, false, false, false, false});
  return shape;
}

const RecordShape& end_releases_shape() {
  static const RecordShape shape = record_shape("struct EndReleasesV1", {"start", "end"}, {false, false});
  return shape;
}

const RecordShape& support_shape() {
  static const RecordShape shape = record_shape(
      "struct SupportV1", {"node_id", "ux", "uy", "rz", "springs", "angle"},
      {true, true, true, true, false, false});
  return shape;
}

const RecordShape& material_shape() {
  static const RecordShape shape = record_shape(
      "struct MaterialV1",
      {"id", "name", "young_modulus", "poisson_ratio", "density", "thermal_expansion", "description"},
      {true, true, true, true, true, false, false});
  return shape;
}

const RecordShape& member_profile_shape() {
  static const RecordShape shape = record_shape(
      "struct MemberProfileV1", {"id", "name", "section_id", "material_id", "default_theory"},
      {true, true, true, true, false});
  return shape;
}

Read<std::optional<std::string>> read_optional_string(JsonReader& r) {
  return read_optional<std::string>(r, read_string);
}

Read<std::optional<Id>> read_optional_id(JsonReader& r) { return read_optional<Id>(r, read_u64); }

template <class T, class F>
Read<T> read_with(JsonReader& reader, const RecordShape& shape, F field) {
  T record;
  auto ok = read_record(reader, shape, [&](JsonReader& r, std::size_t i) { return field(r, i, record); });
  if (!ok) return core::unexpected(std::move(ok).error());
  return record;
}

}  // namespace

bool is_positive_zero(double value) { return std::bit_cast<std::uint64_t>(value) == 0; }

Read<core::MemberKind> read_member_kind_v1(JsonReader& reader) {
  auto index = read_enumeration(reader, kMemberKinds);
  if (!index) return core::unexpected(std::move(index).error());
  return static_cast<core::MemberKind>(*index);
}

void write_member_kind_v1(PrettyWriter& writer, core::MemberKind kind) {
  writer.string(kMemberKinds[static_cast<std::size_t>(kind)]);
}

Read<core::BeamTheory> read_beam_theory_v1(JsonReader& reader) {
  auto index = read_enumeration(reader, kBeamTheories);
  if (!index) return core::unexpected(std::move(index).error());
  return static_cast<core::BeamTheory>(*index);
}

void write_beam_theory_v1(PrettyWriter& writer, core::BeamTheory theory) {
  writer.string(kBeamTheories[static_cast<std::size_t>(theory)]);
}

Read<std::vector<ReleaseKind>> read_release_kind_v1_list(JsonReader& reader) {
  return read_vector<ReleaseKind>(reader, [](JsonReader& r) -> Read<ReleaseKind> {
    auto index = read_enumeration(r, kReleaseKinds);
    if (!index) return core::unexpected(std::move(index).error());
    return static_cast<ReleaseKind>(*index);
  });
}

void write_release_kinds_v1(PrettyWriter& writer, const std::vector<ReleaseKind>& kinds) {
  writer.begin_array();
  for (const ReleaseKind kind : kinds) writer.string(kReleaseKinds[static_cast<std::size_t>(kind)]);
  writer.end_array();
}

Read<NodeV1> read_node_v1(JsonReader& reader) {
  return read_with<NodeV1>(reader, node_shape(), [](JsonReader& r, std::size_t i, NodeV1& n) -> ReadStatus {
    switch (i) {
      case 0: return assign(read_u64(r), n.id);
      case 1: return assign(read_f64(r), n.x);
      case 2: return assign(read_f64(r), n.y);
      case 3: return assign(read_optional_string(r), n.label);
      case 4: return assign(read_text_map(r), n.metadata);
      default: return assign(read_optional_id(r), n.joint_through);
    }
  });
}

Read<std::vector<NodeV1>> read_node_v1_list(JsonReader& reader) {
  return read_vector<NodeV1>(reader, read_node_v1);
}

void write_node_v1(PrettyWriter& w, const NodeV1& node) {
  w.begin_object();
  w.key("id");
  w.integer(node.id);
  w.key("x");
  w.number(node.x);
  w.key("y");
  w.number(node.y);
  if (node.label) {
    w.key("label");
    w.string(*node.label);
  }
  if (!node.metadata.empty()) {
    w.key("metadata");
    w.begin_object();
    for (const auto& [key, value] : node.metadata) {
      w.key(key);
      w.string(value);
    }
    w.end_object();
  }
  if (node.joint_through) {
    w.key("joint_through");
    w.integer(*node.joint_through);
  }
  w.end_object();
}

Read<EndReleasesV1> read_end_releases_v1(JsonReader& reader) {
  return read_with<EndReleasesV1>(reader, end_releases_shape(),
                                  [](JsonReader& r, std::size_t i, EndReleasesV1& e) -> ReadStatus {
                                    return assign(read_release_kind_v1_list(r), i == 0 ? e.start : e.end);
                                  });
}

void write_end_releases_v1(PrettyWriter& w, const EndReleasesV1& releases) {
  w.begin_object();
  if (!releases.start.empty()) {
    w.key("start");
    write_release_kinds_v1(w, releases.start);
  }
  if (!releases.end.empty()) {
    w.key("end");
    write_release_kinds_v1(w, releases.end);
  }
  w.end_object();
}

Read<MemberV1> read_member_v1(JsonReader& reader) {
  return read_with<MemberV1>(reader, member_shape(), [](JsonReader& r, std::size_t i, MemberV1& m) -> ReadStatus {
    switch (i) {
      case 0: return assign(read_u64(r), m.id);
      case 1: return assign(read_member_kind_v1(r), m.type);
      case 2: return assign(read_u64(r), m.start_node);
      case 3: return assign(read_u64(r), m.end_node);
      case 4: return assign(read_u64(r), m.material_id);
      case 5: return assign(read_u64(r), m.section_id);
      case 6: return assign(read_optional<core::BeamTheory>(r, read_beam_theory_v1), m.theory);
      case 7: return assign(read_optional<EndReleasesV1>(r, read_end_releases_v1), m.releases);
      case 8: return assign(read_f64(r), m.bow_imperfection);
      case 9: return assign(read_optional_id(r), m.profile_id);
      default: return assign(read_optional_string(r), m.label);
    }
  });
}

Read<std::vector<MemberV1>> read_member_v1_list(JsonReader& reader) {
  return read_vector<MemberV1>(reader, read_member_v1);
}

void write_member_v1(PrettyWriter& w, const MemberV1& m) {
  w.begin_object();
  w.key("id");
  w.integer(m.id);
  w.key("type");
  write_member_kind_v1(w, m.type);
  w.key("start_node");
  w.integer(m.start_node);
  w.key("end_node");
  w.integer(m.end_node);
  w.key("material_id");
  w.integer(m.material_id);
  w.key("section_id");
  w.integer(m.section_id);
  if (m.theory) {
    w.key("theory");
    write_beam_theory_v1(w, *m.theory);
  }
  if (m.releases) {
    w.key("releases");
    write_end_releases_v1(w, *m.releases);
  }
  if (!is_positive_zero(m.bow_imperfection)) {
    w.key("bow_imperfection");
    w.number(m.bow_imperfection);
  }
  if (m.profile_id) {
    w.key("profile_id");
    w.integer(*m.profile_id);
  }
  if (m.label) {
    w.key("label");
    w.string(*m.label);
  }
  w.end_object();
}

Read<SupportV1> read_support_v1(JsonReader& reader) {
  return read_with<SupportV1>(reader, support_shape(), [](JsonReader& r, std::size_t i, SupportV1& s) -> ReadStatus {
    switch (i) {
      case 0: return assign(read_u64(r), s.node_id);
      case 1: return assign(read_bool(r), s.ux);
      case 2: return assign(read_bool(r), s.uy);
      case 3: return assign(read_bool(r), s.rz);
      case 4: {
        auto springs = read_optional<std::vector<double>>(r, [](JsonReader& rr) { return read_number_array(rr, 3); });
        if (!springs) return core::unexpected(std::move(springs).error());
        if (*springs) s.springs = std::array<double, 3>{(**springs)[0], (**springs)[1], (**springs)[2]};
        return {};
      }
      default: return assign(read_f64(r), s.angle);
    }
  });
}

Read<std::vector<SupportV1>> read_support_v1_list(JsonReader& reader) {
  return read_vector<SupportV1>(reader, read_support_v1);
}

void write_support_v1(PrettyWriter& w, const SupportV1& s) {
  w.begin_object();
  w.key("node_id");
  w.integer(s.node_id);
  w.key("ux");
  w.boolean(s.ux);
  w.key("uy");
  w.boolean(s.uy);
  w.key("rz");
  w.boolean(s.rz);
  if (s.springs) {
    w.key("springs");
    w.begin_array();
    for (const double k : *s.springs) w.number(k);
    w.end_array();
  }
  if (!is_positive_zero(s.angle)) {
    w.key("angle");
    w.number(s.angle);
  }
  w.end_object();
}

Read<MaterialV1> read_material_v1(JsonReader& reader) {
  return read_with<MaterialV1>(reader, material_shape(), [](JsonReader& r, std::size_t i, MaterialV1& m) -> ReadStatus {
    switch (i) {
      case 0: return assign(read_u64(r), m.id);
      case 1: return assign(read_string(r), m.name);
      case 2: return assign(read_f64(r), m.young_modulus);
      case 3: return assign(read_f64(r), m.poisson_ratio);
      case 4: return assign(read_f64(r), m.density);
      case 5: return assign(read_f64(r), m.thermal_expansion);
      default: return assign(read_optional_string(r), m.description);
    }
  });
}

Read<std::vector<MaterialV1>> read_material_v1_list(JsonReader& reader) {
  return read_vector<MaterialV1>(reader, read_material_v1);
}

void write_material_v1(PrettyWriter& w, const MaterialV1& m) {
  w.begin_object();
  w.key("id");
  w.integer(m.id);
  w.key("name");
  w.string(m.name);
  w.key("young_modulus");
  w.number(m.young_modulus);
  w.key("poisson_ratio");
  w.number(m.poisson_ratio);
  w.key("density");
  w.number(m.density);
  if (!is_positive_zero(m.thermal_expansion)) {
    w.key("thermal_expansion");
    w.number(m.thermal_expansion);
  }
  if (m.description) {
    w.key("description");
    w.string(*m.description);
  }
  w.end_object();
}

Read<MemberProfileV1> read_member_profile_v1(JsonReader& reader) {
  return read_with<MemberProfileV1>(
      reader, member_profile_shape(), [](JsonReader& r, std::size_t i, MemberProfileV1& p) -> ReadStatus {
        switch (i) {
          case 0: return assign(read_u64(r), p.id);
          case 1: return assign(read_string(r), p.name);
          case 2: return assign(read_u64(r), p.section_id);
          case 3: return assign(read_u64(r), p.material_id);
          default: return assign(read_optional<core::BeamTheory>(r, read_beam_theory_v1), p.default_theory);
        }
      });
}

Read<std::vector<MemberProfileV1>> read_member_profile_v1_list(JsonReader& reader) {
  return read_vector<MemberProfileV1>(reader, read_member_profile_v1);
}

void write_member_profile_v1(PrettyWriter& w, const MemberProfileV1& p) {
  w.begin_object();
  w.key("id");
  w.integer(p.id);
  w.key("name");
  w.string(p.name);
  w.key("section_id");
  w.integer(p.section_id);
  w.key("material_id");
  w.integer(p.material_id);
  if (p.default_theory) {
    w.key("default_theory");
    write_beam_theory_v1(w, *p.default_theory);
  }
  w.end_object();
}

}  // namespace corvalith::io::schema_v1
