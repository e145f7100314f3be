#include "schema_v1/load_records.hpp"

#include "schema_v1/record_rules.hpp"
#include "schema_v1/structure_records.hpp"
#include "schema_v1/tagged_kinds.hpp"

namespace corvalith::io::schema_v1 {
namespace {

const std::vector<std::string_view> kLoadCategories{"dead", "live", "snow", "wind", "custom"};
const std::vector<std::string_view> kCoordinateSystems{"local", "global", "global_projected"};
// In the order of MemberLoadKindV1's alternatives.
const std::vector<std::string_view> kLoadKindTags{
    "uniform", "partial_uniform", "linearly_varying", "concentrated_force", "concentrated_moment", "thermal"};

const RecordShape& load_case_shape() {
  static const RecordShape shape =
      record_shape("struct LoadCaseV1",
                   {"id", "name", "description", "category", "active", "include_self_weight", "gravity",
                    "support_displacements", "sway_imperfection"},
                   {true, true, false, false, true, false, false, false, false});
  return shape;
}

const RecordShape& support_displacement_shape() {
  static const RecordShape shape =
      record_shape("struct SupportDisplacementV1", {"node_id", "ux", "uy", "rz"}, {true, true, true, true});
  return shape;
}

const RecordShape& nodal_load_shape() {
  static const RecordShape shape = record_shape(
      "struct NodalLoadV1", {"id", "load_case_id", "node_id", "fx", "fy", "mz"}, {true, true, true, true, true, true});
  return shape;
}

const RecordShape& member_load_shape() {
  static const RecordShape shape =
      record_shape("struct MemberLoadV1", {"id", "load_case_id", "member_id", "coordinate_system", "load"},
                   {true, true, true, true, true});
  return shape;
}

const RecordShape& load_combination_shape() {
  static const RecordShape shape =
      record_shape("struct LoadCombinationV1", {"id", "name", "description", "factors", "sway_imperfection"},
                   {true, true, false, true, false});
  return shape;
}

const RecordShape& combination_factor_shape() {
  static const RecordShape shape = record_shape("struct CombinationFactorV1", {"load_case_id", "factor"}, {true, true});
  return shape;
}

template <std::size_t I>
Read<MemberLoadKindV1> read_kind(const BufferedValue& content) {
  using T = std::variant_alternative_t<I, MemberLoadKindV1>;
  auto value = read_flat_kind<T>(content);
  if (!value) return core::unexpected(std::move(value).error());
  return MemberLoadKindV1{std::in_place_index<I>, *value};
}

}  // namespace

Read<core::LoadCategory> read_load_category_v1(JsonReader& reader) {
  auto index = read_enumeration(reader, kLoadCategories);
  if (!index) return core::unexpected(std::move(index).error());
  return static_cast<core::LoadCategory>(*index);
}

void write_load_category_v1(PrettyWriter& writer, core::LoadCategory category) {
  writer.string(kLoadCategories[static_cast<std::size_t>(category)]);
}

Read<core::CoordinateSystem> read_coordinate_system_v1(JsonReader& reader) {
  auto index = read_enumeration(reader, kCoordinateSystems);
  if (!index) return core::unexpected(std::move(index).error());
  return static_cast<core::CoordinateSystem>(*index);
}

void write_coordinate_system_v1(PrettyWriter& writer, core::CoordinateSystem system) {
  writer.string(kCoordinateSystems[static_cast<std::size_t>(system)]);
}

Read<SupportDisplacementV1> read_support_displacement_v1(JsonReader& reader) {
  SupportDisplacementV1 d;
  auto ok = read_record(reader, support_displacement_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u64(r), d.node_id);
      case 1:
        return assign(read_f64(r), d.ux);
      case 2:
        return assign(read_f64(r), d.uy);
      default:
        return assign(read_f64(r), d.rz);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return d;
}

void write_support_displacement_v1(PrettyWriter& w, const SupportDisplacementV1& d) {
  w.begin_object();
  w.key("node_id");
  w.integer(d.node_id);
  w.key("ux");
  w.number(d.ux);
  w.key("uy");
  w.number(d.uy);
  w.key("rz");
  w.number(d.rz);
  w.end_object();
}

Read<LoadCaseV1> read_load_case_v1(JsonReader& reader) {
  LoadCaseV1 c;
  auto ok = read_record(reader, load_case_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u64(r), c.id);
      case 1:
        return assign(read_string(r), c.name);
      case 2:
        return assign(read_string(r), c.description);
      case 3:
        return assign(read_optional<core::LoadCategory>(r, read_load_category_v1), c.category);
      case 4:
        return assign(read_bool(r), c.active);
      case 5:
        return assign(read_bool(r), c.include_self_weight);
      case 6: {
        auto gravity = read_optional<std::vector<double>>(r, [](JsonReader& rr) { return read_number_array(rr, 2); });
        if (!gravity) return core::unexpected(std::move(gravity).error());
        if (*gravity) c.gravity = std::array<double, 2>{(**gravity)[0], (**gravity)[1]};
        return {};
      }
      case 7:
        return assign(read_vector<SupportDisplacementV1>(r, read_support_displacement_v1), c.support_displacements);
      default:
        return assign(read_f64(r), c.sway_imperfection);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return c;
}

Read<std::vector<LoadCaseV1>> read_load_case_v1_list(JsonReader& reader) {
  return read_vector<LoadCaseV1>(reader, read_load_case_v1);
}

void write_load_case_v1(PrettyWriter& w, const LoadCaseV1& c) {
  w.begin_object();
  w.key("id");
  w.integer(c.id);
  w.key("name");
  w.string(c.name);
  if (!c.description.empty()) {
    w.key("description");
    w.string(c.description);
  }
  if (c.category) {
    w.key("category");
    write_load_category_v1(w, *c.category);
  }
  w.key("active");
  w.boolean(c.active);
  if (c.include_self_weight) {
    w.key("include_self_weight");
    w.boolean(true);
  }
  if (c.gravity) {
    w.key("gravity");
    w.begin_array();
    w.number((*c.gravity)[0]);
    w.number((*c.gravity)[1]);
    w.end_array();
  }
  if (!c.support_displacements.empty()) {
    w.key("support_displacements");
    w.begin_array();
    for (const auto& d : c.support_displacements) write_support_displacement_v1(w, d);
    w.end_array();
  }
  if (!is_positive_zero(c.sway_imperfection)) {
    w.key("sway_imperfection");
    w.number(c.sway_imperfection);
  }
  w.end_object();
}

Read<NodalLoadV1> read_nodal_load_v1(JsonReader& reader) {
  NodalLoadV1 l;
  auto ok = read_record(reader, nodal_load_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u64(r), l.id);
      case 1:
        return assign(read_u64(r), l.load_case_id);
      case 2:
        return assign(read_u64(r), l.node_id);
      case 3:
        return assign(read_f64(r), l.fx);
      case 4:
        return assign(read_f64(r), l.fy);
      default:
        return assign(read_f64(r), l.mz);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return l;
}

Read<std::vector<NodalLoadV1>> read_nodal_load_v1_list(JsonReader& reader) {
  return read_vector<NodalLoadV1>(reader, read_nodal_load_v1);
}

void write_nodal_load_v1(PrettyWriter& w, const NodalLoadV1& l) {
  w.begin_object();
  w.key("id");
  w.integer(l.id);
  w.key("load_case_id");
  w.integer(l.load_case_id);
  w.key("node_id");
  w.integer(l.node_id);
  w.key("fx");
  w.number(l.fx);
  w.key("fy");
  w.number(l.fy);
  w.key("mz");
  w.number(l.mz);
  w.end_object();
}

Read<MemberLoadKindV1> read_member_load_kind_v1(JsonReader& reader) {
  auto tagged = read_tagged(reader, kLoadKindTags, "internally tagged enum MemberLoadKindV1");
  if (!tagged) return core::unexpected(std::move(tagged).error());
  using Reader = Read<MemberLoadKindV1> (*)(const BufferedValue&);
  static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Reader, sizeof...(I)>{&read_kind<I>...};
  }
  (std::make_index_sequence<std::variant_size_v<MemberLoadKindV1>>{});
  return readers[tagged->kind](tagged->content);
}

