// The three passes over the members: references, length, slenderness and
// duplicates; Timoshenko members without a shear area; ignored settings and
// members that are a mechanism by themselves.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/section_properties.hpp"
#include "validation/checks.hpp"
#include "validation/node_lookup.hpp"

namespace corvalith::core::validation {

namespace {

// Limit for length over radius of gyration. The test is strictly greater, so a member at exactly
// 300 gets no finding.
constexpr double kSlendernessLimit = 300.0;

// Zero, negative values, NaN and both infinities all fail, so a value that passes can be divided
// by.
bool positive(double x) {
  return std::isfinite(x) && x > 0.0;
}

EntityRef member_ref(const Member& m) {
  return {EntityKind::Member, m.id};
}

// Length findings need both nodes with finite coordinates; at most one applies.
void check_member_length(const Model& model, const NodeLookup& nodes, const Member& m, Diagnostics& out) {
  const Node* start = nodes.find(m.start_node);
  const Node* end = nodes.find(m.end_node);
  // The first pass has already reported a missing node under Fem003 before it calls this, so
  // nothing is added here.
  if (start == nullptr || end == nullptr) return;
  const Node& a = *start;
  const Node& b = *end;
  // Bad coordinates are reported once per node by check_nodes_and_supports; repeating them for
  // every attached member would add no information.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
    return;
  }
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Finite coordinates can still give an infinite length: x values of 1e308 and -1e308 differ by
  // more than a double can hold.
  if (!std::isfinite(length)) {
    report(out, member_ref(m), DiagnosticCode::Fem005,
           fmt::format("Member {} has non-finite length (end-node coordinates are too far apart).", m.id));
    return;
  }
  // The tolerance itself counts as zero length. Returning here keeps such a member out of the
  // slenderness test, so it gets one length finding at most.
  if (length <= kLengthTolerance) {
    report(out, member_ref(m), DiagnosticCode::Fem001,
           fmt::format("Member {} has length {} m, at or below the zero-length tolerance of {} m.", m.id,
                       plain_number(length), exponent_number(kLengthTolerance)));
    return;
  }
  const auto section = model.sections.find(m.section_id);
  // The caller has already reported a missing section.
  if (section == model.sections.end()) return;
  const double area = section_area(section->second);
  const double inertia = section_inertia(section->second);
  // A zero area would divide by zero and a zero inertia would give an infinite ratio. Unusable
  // values are the business of check_sections, which also accepts zero inertia where no bending
  // stiffness is needed.
  if (!positive(area) || !positive(inertia)) return;
  // The radius of gyration is sqrt(I/A). With I = 1e-6 m⁴ and A = 1e-2 m² it is 0.01 m, so a 6 m
  // member has a slenderness of 600 and is reported.
  const double slenderness = length / std::sqrt(inertia / area);
  if (slenderness > kSlendernessLimit) {
    report(out, member_ref(m), DiagnosticCode::Fem102,
           fmt::format("Member {} has slenderness L/r = {}, above {}.", m.id, whole_number(slenderness),
                       plain_number(kSlendernessLimit)));
  }
}

// The reason a frame member cannot carry load on its own, if it is one.
const char* mechanism_reason(const EndReleases& r) {
  // The first matching reason wins, so a member with several faulty release pairs still gets a
  // single text.
  if (r.start_axial && r.end_axial) return "the axial force is released at both ends";
  if (r.start_shear && r.end_shear) return "the shear force is released at both ends";
  // Two released moments alone leave an ordinary pinned bar and fall through to null. Only a shear
  // release on top of them takes away the balance against rotation.
  if (r.start_moment && r.end_moment && (r.start_shear || r.end_shear)) {
    return "both moments and one shear force are released";
  }
  return nullptr;
}

// Each member, in ascending id, that joins the same unordered pair of nodes as an earlier
// one, with the first member of that pair. Sorted once, where a tree of pairs would make a
// node for every member of the model.
std::vector<std::pair<Id, Id>> repeated_node_pairs(const Model& model) {
  struct Joined {
    Id low = 0;
    Id high = 0;
    Id member = 0;
  };
  std::vector<Joined> joined;
  joined.reserve(model.members.size());
  for (const auto& [id, m] : model.members) {
    // A member that starts and ends at one node must stay out of the list: the first pass skips
    // such members before it looks at its cursor, and an entry for one would leave the cursor
    // stuck there.
    if (m.start_node == m.end_node) continue;
    // Ordering the two ids makes the direction irrelevant: members from 3 to 7 and from 7 to 3
    // both get the key (3, 7).
    joined.push_back({std::min(m.start_node, m.end_node), std::max(m.start_node, m.end_node), id});
  }
  // The member id is the last sort key, so each run of equal node pairs begins with its lowest
  // member id.
  std::sort(joined.begin(), joined.end(), [](const Joined& a, const Joined& b) {
    return std::tie(a.low, a.high, a.member) < std::tie(b.low, b.high, b.member);
  });
  std::vector<std::pair<Id, Id>> repeated;
  // The index of the run's first entry moves only when the node pair changes. If members 1, 4 and
  // 9 all join nodes 2 and 5, the result is (4, 1) and (9, 1), not (9, 4).
  for (std::size_t i = 1, first = 0; i < joined.size(); ++i) {
    if (joined[i].low != joined[first].low || joined[i].high != joined[first].high) {
      first = i;
      continue;
    }
    repeated.emplace_back(joined[i].member, joined[first].member);
  }
  // The entries are still in node-pair order here. The first pass walks them beside the members
  // with one cursor and needs them in ascending member id.
  std::sort(repeated.begin(), repeated.end());
  return repeated;
}

}  // namespace

