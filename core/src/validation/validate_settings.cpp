// Analysis settings, bow and sway imperfections, and member profiles.

#include <cmath>
#include <cstdint>
#include <variant>

#include <fmt/format.h>

#include "corvalith/core/limits.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/core/number_text.hpp"
#include "validation/checks.hpp"

namespace corvalith::core::validation {

namespace {

// Largest bow as a share of the member's length, which is L/50. A 5 m member may have a bow of up
// to 0.1 m; one of 0.15 m gives 0.03 and is reported.
constexpr double kBowRatioLimit = 0.02;
// In radians and exclusive: a sway of exactly 0.5 in either direction is refused.
constexpr double kSwayLimit = 0.5;

std::string p(double x) {
  return plain_number(x);
}

// The finding has no subject because the setting belongs to the whole model; the name in the text
// tells the two tolerances apart. A non-finite value gets a different code from one that is merely
// out of range.
void check_tolerance(const char* name, double value, Diagnostics& out) {
  if (!std::isfinite(value)) {
    report(out, std::nullopt, DiagnosticCode::Fem005,
           fmt::format("The second-order {} is {}; it must be a finite number.", name, p(value)));
  } else if (!(value > 0.0 && value < 1.0)) {
    report(out, std::nullopt, DiagnosticCode::Fem004,
           fmt::format("The second-order {} is {}; it must lie between 0 and 1 (exclusive).", name, p(value)));
  }
}

// Serves load cases and combinations alike, taking the wording from the subject. Finiteness is
// tested first because NaN would fail the magnitude comparison and pass; the sign only gives the
// direction, so the absolute value is compared.
void check_sway(const EntityRef& subject, double sway, Diagnostics& out) {
  if (!std::isfinite(sway)) {
    report(out, subject, DiagnosticCode::Fem005,
           fmt::format("{} has a non-finite sway imperfection ({}).", entity_ref_text(subject), p(sway)));
  } else if (std::fabs(sway) >= kSwayLimit) {
    report(out, subject, DiagnosticCode::Fem004,
           fmt::format("{} has a sway imperfection of {} rad; it must be smaller than {} rad in "
                       "magnitude.",
                       entity_ref_text(subject), p(sway), p(kSwayLimit)));
  }
}

}  // namespace

// The checks are independent, so several bad settings are all reported in one run.
void check_analysis_settings(const Model& model, Diagnostics& out) {
  const SecondOrderSettings& s = model.analysis.second_order;
  check_tolerance("displacement tolerance", s.displacement_tolerance, out);
  check_tolerance("residual tolerance", s.residual_tolerance, out);
  if (s.max_iterations < kSecondOrderIterations.min) {
    report(out, std::nullopt, DiagnosticCode::Fem004,
           fmt::format("The second-order iteration limit is {}; at least {} iteration is needed.", s.max_iterations,
                       kSecondOrderIterations.min));
  }
  // The range object supplies both the test and the numbers in the message, so the two cannot
  // drift apart.
  if (!kMemberSubdivisions.contains(s.member_subdivisions)) {
    report(out, std::nullopt, DiagnosticCode::Fem004,
           fmt::format("Second-order analysis is set to divide every member into {} parts; use {} "
                       "to {}.",
                       s.member_subdivisions, kMemberSubdivisions.min, kMemberSubdivisions.max));
  }
}

void check_imperfections(const Model& model, Diagnostics& out) {
  for (const auto& [id, m] : model.members) {
    const EntityRef subject{EntityKind::Member, id};
    const double bow = m.bow_imperfection;
    // This must come first: NaN counts as different from zero, and later fails the ratio test
    // without a finding.
    if (!std::isfinite(bow)) {
      report(out, subject, DiagnosticCode::Fem005,
             fmt::format("Member {} has a non-finite bow imperfection ({}).", id, p(bow)));
      continue;
    }
    // Comes before the length test, since the size of a bow that is ignored does not matter.
    if (bow != 0.0 && is_axial_bar(model, m)) {
      report(out, subject, DiagnosticCode::Fem106,
             fmt::format("Member {} is an axial bar; its bow imperfection of {} m is ignored.", id, p(bow)));
      continue;
    }
    // No bow is never more than L/50: the length is only looked up for a bow.
    if (bow == 0.0) continue;
    const auto length = member_length(model, id);
    // Guards the division below. Members without a usable length are reported by the length
    // checks, not here.
    if (!length || !std::isfinite(*length) || !(*length > 0.0)) continue;
    // The bow may point to either side, so only its magnitude is compared.
    if (std::fabs(bow) / *length > kBowRatioLimit) {
      report(
          out, subject, DiagnosticCode::Fem106,
          fmt::format("Member {} has a bow imperfection of {} m, more than L/50 of its {} m.", id, p(bow), p(*length)));
    }
  }
  for (const auto& [id, load_case] : model.load_cases) {
    check_sway({EntityKind::LoadCase, id}, load_case.sway_imperfection, out);
  }
  // Combinations carry a sway of their own, held to the same limit as that of a load case.
  for (const auto& [id, combination] : model.load_combinations) {
    check_sway({EntityKind::LoadCombination, id}, combination.sway_imperfection, out);
  }
}

void check_member_profiles(const Model& model, Diagnostics& out) {
  // Profiles are checked whether or not a member uses them, and a profile with both references
  // missing gets two findings.
  for (const auto& [id, profile] : model.member_profiles) {
    const EntityRef subject{EntityKind::MemberProfile, id};
    if (!model.sections.contains(profile.section_id)) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Member profile {} refers to section {}, which does not exist.", id, profile.section_id));
    }
    if (!model.materials.contains(profile.material_id)) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Member profile {} refers to material {}, which does not exist.", id, profile.material_id));
    }
  }
  for (const auto& [id, m] : model.members) {
    // The profile is optional; a member without one has nothing to agree with.
    if (!m.profile_id) continue;
    const EntityRef subject{EntityKind::Member, id};
    const auto profile = model.member_profiles.find(*m.profile_id);
    if (profile == model.member_profiles.end()) {
      report(out, subject, DiagnosticCode::Fem003,
             fmt::format("Member {} refers to member profile {}, which does not exist.", id, *m.profile_id));
      // There are no profile values to compare the member with.
      continue;
    }
    const MemberProfile& pr = profile->second;
    // A member keeps its own section and material next to the profile reference, so the two can
    // disagree. One finding covers a difference in either and lists both pairs.
    if (pr.section_id != m.section_id || pr.material_id != m.material_id) {
      report(out, subject, DiagnosticCode::Fem006,
             fmt::format("Member {} uses section {} and material {}, but its member profile {} "
                         "gives section {} and material {}.",
                         id, m.section_id, m.material_id, *m.profile_id, pr.section_id, pr.material_id));
    }
  }
  for (const auto& [id, section] : model.sections) {
    const auto* built_up = std::get_if<BuiltUpShape>(&section.shape);
    // Only built-up sections have parts that can name a material.
    if (!built_up) continue;
    for (std::size_t i = 0; i < built_up->parts.size(); ++i) {
      const std::optional<Id>& material = built_up->parts[i].material_id;
      // A part's material is optional, and a part without one is skipped. Numbering from one
      // matches the part numbers in built_up_parts_problem.
      if (material && !model.materials.contains(*material)) {
        report(out, EntityRef{EntityKind::Section, id}, DiagnosticCode::Fem003,
               fmt::format("Part {} of section {} refers to material {}, which does not exist.", i + 1, id, *material));
      }
    }
  }
}

}  // namespace corvalith::core::validation
