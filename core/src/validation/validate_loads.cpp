// Nodal loads, member loads and load cases, and the load combinations.

#include <algorithm>
#include <cmath>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "corvalith/core/ascending_lookup.hpp"
#include "corvalith/core/cross_section_stiffness.hpp"
#include "corvalith/core/member_load_components.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/section_properties.hpp"
#include "sections/section_properties_internal.hpp"
#include "validation/checks.hpp"
#include "validation/node_lookup.hpp"

namespace corvalith::core::validation {

namespace {

// Walks the loads, load cases and combinations of a model and appends a finding for each broken
// reference, non-finite number or load that cannot act where it is placed. Nodal loads come first,
// then member loads, then load cases, which need the case ids gathered from both kinds of load. A
// member load passes through reference, finiteness, fit and thermal tests in that order, since the
// later ones calculate with what the earlier ones have checked. The model is only read, and the
// messages print numbers through this shared shorthand.
std::string p(double x) {
  return plain_number(x);
}

// The member's length when both nodes exist and the distance is finite.
std::optional<double> known_length(const NodeLookup& nodes, const Member& member) {
  const Node* start = nodes.find(member.start_node);
  const Node* end = nodes.find(member.end_node);
  if (start == nullptr || end == nullptr) return std::nullopt;
  const double length = std::hypot(end->x - start->x, end->y - start->y);
  // Non-finite coordinates, or finite ones so far apart that the difference overflows, leave no
  // usable length. The caller then skips the fit test instead of reporting a misfit against a
  // meaningless length.
  if (!std::isfinite(length)) return std::nullopt;
  return length;
}

// Why a load that does not fit its member of length L lies outside it.
std::string misfit_text(const MemberLoad& load, double length) {
  const auto outside_point = [&](double position) {
    return fmt::format("Member load {} acts at {} m, outside member {} (length {} m).", load.id, p(position),
                       load.member_id, p(length));
  };
  const auto outside_span = [&](double a, double b) {
    // The tests run from the plainest reason to the subtlest, and the first that holds gives the
    // text. On a 5 m member, 2 m to 6 m is outside, whereas 3 m to 3 m falls through to the next
    // test.
    if (a < -kLengthTolerance || b > length + kLengthTolerance || b < -kLengthTolerance ||
        a > length + kLengthTolerance) {
      return fmt::format("Member load {} covers {} m to {} m, outside member {} (length {} m).", load.id, p(a), p(b),
                         load.member_id, p(length));
    }
    if (b <= a) {
      return fmt::format("Member load {} covers {} m to {} m: the end must lie beyond the start.", load.id, p(a), p(b));
    }
    // What remains is a span on the member with its end after its start, yet no longer than the
    // tolerance once clipped to the member, such as 1 m to 1.0000000005 m.
    return fmt::format(
        "Member load {} covers {} m to {} m: the loaded length on member {} is too short (must "
        "exceed {} m).",
        load.id, p(a), p(b), load.member_id, p(kLengthTolerance));
  };
  if (const auto* f = std::get_if<ConcentratedForceLoad>(&load.load)) return outside_point(f->position);
  if (const auto* m = std::get_if<ConcentratedMomentLoad>(&load.load)) return outside_point(m->position);
  if (const auto* u = std::get_if<PartialUniformLoad>(&load.load)) return outside_span(u->start, u->end);
  if (const auto* v = std::get_if<LinearlyVaryingLoad>(&load.load)) return outside_span(v->start, v->end);
  // Other kinds have no position, and member_load_fits accepts them, so check_member_loads never
  // asks for their text.
  return {};
}

// A missing material gives false, so a broken reference is not also reported as a lack of thermal
// expansion.
bool zero_expansion(const Model& model, Id material_id) {
  const auto it = model.materials.find(material_id);
  return it != model.materials.end() && it->second.thermal_expansion == 0.0;
}

// The first thermal finding of a load on an existing member, if any.
std::optional<std::string> thermal_problem(const Model& model, const MemberLoad& load, const ThermalLoad& thermal,
                                           const Member& member) {
  const Section* section = nullptr;
  // A missing section leaves the pointer null and is not reported here; the tests below that need
  // a section check for it.
  if (const auto it = model.sections.find(member.section_id); it != model.sections.end()) {
    section = &it->second;
  }
  const auto* built_up = section ? std::get_if<BuiltUpShape>(&section->shape) : nullptr;
  // A built-up section whose parts all name their materials never uses the member's.
  const bool parts_own_materials = built_up && !built_up->parts.empty() &&
                                   std::all_of(built_up->parts.begin(), built_up->parts.end(),
                                               [](const SectionPart& part) { return part.material_id.has_value(); });
  if (!parts_own_materials && zero_expansion(model, member.material_id)) {
    return fmt::format("Thermal load {}: material {} of member {} has no thermal expansion coefficient α.", load.id,
                       member.material_id, member.id);
  }
  // Parts that name a material are checked even when others fall back on the member's. The first
  // offending part ends the search, and parts are numbered from 1 in the message.
  if (built_up) {
    for (std::size_t i = 0; i < built_up->parts.size(); ++i) {
      const std::optional<Id>& part_material = built_up->parts[i].material_id;
      if (part_material && zero_expansion(model, *part_material)) {
        return fmt::format(
            "Thermal load {}: material {} of part {} of section {} (member {}) has no thermal "
            "expansion coefficient α.",
            load.id, *part_material, i + 1, member.section_id, member.id);
      }
    }
  }
  const double uniform = thermal.delta_t_uniform;
  const double gradient = thermal.delta_t_gradient;
  // Only a gradient needs bending stiffness, so a purely uniform temperature change on an axial
  // bar passes.
  if (gradient != 0.0 && is_axial_bar(model, member)) {
    return fmt::format(
        "Thermal load {}: a temperature gradient cannot act on axial bar {}, which has no bending "
        "stiffness.",
        load.id, member.id);
  }
  if (gradient != 0.0 && section && !section_properties(section->shape).geometry) {
    return fmt::format(
        "Thermal load {}: a temperature gradient needs the depth of section {}, which a generic "
        "section does not have.",
        load.id, member.section_id);
  }
  // From here on the imposed strains are calculated to find overflow. Where the data for that is
  // incomplete, the function returns without a finding.
  const auto material = model.materials.find(member.material_id);
  if (!section || material == model.materials.end()) return std::nullopt;
  const auto stiffness = section_stiffness(*section, material->second, model);
  if (!stiffness) return std::nullopt;
  // Written as a negated conjunction so that NaN, as well as zero, negative and infinite
  // stiffness, ends the check here.
  if (!(std::isfinite(stiffness->axial_stiffness) && stiffness->axial_stiffness > 0.0)) {
    return std::nullopt;
  }
  double strain = 0.0;
  double curvature = 0.0;
  if (const auto* single = std::get_if<SingleMaterialThermal>(&stiffness->thermal)) {
    const double alpha = single->thermal_expansion;
    if (alpha == 0.0) return std::nullopt;
    strain = alpha * uniform;
    if (gradient != 0.0) {
      if (!single->depth) return std::nullopt;
      // The sign is opposite to the gradient for a positive α: with α = 1.2e-5, a gradient of 20
      // and a depth of 0.3, the curvature is 20 * (-1.2e-5) / 0.3 = -8e-4.
      curvature = gradient * (-alpha) / *single->depth;
    }
  } else {
    const auto& composite = std::get<CompositeThermal>(stiffness->thermal);
    if (composite.part_without_expansion) return std::nullopt;
    // With parts of different expansion the two effects are coupled: a uniform change can also
    // bend the member, and a gradient can also stretch it, so each result sums both terms.
    strain = composite.mean_expansion * uniform + composite.axial_strain_per_gradient * gradient;
    curvature = composite.curvature_per_uniform * uniform + composite.curvature_per_gradient * gradient;
  }
  // The temperatures are finite by now, because check_member_loads skips loads with non-finite
  // values, but the products can still leave the range of double: α = 100 with ΔT = 1e307 gives
  // infinity.
  if (!std::isfinite(strain)) {
    return fmt::format("Thermal load {}: imposed axial strain α·ΔT on member {} overflows.", load.id, member.id);
  }
  const double bending = stiffness->bending_stiffness;
  // A curvature overflow is reported only where there is a finite, positive bending stiffness for
  // it to act on.
  if (!std::isfinite(curvature) && std::isfinite(bending) && bending > 0.0) {
    return fmt::format("Thermal load {}: imposed thermal curvature α·ΔT_g/h on member {} overflows.", load.id,
                       member.id);
  }
  return std::nullopt;
}

}  // namespace

bool member_load_fits(const MemberLoadKind& load, double length) {
  const double lo = -kLengthTolerance;
  const double hi = length + kLengthTolerance;
  const auto within = [&](double x) { return lo <= x && x <= hi; };
  const auto span_fits = [&](double start, double end) {
    // Comparisons with NaN are false, so a NaN end is rejected here before the clamping below.
    if (!within(start) || !within(end)) return false;
    // Clipping to the member keeps the slack from counting as loaded length. On a 5 m member, a
    // span from 5 m - 5e-10 to 5 m + 5e-10 has both ends within the slack, but only 5e-10 m lies
    // on the member, so it does not fit.
    const double a = std::min(std::max(start, 0.0), length);
    const double b = std::min(std::max(end, 0.0), length);
    return b - a > kLengthTolerance;
  };
  if (const auto* f = std::get_if<ConcentratedForceLoad>(&load)) return within(f->position);
  if (const auto* m = std::get_if<ConcentratedMomentLoad>(&load)) return within(m->position);
  if (const auto* u = std::get_if<PartialUniformLoad>(&load)) return span_fits(u->start, u->end);
  if (const auto* v = std::get_if<LinearlyVaryingLoad>(&load)) return span_fits(v->start, v->end);
  // Kinds without a position or span fit a member of any length.
  return true;
}

std::vector<std::string> member_load_values_text(const std::vector<std::pair<std::string, double>>& values) {
  std::vector<std::string> texts;
  for (const auto& [name, value] : values) {
    if (!std::isfinite(value)) texts.push_back(fmt::format("{} = {}", name, p(value)));
  }
  return texts;
}

void check_member_loads(const Model& model, Diagnostics& out) {
  // A case's loads mostly come member after member, and every one needs its member's nodes.
  AscendingLookup members(model.members);
  const NodeLookup nodes(model.nodes);
  for (const auto& [id, load] : model.member_loads) {
    const EntityRef subject{EntityKind::MemberLoad, id};
    const Member* member = members.find(load.member_id);
    // A missing member does not end the checks yet: the load case and the values are still
    // examined, so one load can yield a finding for each.
    if (member == nullptr) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Member load {} acts on member {}, which does not exist.", id, load.member_id));
    }
    if (!model.load_cases.contains(load.load_case_id)) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Member load {} belongs to load case {}, which does not exist.", id, load.load_case_id));
    }
    // The texts are only made for a load that has a non-finite value.
    if (!member_load_values_finite(load.load)) {
      const auto components = member_load_components(load.load);
      std::vector<std::pair<std::string, double>> values;
      values.reserve(components.size());
      for (const auto& [name, value] : components) values.emplace_back(std::string(name), value);
      const std::vector<std::string> bad = member_load_values_text(values);
      report(out, subject, DiagnosticCode::Fem005,
             fmt::format("Member load {} has a non-finite value ({}).", id, fmt::join(bad, ", ")));
      // The fit and thermal tests calculate with these values, so they would only add misleading
      // findings.
      continue;
    }
    if (member == nullptr) continue;
    // An unknown length skips only the fit test; a thermal load on such a member still goes on to
    // its own check.
    if (const std::optional<double> length = known_length(nodes, *member)) {
      if (!member_load_fits(load.load, *length)) {
        report(out, subject, DiagnosticCode::Fem010, misfit_text(load, *length));
        continue;
      }
    }
    const auto* thermal = std::get_if<ThermalLoad>(&load.load);
    if (!thermal) continue;
    if (std::optional<std::string> problem = thermal_problem(model, load, *thermal, *member)) {
      report(out, subject, DiagnosticCode::Fem010, std::move(*problem));
    }
  }
}

