// A Project turned into the file's records, refusing any value that is not finite.

#include <bit>
#include <cmath>

#include "corvalith/core/member_load_components.hpp"
#include "corvalith/core/model_edit.hpp"
#include "schema_v1/presentation.hpp"
#include "schema_v1/project_conversion.hpp"
#include "schema_v1/tagged_kinds.hpp"

namespace corvalith::io::schema_v1 {
namespace {

using Error = ProjectFileError;

template <class T>
using Converted = core::Expected<T, Error>;

// Refuses a value JSON cannot hold, naming the entity being saved and the field.
class FiniteCheck {
 public:
  explicit FiniteCheck(core::EntityRef entity) : entity_(entity) {}
  // Infinities and NaN are refused. The field name is copied into a string only on failure, so the
  // many passing checks cost little.
  Converted<void> operator()(std::string_view field, double value) const {
    if (std::isfinite(value)) return {};
    return core::unexpected(Error{Error::NonFiniteValue{value, std::string(field), entity_}});
  }

 private:
  core::EntityRef entity_;
};

// Stricter than ==, under which 0.0 and -0.0 are equal. Here they differ, so a value is left out
// of the file only if the default put back on reading has the very same bits.
bool bits_equal(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The checks run in the order of the fields, so with several bad numbers the first one is named.
// The other conversions below stop at the first bad value too.
Converted<MaterialV1> material_to_v1(const core::Material& m) {
  const FiniteCheck check({core::EntityKind::Material, m.id});
  CORVALITH_TRY_VOID(check("young_modulus", m.young_modulus));
  CORVALITH_TRY_VOID(check("poisson_ratio", m.poisson_ratio));
  CORVALITH_TRY_VOID(check("density", m.density));
  CORVALITH_TRY_VOID(check("thermal_expansion", m.thermal_expansion));
  return MaterialV1{m.id, m.name, m.young_modulus, m.poisson_ratio, m.density, m.thermal_expansion, m.description};
}

// Declared ahead because shapes and parts call each other: a built-up shape converts its parts,
// and a part converts its own shape.
Converted<ShapeV1> shape_to_v1(const FiniteCheck& check, const core::SectionShape& shape);

// The check is handed down from the section, so a bad number inside a part is reported under the
// section's id and the field's name, without the number of the part.
Converted<SectionPartV1> section_part_to_v1(const FiniteCheck& check, const core::SectionPart& part) {
  CORVALITH_TRY(shape, shape_to_v1(check, part.shape));
  CORVALITH_TRY_VOID(check("offset_x", part.offset_x));
  CORVALITH_TRY_VOID(check("offset_y", part.offset_y));
  return SectionPartV1{part.label,      std::move(shape), part.offset_x,  part.offset_y,
                       part.rotated_90, part.flipped_y,   part.flipped_x, part.material_id};
}

// Visits the kind the model holds and builds the matching record, checking every number on the
// way. The shape is copied, since saving must leave the project as it is.
Converted<ShapeV1> shape_to_v1(const FiniteCheck& check, const core::SectionShape& shape) {
  return std::visit(
      [&](const auto& kind) -> Converted<ShapeV1> {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, core::BuiltUpShape>) {
          BuiltUpV1 built_up;
          for (const auto& part : kind.parts) {
            CORVALITH_TRY(converted, section_part_to_v1(check, part));
            built_up.parts.push_back(std::move(converted));
          }
          return ShapeV1{std::move(built_up)};
        } else {
          // FlatKind lists the file key and the member pointer of each number of a flat kind, so
          // one loop serves them all and errors use the names of the file. A number missing from
          // that list would go out unchecked.
          for (const auto& [key, field] : FlatKind<T>::fields) CORVALITH_TRY_VOID(check(key, kind.*field));
          return ShapeV1{kind};
        }
      },
      shape);
}

Converted<SectionV1> section_to_v1(const Project& project, const core::Section& s) {
  CORVALITH_TRY(shape, shape_to_v1(FiniteCheck({core::EntityKind::Section, s.id}), s.shape));
  SectionV1 out{s.id, s.name, std::move(shape), s.rotated_90, std::nullopt};
  // Colours are kept beside the model, keyed by section id. A section without an entry is written
  // without the key.
  if (const auto color = project.section_colors.find(s.id); color != project.section_colors.end()) {
    out.display_color = display_color_text(color->second);
  }
  return out;
}

Converted<NodeV1> node_to_v1(const Project& project, const core::Node& n) {
  const FiniteCheck check({core::EntityKind::Node, n.id});
  CORVALITH_TRY_VOID(check("x", n.x));
  CORVALITH_TRY_VOID(check("y", n.y));
  NodeV1 out{n.id, n.x, n.y, n.label, n.metadata, std::nullopt};
  if (const auto joint = project.joint_through.find(n.id); joint != project.joint_through.end()) {
    // The entry may name a member that is not in the model. It is then left out of the file
    // without an error, since the reader would otherwise take in a reference to nothing.
    if (core::get_member(project.model, joint->second)) out.joint_through = joint->second;
  }
  return out;
}

// The order is fixed as axial, shear, moment, so the same flags always give the same list: shear
// and moment together give [Shear, Moment], whatever order a file once had.
std::vector<ReleaseKind> collect_release_kinds_v1(bool axial, bool shear, bool moment) {
  std::vector<ReleaseKind> kinds;
  if (axial) kinds.push_back(ReleaseKind::Axial);
  if (shear) kinds.push_back(ReleaseKind::Shear);
  if (moment) kinds.push_back(ReleaseKind::Moment);
  return kinds;
}

// A member without releases gets no record at all. If only one end is released, the record is
// written with an empty list for the other end.
std::optional<EndReleasesV1> releases_to_v1(const core::EndReleases& r) {
  if (!core::releases_any(r)) return std::nullopt;
  return EndReleasesV1{collect_release_kinds_v1(r.start_axial, r.start_shear, r.start_moment),
                       collect_release_kinds_v1(r.end_axial, r.end_shear, r.end_moment)};
}

Converted<MemberV1> member_to_v1(const core::Member& m) {
  CORVALITH_TRY_VOID(FiniteCheck({core::EntityKind::Member, m.id})("bow_imperfection", m.bow_imperfection));
  MemberV1 out;
  out.id = m.id;
  out.type = m.member_type;
  out.start_node = m.start_node;
  out.end_node = m.end_node;
  out.material_id = m.material_id;
  out.section_id = m.section_id;
  // Euler-Bernoulli is left unset, and theory_from_v1 turns a missing theory back into it.
  if (m.theory == core::BeamTheory::Timoshenko) out.theory = core::BeamTheory::Timoshenko;
  out.releases = releases_to_v1(m.releases);
  out.bow_imperfection = m.bow_imperfection;
  out.profile_id = m.profile_id;
  out.label = m.label;
  return out;
}

// A profile holds ids, a name and a theory but no floating-point number, so nothing can be refused
// and the record is returned without an Expected around it.
MemberProfileV1 member_profile_to_v1(const core::MemberProfile& p) {
  MemberProfileV1 out{p.id, p.name, p.section_id, p.material_id, std::nullopt};
  if (p.default_theory == core::BeamTheory::Timoshenko) out.default_theory = core::BeamTheory::Timoshenko;
  return out;
}

Converted<SupportV1> support_to_v1(core::Id node, const core::Support& s) {
  const FiniteCheck check({core::EntityKind::Support, node});
  // The three stiffnesses share one key in the file, so a bad one is reported as "springs"
  // whichever it is.
  CORVALITH_TRY_VOID(check("springs", s.springs.kx));
  CORVALITH_TRY_VOID(check("springs", s.springs.ky));
  CORVALITH_TRY_VOID(check("springs", s.springs.krz));
  CORVALITH_TRY_VOID(check("angle", s.angle));
  SupportV1 out{node, s.ux, s.uy, s.rz, std::nullopt, s.angle};
  // One stiffness that differs from 0.0 brings out all three, as the file knows them only as a
  // triple: kx = 1000 with the others zero gives [1000, 0, 0]. If all are 0.0 the key is left out,
  // while a -0.0 counts as different and is written.
  if (!bits_equal(s.springs.kx, 0.0) || !bits_equal(s.springs.ky, 0.0) || !bits_equal(s.springs.krz, 0.0)) {
    out.springs = std::array<double, 3>{s.springs.kx, s.springs.ky, s.springs.krz};
  }
  return out;
}

Converted<LoadCaseV1> load_case_to_v1(const core::LoadCase& c) {
  const FiniteCheck check({core::EntityKind::LoadCase, c.id});
  CORVALITH_TRY_VOID(check("gravity", c.gravity[0]));
  CORVALITH_TRY_VOID(check("gravity", c.gravity[1]));
  LoadCaseV1 out;
  // The map is keyed by node, so the list comes out with each node once, which
  // support_displacements_from_v1 demands on reading.
  for (const auto& [node, d] : c.support_displacements) {
    CORVALITH_TRY_VOID(check("support_displacements", d.ux));
    CORVALITH_TRY_VOID(check("support_displacements", d.uy));
    CORVALITH_TRY_VOID(check("support_displacements", d.rz));
    out.support_displacements.push_back(SupportDisplacementV1{node, d.ux, d.uy, d.rz});
  }
  CORVALITH_TRY_VOID(check("sway_imperfection", c.sway_imperfection));
  out.id = c.id;
  out.name = c.name;
  out.description = c.description;
  out.category = c.category;
  out.active = c.active;
  out.include_self_weight = c.include_self_weight;
  // Written in full as soon as one component differs from the standard vector, since the reader
  // restores the vector only as a whole.
  if (!bits_equal(c.gravity[0], core::kStandardGravity[0]) || !bits_equal(c.gravity[1], core::kStandardGravity[1])) {
    out.gravity = c.gravity;
  }
  out.sway_imperfection = c.sway_imperfection;
  return out;
}

Converted<NodalLoadV1> nodal_load_to_v1(const core::NodalLoad& l) {
  const FiniteCheck check({core::EntityKind::NodalLoad, l.id});
  CORVALITH_TRY_VOID(check("fx", l.fx));
  CORVALITH_TRY_VOID(check("fy", l.fy));
  CORVALITH_TRY_VOID(check("mz", l.mz));
  return NodalLoadV1{l.id, l.load_case_id, l.node_id, l.fx, l.fy, l.mz};
}

Converted<MemberLoadV1> member_load_to_v1(const core::MemberLoad& l) {
  const FiniteCheck check({core::EntityKind::MemberLoad, l.id});
  // The components give the numbers of whichever load kind is held, together with their names, so
  // the check needs no case for each kind.
  for (const auto& component : core::member_load_components(l.load)) {
    CORVALITH_TRY_VOID(check(component.name, component.value));
  }
  // The reverse of load_from_v1: the held kind is copied into the file's variant, and a kind that
  // variant does not accept fails to compile.
  auto kind = std::visit([](const auto& k) { return MemberLoadKindV1{k}; }, l.load);
  return MemberLoadV1{l.id, l.load_case_id, l.member_id, l.coordinate_system, kind};
}

Converted<LoadCombinationV1> load_combination_to_v1(const core::LoadCombination& c) {
  const FiniteCheck check({core::EntityKind::LoadCombination, c.id});
  LoadCombinationV1 out{c.id, c.name, c.description, {}, c.sway_imperfection};
  // A bad factor is reported under the combination's id with the field "factor"; the load case it
  // belongs to is not named.
  for (const auto& f : c.factors) {
    CORVALITH_TRY_VOID(check("factor", f.factor));
    out.factors.push_back(CombinationFactorV1{f.load_case_id, f.factor});
  }
  CORVALITH_TRY_VOID(check("sway_imperfection", c.sway_imperfection));
  return out;
}

// Three outcomes: an error for a tolerance that is not finite, an empty optional for default
// settings, and otherwise the record.
Converted<std::optional<AnalysisV1>> check_analysis_settings_finite(const core::AnalysisSettings& s) {
  // An empty optional inside a successful result, so the caller writes no "analysis" key. On
  // reading, its absence gives the defaults again.
  if (core::analysis_settings_are_default(s)) return std::optional<AnalysisV1>{};
  // Analysis settings belong to no entity, so FiniteCheck does not fit; the error carries the
  // dotted path of the setting instead.
  auto refuse = [](const char* field, double value) {
    return core::unexpected(Error{Error::NonFiniteAnalysisSetting{value, field}});
  };
  if (!std::isfinite(s.second_order.displacement_tolerance)) {
    return refuse("analysis.second_order.displacement_tolerance", s.second_order.displacement_tolerance);
  }
  if (!std::isfinite(s.second_order.residual_tolerance)) {
    return refuse("analysis.second_order.residual_tolerance", s.second_order.residual_tolerance);
  }
  return std::optional<AnalysisV1>{
      AnalysisV1{s.order, SecondOrderV1{s.second_order.max_iterations, s.second_order.displacement_tolerance,
                                        s.second_order.residual_tolerance, s.second_order.member_subdivisions}}};
}

// Compares labels as text and gives nothing for the omitted one. With cm² as the omitted area
// unit, an area shown in cm² leaves the key out and another unit is written by its label.
std::optional<std::string> unit_text_unless(std::string_view label, std::string_view omitted) {
  if (label == omitted) return std::nullopt;
  return std::string(label);
}

// Passes the key along with the entity because a support does not carry its node id itself; the
// other converters ignore it. Stops at the first refusal, and what `out` holds by then is thrown
// away with the file.
template <class Map, class Convert, class Out>
Converted<void> convert_all(const Map& entities, Convert convert, std::vector<Out>& out) {
  for (const auto& [id, entity] : entities) {
    CORVALITH_TRY(record, convert(id, entity));
    out.push_back(std::move(record));
  }
  return {};
}

}  // namespace

// Reads the project without changing it and collects the records, in the order of the model's
// containers. The first refused value ends the conversion, so a caller gets either a complete set
// of records or an error, never a part.
core::Expected<ProjectFileV1, Error> project_file_to_v1(const Project& project) {
  const core::Model& model = project.model;
  const core::UnitSettings& u = project.units;
  ProjectFileV1 file;
  file.project = ProjectV1{project.project.name, project.project.description, project.project.author};
  // The initialisers follow the member order of UnitsV1, and most of them are plain strings, so
  // two swapped lines would still compile and save the wrong unit. The last two are left out when
  // they equal the defaults of units_from_v1.
  file.units =
      UnitsV1{std::string(core::unit_label(u.length)),
              std::string(core::unit_label(u.section_dimension)),
              std::string(core::unit_label(u.force)),
              std::string(core::unit_label(u.moment)),
              std::string(core::unit_label(u.distributed_load)),
              std::string(core::unit_label(u.stress)),
              std::string(core::unit_label(u.displacement)),
              std::string(core::unit_label(u.rotation)),
              unit_text_unless(core::unit_label(u.area), core::unit_label(core::AreaUnit::SquareCentimeter)),
              unit_text_unless(core::unit_label(u.inertia), core::unit_label(core::InertiaUnit::CentimeterToFourth))};
  CORVALITH_TRY_VOID(convert_all(
      model.materials, [](core::Id, const auto& m) { return material_to_v1(m); }, file.materials));
  CORVALITH_TRY_VOID(convert_all(
      model.sections, [&](core::Id, const auto& s) { return section_to_v1(project, s); }, file.sections));
  // A plain loop is enough because member_profile_to_v1 cannot fail.
  for (const auto& [id, profile] : model.member_profiles) file.member_profiles.push_back(member_profile_to_v1(profile));
  CORVALITH_TRY_VOID(convert_all(
      model.nodes, [&](core::Id, const auto& n) { return node_to_v1(project, n); }, file.nodes));
  CORVALITH_TRY_VOID(convert_all(
      model.members, [](core::Id, const auto& m) { return member_to_v1(m); }, file.members));
  // The key is the node id, and support_to_v1 needs it for both the record and its error messages.
  CORVALITH_TRY_VOID(convert_all(
      model.supports, [](core::Id node, const auto& s) { return support_to_v1(node, s); }, file.supports));
  CORVALITH_TRY_VOID(convert_all(
      model.load_cases, [](core::Id, const auto& c) { return load_case_to_v1(c); }, file.load_cases));
  CORVALITH_TRY_VOID(convert_all(
      model.nodal_loads, [](core::Id, const auto& l) { return nodal_load_to_v1(l); }, file.nodal_loads));
  CORVALITH_TRY_VOID(convert_all(
      model.member_loads, [](core::Id, const auto& l) { return member_load_to_v1(l); }, file.member_loads));
  CORVALITH_TRY_VOID(convert_all(
      model.load_combinations, [](core::Id, const auto& c) { return load_combination_to_v1(c); },
      file.load_combinations));
  CORVALITH_TRY(analysis, check_analysis_settings_finite(model.analysis));
  file.analysis = std::move(analysis);
  file.pinned_results = project.pinned_results;
  // The records built here are those of version 1, so the number is fixed and does not come from
  // the project, which keeps none from the file it was read from.
  file.format_version = 1;
  return file;
}

}  // namespace corvalith::io::schema_v1