// The finding is attached to the member that holds the reference, since the entity it points to
// does not exist.
void check_member_reference(Diagnostics& out, const Member& member, const EntityRef& reference) {
  report(out, member_ref(member), DiagnosticCode::Fem003,
         fmt::format("Member {} references {}, which does not exist.", member.id, entity_ref_text(reference)));
}

void check_members_first_pass(const Model& model, Diagnostics& out) {
  const std::vector<std::pair<Id, Id>> repeated = repeated_node_pairs(model);
  // This cursor advances in step with the member loop, so both sequences must stay in ascending
  // id. No search per member is needed.
  auto next_repeated = repeated.begin();
  const NodeLookup nodes(model.nodes);
  for (const auto& [id, m] : model.members) {
    if (nodes.find(m.start_node) == nullptr) {
      check_member_reference(out, m, {EntityKind::Node, m.start_node});
    }
    // When both ends name the same missing node, the check above has already reported it.
    if (m.end_node != m.start_node && nodes.find(m.end_node) == nullptr) {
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
      // A member without two distinct nodes has no length to test and cannot repeat another
      // member's pair.
      continue;
    }
    check_member_length(model, nodes, m, out);
    // Each member appears at most once in the list, so one comparison and one step are enough.
    if (next_repeated != repeated.end() && next_repeated->first == id) {
      report(
          out, member_ref(m), DiagnosticCode::Fem104,
          fmt::format("Member {} connects the same nodes ({}, {}) as member {}.", id,
                      std::min(m.start_node, m.end_node), std::max(m.start_node, m.end_node), next_repeated->second));
      ++next_repeated;
    }
  }
}

void check_members_second_pass(const Model& model, Diagnostics& out) {
  for (const auto& [id, m] : model.members) {
    // Beam theory has no effect on an axial bar; the third pass reports the setting as ignored
    // instead.
    if (m.theory != BeamTheory::Timoshenko || is_axial_bar(model, m)) continue;
    const auto section = model.sections.find(m.section_id);
    if (section == model.sections.end()) continue;
    const std::optional<double> shear_area = section_shear_area(section->second);
    // An absent shear area and one that is zero, negative or not finite are treated alike.
    if (shear_area && positive(*shear_area)) continue;
    report(out, member_ref(m), DiagnosticCode::Fem004,
           fmt::format("Member {} uses Timoshenko beam theory, but section {} has no shear area; "
                       "use a section with geometry or Euler–Bernoulli.",
                       id, m.section_id));
  }
}

void check_members_third_pass(const Model& model, Diagnostics& out) {
  // Passing this through fmt::runtime moves the format check to run time, so the two placeholders
  // must be kept in step with the arguments by hand.
  constexpr const char* kIgnored = "Member {} is a pinned–pinned axial bar; its {} is ignored.";
  for (const auto& [id, m] : model.members) {
    if (m.theory == BeamTheory::Timoshenko && is_axial_bar(model, m)) {
      report(out, member_ref(m), DiagnosticCode::Fem107,
             fmt::format(fmt::runtime(kIgnored), id, "Timoshenko beam theory"));
    }
    // The checks in this loop do not exclude each other, so one member can receive more than one
    // finding.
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