void check_nodal_loads_and_load_cases(const Model& model, Diagnostics& out) {
  for (const auto& [id, load] : model.nodal_loads) {
    const EntityRef subject{EntityKind::NodalLoad, id};
    if (!model.nodes.contains(load.node_id)) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Nodal load {} acts on node {}, which does not exist.", id, load.node_id));
    }
    if (!model.load_cases.contains(load.load_case_id)) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Nodal load {} belongs to load case {}, which does not exist.", id, load.load_case_id));
    }
    // One finding covers all three components and prints each of them, including the finite ones.
    if (!std::isfinite(load.fx) || !std::isfinite(load.fy) || !std::isfinite(load.mz)) {
      report(out, subject, DiagnosticCode::Fem005,
             fmt::format("Nodal load {} has a non-finite value (Fx = {} N, Fy = {} N, Mz = {} N·m).", id, p(load.fx),
                         p(load.fy), p(load.mz)));
    }
  }

  check_member_loads(model, out);

  // Collects the case ids named by loads, whatever their values and whether or not their node or
  // member exists. Ids of cases that do not exist do no harm, since the loop below asks only about
  // existing cases.
  std::set<Id> loaded_cases;
  for (const auto& [id, load] : model.nodal_loads) loaded_cases.insert(load.load_case_id);
  for (const auto& [id, load] : model.member_loads) loaded_cases.insert(load.load_case_id);
  for (const auto& [id, load_case] : model.load_cases) {
    const EntityRef subject{EntityKind::LoadCase, id};
    const auto& [gx, gy] = load_case.gravity;
    // Gravity matters only with self-weight switched on, so non-finite gravity in other cases is
    // ignored.
    if (load_case.include_self_weight && (!std::isfinite(gx) || !std::isfinite(gy))) {
      report(out, subject, DiagnosticCode::Fem005,
             fmt::format("Load case {} ({}) includes self-weight with a non-finite gravity (gx = {} "
                         "m/s², gy = {} m/s²).",
                         id, load_case.name, p(gx), p(gy)));
    }
    const bool loaded = load_case.include_self_weight || loaded_cases.contains(id);
    // Inactivity takes precedence, so an inactive case without loads gets one Fem103 finding, not
    // two. Support displacements alone are enough for an active case not to count as empty.
    if (!load_case.active) {
      report(out, subject, DiagnosticCode::Fem103,
             fmt::format("Load case {} ({}) {}.", id, load_case.name, "is inactive"));
    } else if (!loaded && load_case.support_displacements.empty()) {
      report(out, subject, DiagnosticCode::Fem103,
             fmt::format("Load case {} ({}) {}.", id, load_case.name, "has no loads"));
    }
  }
}

