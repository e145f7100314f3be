// The file's records turned into a Project: units, sections, structure and loads, through model edits.

#include <utility>

#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/section_properties.hpp"
#include "schema_v1/presentation.hpp"
#include "schema_v1/project_conversion.hpp"

namespace corvalith::io::schema_v1 {
namespace {

using Error = ProjectFileError;

template <class T>
using Converted = core::Expected<T, Error>;

// Puts an error of the model inside a ProjectFileError, so that a refused edit travels the same
// way as a fault found by the conversion itself. Every insert below goes through it.
Converted<void> model_status(core::Expected<void, core::ModelError> status) {
  if (!status) return core::unexpected(Error{Error::Model{status.error()}});
  return {};
}

// Writes `out` only when the label is known. T is deduced from both the parser and `out`, so
// pairing a parser with a field of another unit type does not compile.
template <class T>
bool has_label(std::optional<T> (*parse)(std::string_view), std::string_view text, T& out) {
  const auto unit = parse(text);
  if (unit) out = *unit;
  return unit.has_value();
}

// Checks the labels one after the other and reports the first unknown one with its key and text.
// "section_dimension" and "displacement" are lengths and share the parser of "length".
Converted<core::UnitSettings> units_from_v1(const UnitsV1& units) {
  core::UnitSettings out;
  auto unknown = [](std::string_view field, const std::string& value) {
    return core::unexpected(Error{Error::UnknownUnit{std::string(field), value}});
  };
  if (!has_label(core::length_unit_from_label, units.length, out.length)) return unknown("length", units.length);
  if (!has_label(core::length_unit_from_label, units.section_dimension, out.section_dimension)) {
    return unknown("section_dimension", units.section_dimension);
  }
  if (!has_label(core::force_unit_from_label, units.force, out.force)) return unknown("force", units.force);
  if (!has_label(core::moment_unit_from_label, units.moment, out.moment)) return unknown("moment", units.moment);
  if (!has_label(core::distributed_load_unit_from_label, units.distributed_load, out.distributed_load)) {
    return unknown("distributed_load", units.distributed_load);
  }
  if (!has_label(core::stress_unit_from_label, units.stress, out.stress)) return unknown("stress", units.stress);
  if (!has_label(core::length_unit_from_label, units.displacement, out.displacement)) {
    return unknown("displacement", units.displacement);
  }
  if (!has_label(core::rotation_unit_from_label, units.rotation, out.rotation)) {
    return unknown("rotation", units.rotation);
  }
  // Set before the check, so a missing key keeps this unit while a label that is present but
  // unknown is still refused. project_file_to_v1 leaves out exactly this unit and the inertia unit
  // below; a default changed on one side alone would alter the units of saved files when they are
  // read.
  out.area = core::AreaUnit::SquareCentimeter;
  if (units.area && !has_label(core::area_unit_from_label, *units.area, out.area)) return unknown("area", *units.area);
  out.inertia = core::InertiaUnit::CentimeterToFourth;
  if (units.inertia && !has_label(core::inertia_unit_from_label, *units.inertia, out.inertia)) {
    return unknown("inertia", *units.inertia);
  }
  return out;
}

// An empty optional compares unequal to Timoshenko, so a missing theory becomes Euler-Bernoulli.
// The writer relies on this and names only Timoshenko.
core::BeamTheory theory_from_v1(const std::optional<core::BeamTheory>& theory) {
  return theory == core::BeamTheory::Timoshenko ? core::BeamTheory::Timoshenko : core::BeamTheory::EulerBernoulli;
}

// Rebuilds whichever kind the file's variant holds as the model's variant. A kind added to the
// file that the model's variant does not accept fails to compile here.
core::MemberLoadKind load_from_v1(const MemberLoadKindV1& load) {
  return std::visit([](const auto& kind) { return core::MemberLoadKind{kind}; }, load);
}

// Takes the list by reference and moves names and shapes out of it, so the records are used up
// afterwards. Built-up parts may name a material, which is why the materials go into the model
// first.
Converted<void> insert_sections(Project& project, std::vector<SectionV1>& sections) {
  for (auto& s : sections) {
    // The colour belongs to the Project and not to the model's section. It is parsed before the
    // shape, so a section with a bad colour and a bad shape is reported for the colour.
    if (s.display_color) {
      CORVALITH_TRY(color, parse_display_color(s.id, *s.display_color));
      project.section_colors[s.id] = color;
    }
    CORVALITH_TRY(shape, shape_from_v1(s.id, std::move(s.shape)));
    core::Section section{s.id, std::move(s.name), std::move(shape), s.rotated_90};
    if (auto ok = model_status(core::insert_section(project.model, std::move(section))); !ok) return ok;
  }
  return {};
}

// The order follows the references: profiles name the sections and materials already inserted, and
// members name nodes, profiles, sections and materials. Moving a loop up would offer the model an
// id it does not hold yet.
Converted<void> insert_structure(Project& project, ProjectFileV1& file) {
  core::Model& model = project.model;
  for (auto& m : file.member_profiles) {
    core::MemberProfile profile{m.id, std::move(m.name), m.section_id, m.material_id, theory_from_v1(m.default_theory)};
    if (auto ok = model_status(core::insert_member_profile(model, std::move(profile))); !ok) return ok;
  }
  for (auto& n : file.nodes) {
    core::Node node{n.id, n.x, n.y, std::move(n.label), std::move(n.metadata)};
    if (auto ok = model_status(core::insert_node(model, std::move(node))); !ok) return ok;
    // This id names a member, and members are inserted only in the next loop, so it is stored
    // without a lookup. project_file_to_v1 makes that check when saving.
    if (n.joint_through) project.joint_through[n.id] = *n.joint_through;
  }
  for (auto& m : file.members) {
    core::Member member;
    member.id = m.id;
    member.member_type = m.type;
    member.start_node = m.start_node;
    member.end_node = m.end_node;
    member.material_id = m.material_id;
    member.section_id = m.section_id;
    member.theory = theory_from_v1(m.theory);
    member.releases = release_flags_from_v1(m.releases);
    member.bow_imperfection = m.bow_imperfection;
    member.profile_id = m.profile_id;
    member.label = std::move(m.label);
    if (auto ok = model_status(core::insert_member(model, std::move(member))); !ok) return ok;
  }
  for (const auto& s : file.supports) {
    const core::EntityRef subject{core::EntityKind::Support, s.node_id};
    // Supports go in through put_support, which gives no status to test here, so the two refusals
    // are made by hand in the form of the model's own errors. Supports are keyed by node: with two
    // records for node 4, the second ends in AlreadyExists for support 4.
    if (s.node_id == 0) {
      return core::unexpected(Error{Error::Model{core::ModelError{core::ModelErrorKind::InvalidId, subject}}});
    }
    if (core::get_support(model, s.node_id) != nullptr) {
      return core::unexpected(Error{Error::Model{core::ModelError{core::ModelErrorKind::AlreadyExists, subject}}});
    }
    core::Support support{s.ux, s.uy, s.rz, {}, s.angle};
    // The array holds kx, ky and krz in that order, as support_to_v1 writes them. Without the key
    // the springs keep their default.
    if (s.springs) support.springs = core::SupportSprings{(*s.springs)[0], (*s.springs)[1], (*s.springs)[2]};
    core::put_support(model, s.node_id, support);
  }
  return {};
}

// Load cases come first because nodal loads, member loads and the factors of combinations refer to
// them by id.
Converted<void> insert_loads(core::Model& model, ProjectFileV1& file) {
  for (auto& c : file.load_cases) {
    // Converted before the load case is built, so a node listed twice is reported before the model
    // sees the case.
    CORVALITH_TRY(displacements, support_displacements_from_v1(c.id, c.support_displacements));
    core::LoadCase load_case;
    load_case.id = c.id;
    load_case.name = std::move(c.name);
    load_case.description = std::move(c.description);
    load_case.category = c.category;
    load_case.active = c.active;
    load_case.include_self_weight = c.include_self_weight;
    // A missing gravity means the standard vector, and load_case_to_v1 leaves the key out for
    // exactly that vector.
    load_case.gravity = c.gravity.value_or(core::kStandardGravity);
    load_case.support_displacements = std::move(displacements);
    load_case.sway_imperfection = c.sway_imperfection;
    if (auto ok = model_status(core::insert_load_case(model, std::move(load_case))); !ok) return ok;
  }
  for (const auto& l : file.nodal_loads) {
    core::NodalLoad load{l.id, l.load_case_id, l.node_id, l.fx, l.fy, l.mz};
    if (auto ok = model_status(core::insert_nodal_load(model, load)); !ok) return ok;
  }
  for (const auto& l : file.member_loads) {
    core::MemberLoad load{l.id, l.load_case_id, l.member_id, l.coordinate_system, load_from_v1(l.load)};
    if (auto ok = model_status(core::insert_member_load(model, std::move(load))); !ok) return ok;
  }
  for (auto& c : file.load_combinations) {
    core::LoadCombination combination;
    combination.id = c.id;
    combination.name = std::move(c.name);
    combination.description = std::move(c.description);
    // The factors keep their file order, and a load case named twice is passed on twice; nothing
    // is merged or added up here.
    for (const auto& f : c.factors) combination.factors.push_back(core::CombinationFactor{f.load_case_id, f.factor});
    combination.sway_imperfection = c.sway_imperfection;
    if (auto ok = model_status(core::insert_load_combination(model, std::move(combination))); !ok) return ok;
  }
  return {};
}

}  // namespace

// Works together with section_parts_from_v1: a built-up shape hands its parts over, and that
// function calls back here for the shape of each part. Because parts that are themselves built up
// are refused first, the recursion ends after one level.
core::Expected<core::SectionShape, Error> shape_from_v1(core::Id section, ShapeV1 shape) {
  return std::visit(
      [&](auto& kind) -> core::Expected<core::SectionShape, Error> {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, BuiltUpV1>) {
          CORVALITH_TRY(parts, section_parts_from_v1(section, std::move(kind.parts)));
          return core::SectionShape{core::BuiltUpShape{std::move(parts)}};
        } else {
          // The other kinds go into the model's variant as they are, with no mapping field by
          // field.
          return core::SectionShape{kind};
        }
      },
      shape);
}

