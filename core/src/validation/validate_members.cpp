// The three passes over the members: references, length, slenderness and
// duplicates; Timoshenko members without a shear area; ignored settings and
// members that are a mechanism by themselves.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/section_properties.hpp"
#include "validation/checks.hpp"

namespace corvalith::core::validation {

namespace {

constexpr double kSlendernessLimit = 300.0;

bool positive(double x) {
  return std::isfinite(x) && x > 0.0;
}

EntityRef member_ref(const Member& m) {
  return {EntityKind::Member, m.id};
}

// Length findings need both nodes with finite coordinates; at most one applies.
void check_member_length(const Model& model, const Member& m, Diagnostics& out) {
  const auto start = model.nodes.find(m.start_node);
  const auto end = model.nodes.find(m.end_node);
  if (start == model.nodes.end() || end == model.nodes.end()) return;
  const Node& a = start->second;
  const Node& b = end->second;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
    return;
  }
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (!std::isfinite(length)) {
    report(out, member_ref(m), DiagnosticCode::Fem005,
           fmt::format("Member {} has non-finite length (end-node coordinates are too far apart).", m.id));
    return;
  }
  if (length <= kLengthTolerance) {
    report(out, member_ref(m), DiagnosticCode::Fem001,
           fmt::format("Member {} has length {} m, at or below the zero-length tolerance of {} m.", m.id,
                       plain_number(length), exponent_number(kLengthTolerance)));
    return;
  }
  const auto section = model.sections.find(m.section_id);
  if (section == model.sections.end()) return;
  const double area = section_area(section->second);
  const double inertia = section_inertia(section->second);
  if (!positive(area) || !positive(inertia)) return;
  const double slenderness = length / std::sqrt(inertia / area);
  if (slenderness > kSlendernessLimit) {
    report(out, member_ref(m), DiagnosticCode::Fem102,
           fmt::format("Member {} has slenderness L/r = {}, above {}.", m.id, whole_number(slenderness),
                       plain_number(kSlendernessLimit)));
  }
}

// The reason a frame member cannot carry load on its own, if it is one.
const char* mechanism_reason(const EndReleases& r) {
  if (r.start_axial && r.end_axial) return "the axial force is released at both ends";
  if (r.start_shear && r.end_shear) return "the shear force is released at both ends";
  if (r.start_moment && r.end_moment && (r.start_shear || r.end_shear)) {
    return "both moments and one shear force are released";
  }
  return nullptr;
}

}  // namespace

void check_member_reference(Diagnostics& out, const Member& member, const EntityRef& reference) {
  report(out, member_ref(member), DiagnosticCode::Fem003,
         fmt::format("Member {} references {}, which does not exist.", member.id, entity_ref_text(reference)));
}

void check_members_first_pass(const Model& model, Diagnostics& out) {
  // The first member, in id order, that joined each unordered pair of node ids.
  std::map<std::pair<Id, Id>, Id> first_with_pair;
  for (const auto& [id, m] : model.members) {
    if (!model.nodes.contains(m.start_node)) {
      check_member_reference(out, m, {EntityKind::Node, m.start_node});
    }
    if (m.end_node != m.start_node && !model.nodes.contains(m.end_node)) {
      check_member_reference(out, m, {EntityKind::Node, m.end_node});
    }
    if (!model.materials.contains(m.material_id)) {
      check_member_reference(out, m, {EntityKind::Material, m.material_id});
    }
    if (!model.sections.contains(m.section_id)) {
      check_member_reference(out, m, {EntityKind::Section, m.section_id});
    }
    if (m.start_node == m.end_node) {
      report(out, member_ref(m), DiagnosticCode::Fem006,
             fmt::format("Member {} starts and ends at the same node {}.", id, m.start_node));
      continue;
    }
    check_member_length(model, m, out);
    const std::pair<Id, Id> pair{std::min(m.start_node, m.end_node), std::max(m.start_node, m.end_node)};
    const auto [it, inserted] = first_with_pair.emplace(pair, id);
    if (!inserted) {
      report(out, member_ref(m), DiagnosticCode::Fem104,
             fmt::format("Member {} connects the same nodes ({}, {}) as member {}.", id, pair.first, pair.second,
                         it->second));
    }
  }
}

void check_members_second_pass(const Model& model, Diagnostics& out) {
  for (const auto& [id, m] : model.members) {
    if (m.theory != BeamTheory::Timoshenko || is_axial_bar(model, m)) continue;
    const auto section = model.sections.find(m.section_id);
    if (section == model.sections.end()) continue;
    const std::optional<double> shear_area = section_shear_area(section->second);
    if (shear_area && positive(*shear_area)) continue;
    report(out, member_ref(m), DiagnosticCode::Fem004,
           fmt::format("Member {} uses Timoshenko beam theory, but section {} has no shear area; "
                       "use a section with geometry or Euler–Bernoulli.",
                       id, m.section_id));
  }
}

void check_members_third_pass(const Model& model, Diagnostics& out) {
  constexpr const char* kIgnored = "Member {} is a pinned–pinned axial bar; its {} is ignored.";
  for (const auto& [id, m] : model.members) {
    if (m.theory == BeamTheory::Timoshenko && is_axial_bar(model, m)) {
      report(out, member_ref(m), DiagnosticCode::Fem107,
             fmt::format(fmt::runtime(kIgnored), id, "Timoshenko beam theory"));
    }
    if (m.member_type == MemberKind::Truss2d && releases_any(m.releases)) {
      report(out, member_ref(m), DiagnosticCode::Fem107,
             fmt::format(fmt::runtime(kIgnored), id,
                         "end releases setting (a truss member is always pinned at both ends)"));
    }
    if (m.member_type == MemberKind::Frame2d) {
      if (const char* reason = mechanism_reason(m.releases)) {
        report(out, member_ref(m), DiagnosticCode::Fem004,
               fmt::format("Member {} is a mechanism by itself: {}.", id, reason));
      }
    }
  }
}

}  // namespace corvalith::core::validation