void write_member_load_kind_v1(PrettyWriter& writer, const MemberLoadKindV1& load) {
  std::visit([&](const auto& kind) { write_flat_kind(writer, kind); }, load);
}

Read<MemberLoadV1> read_member_load_v1(JsonReader& reader) {
  MemberLoadV1 l;
  auto ok = read_record(reader, member_load_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u64(r), l.id);
      case 1:
        return assign(read_u64(r), l.load_case_id);
      case 2:
        return assign(read_u64(r), l.member_id);
      case 3:
        return assign(read_coordinate_system_v1(r), l.coordinate_system);
      default:
        return assign(read_member_load_kind_v1(r), l.load);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return l;
}

Read<std::vector<MemberLoadV1>> read_member_load_v1_list(JsonReader& reader) {
  return read_vector<MemberLoadV1>(reader, read_member_load_v1);
}

void write_member_load_v1(PrettyWriter& w, const MemberLoadV1& l) {
  w.begin_object();
  w.key("id");
  w.integer(l.id);
  w.key("load_case_id");
  w.integer(l.load_case_id);
  w.key("member_id");
  w.integer(l.member_id);
  w.key("coordinate_system");
  write_coordinate_system_v1(w, l.coordinate_system);
  w.key("load");
  write_member_load_kind_v1(w, l.load);
  w.end_object();
}