core::Expected<std::vector<core::SectionPart>, Error> section_parts_from_v1(core::Id section,
                                                                            std::vector<SectionPartV1> parts) {
  std::vector<core::SectionPart> out;
  // Raised at the top of the loop, so parts count from 1 in messages: a fault in the first entry
  // of section 7 is reported as section 7, part 1.
  std::uint64_t number = 0;
  for (auto& p : parts) {
    ++number;
    auto refuse = [&](const char* message) {
      return core::unexpected(Error{Error::InvalidSectionPart{section, number, message}});
    };
    // Has to come before the conversion. Otherwise shape_from_v1 would descend into the inner list
    // and could report a part number that counts within that list.
    if (std::holds_alternative<BuiltUpV1>(p.shape)) return refuse("a built-up part cannot nest");
    CORVALITH_TRY(converted, shape_from_v1(section, std::move(p.shape)));
    // Narrows the section shape to the kinds a part may have. An empty result means the shape has
    // no geometry to place at an offset, which is the case for a generic one.
    auto part_shape = core::take_part_shape(std::move(converted));
    if (!part_shape) return refuse("a generic part has no geometry");
    core::SectionPart part;
    part.label = std::move(p.label);
    part.shape = std::move(*part_shape);
    part.offset_x = p.offset_x;
    part.offset_y = p.offset_y;
    part.rotated_90 = p.rotated_90;
    part.flipped_y = p.flipped_y;
    part.flipped_x = p.flipped_x;
    part.material_id = p.material_id;
    out.push_back(std::move(part));
  }
  return out;
}