void check_load_combinations(const Model& model, Diagnostics& out) {
  for (const auto& [id, combination] : model.load_combinations) {
    const EntityRef subject{EntityKind::LoadCombination, id};
    const std::string label = fmt::format("Load combination {} ({})", id, combination.name);
    if (combination.factors.empty()) {
      report(out, subject, DiagnosticCode::Fem103, fmt::format("{} has no load cases.", label));
    }
    // Holds the case ids already met in this combination, starting empty for each one, so
    // different combinations may share a case.
    std::set<Id> seen;
    for (const CombinationFactor& factor : combination.factors) {
      if (!model.load_cases.contains(factor.load_case_id)) {
        report(out, subject, DiagnosticCode::Fem003,
               fmt::format("{} uses load case {}, which does not exist.", label, factor.load_case_id));
      }
      if (!std::isfinite(factor.factor)) {
        report(out, subject, DiagnosticCode::Fem005,
               fmt::format("{} has a non-finite factor {} for load case {}.", label, p(factor.factor),
                           factor.load_case_id));
      }
      // Insertion fails for an id already present, so each repeat is reported: a case listed three
      // times gives two Fem006 findings. The tests are independent, and a repeated missing case
      // also gives Fem003 each time.
      if (!seen.insert(factor.load_case_id).second) {
        report(out, subject, DiagnosticCode::Fem006,
               fmt::format("{} lists load case {} more than once.", label, factor.load_case_id));
      }
    }
  }
}

}  // namespace corvalith::core::validation