Read<CombinationFactorV1> read_combination_factor_v1(JsonReader& reader) {
  CombinationFactorV1 f;
  auto ok = read_record(reader, combination_factor_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    if (i == 0) return assign(read_u64(r), f.load_case_id);
    return assign(read_f64(r), f.factor);
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return f;
}

void write_combination_factor_v1(PrettyWriter& w, const CombinationFactorV1& f) {
  w.begin_object();
  w.key("load_case_id");
  w.integer(f.load_case_id);
  w.key("factor");
  w.number(f.factor);
  w.end_object();
}

Read<LoadCombinationV1> read_load_combination_v1(JsonReader& reader) {
  LoadCombinationV1 c;
  auto ok = read_record(reader, load_combination_shape(), [&](JsonReader& r, std::size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return assign(read_u64(r), c.id);
      case 1:
        return assign(read_string(r), c.name);
      case 2:
        return assign(read_string(r), c.description);
      case 3:
        return assign(read_vector<CombinationFactorV1>(r, read_combination_factor_v1), c.factors);
      default:
        return assign(read_f64(r), c.sway_imperfection);
    }
  });
  if (!ok) return core::unexpected(std::move(ok).error());
  return c;
}

Read<std::vector<LoadCombinationV1>> read_load_combination_v1_list(JsonReader& reader) {
  return read_vector<LoadCombinationV1>(reader, read_load_combination_v1);
}

void write_load_combination_v1(PrettyWriter& w, const LoadCombinationV1& c) {
  w.begin_object();
  w.key("id");
  w.integer(c.id);
  w.key("name");
  w.string(c.name);
  if (!c.description.empty()) {
    w.key("description");
    w.string(c.description);
  }
  w.key("factors");
  w.begin_array();
  for (const auto& f : c.factors) write_combination_factor_v1(w, f);
  w.end_array();
  if (!is_positive_zero(c.sway_imperfection)) {
    w.key("sway_imperfection");
    w.number(c.sway_imperfection);
  }
  w.end_object();
}

}  // namespace corvalith::io::schema_v1