// Turns two lists of kinds into six flags. A start list of axial and moment sets start_axial and
// start_moment and leaves the other flags as they were. A repeated kind sets the same flag again
// and does no harm, and a missing record gives the default flags.
core::EndReleases release_flags_from_v1(const std::optional<EndReleasesV1>& releases) {
  core::EndReleases flags;
  if (!releases) return flags;
  for (const ReleaseKind kind : releases->start) {
    if (kind == ReleaseKind::Axial) flags.start_axial = true;
    if (kind == ReleaseKind::Shear) flags.start_shear = true;
    if (kind == ReleaseKind::Moment) flags.start_moment = true;
  }
  for (const ReleaseKind kind : releases->end) {
    if (kind == ReleaseKind::Axial) flags.end_axial = true;
    if (kind == ReleaseKind::Shear) flags.end_shear = true;
    if (kind == ReleaseKind::Moment) flags.end_moment = true;
  }
  return flags;
}

core::Expected<std::map<core::Id, core::SupportDisplacement>, Error> support_displacements_from_v1(
    core::Id load_case, const std::vector<SupportDisplacementV1>& displacements) {
  std::map<core::Id, core::SupportDisplacement> out;
  for (const auto& d : displacements) {
    // emplace never overwrites, so a repeated node is noticed and not silently replaced. With
    // records for nodes 3, 5 and 3, the third fails and names node 3.
    if (!out.emplace(d.node_id, core::SupportDisplacement{d.ux, d.uy, d.rz}).second) {
      return core::unexpected(Error{Error::DuplicateSupportDisplacement{load_case, d.node_id}});
    }
  }
  return out;
}

// Takes the records by value so that texts and lists can be moved into the Project. The first
// failure returns the error alone and the half-built Project is dropped, so the steps need not
// undo anything.
core::Expected<Project, Error> project_file_from_v1(ProjectFileV1 file) {
  Project project;
  project.project =
      ProjectInfo{std::move(file.project.name), std::move(file.project.description), std::move(file.project.author)};
  core::Model& model = project.model;
  for (auto& m : file.materials) {
    core::Material material{m.id,      std::move(m.name),   m.young_modulus,         m.poisson_ratio,
                            m.density, m.thermal_expansion, std::move(m.description)};
    CORVALITH_TRY_VOID(model_status(core::insert_material(model, std::move(material))));
  }
  project.pinned_results = std::move(file.pinned_results);
  CORVALITH_TRY_VOID(insert_sections(project, file.sections));
  CORVALITH_TRY_VOID(insert_structure(project, file));
  CORVALITH_TRY_VOID(insert_loads(model, file));

  // Without an "analysis" record the settings stay at their defaults and the test below leaves the
  // model as it is.
  core::AnalysisSettings settings;
  if (file.analysis) {
    settings.order = file.analysis->order;
    settings.second_order = core::SecondOrderSettings{
        file.analysis->second_order.max_iterations, file.analysis->second_order.displacement_tolerance,
        file.analysis->second_order.residual_tolerance, file.analysis->second_order.member_subdivisions};
  }
  // Settings equal to the defaults change nothing, even when the file spells them out. Others are
  // assigned directly and not through an edit function, so the revision is raised by hand to mark
  // the change.
  if (!core::analysis_settings_are_default(settings)) {
    model.analysis = settings;
    ++model.revision;
  }

  // Units come last and do not affect the numbers above, which are copied without scaling. A file
  // with both a bad entity and an unknown unit therefore reports the entity.
  CORVALITH_TRY(units, units_from_v1(file.units));
  project.units = units;
  return project;
}

}  // namespace corvalith::io::schema_v1
