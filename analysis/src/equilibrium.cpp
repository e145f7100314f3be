// The sums of nodal, member and self-weight loads and of the reactions, and whether they balance.

#include "corvalith/analysis/equilibrium.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "corvalith/core/ascending_lookup.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "equilibrium_internal.hpp"

namespace corvalith::analysis {
namespace {

// Adds up the factored loads of weighted load cases and the reactions of their solution, and
// reports how far forces and moments are from cancelling, relative to the size of the loads.
// compute_load_balance gives balance_of a way to fetch a case's loads; balance_of fixes the moment
// reference first, then gathers nodal loads, member loads, self-weight and reactions in one
// BalanceSums. A BalanceMembers table can be built once and shared by many balances of the same
// model. When a loaded node, a member or a case is not found, NaN enters the sums instead of an
// error, and load_balance_passed turns that into a failed check.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A missing node gives a NaN point, so a moment arm taken from it makes the moment sum NaN while
// the force sums stay finite.
core::Point2 node_point(const core::Model& model, core::Id id) {
  const auto node = core::get_node(model, id);
  if (!node) return core::Point2{kNaN, kNaN};
  return core::Point2{(*node)->x, (*node)->y};
}

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

// The box of the existing nodes the numbering names.
std::optional<core::BoundingBox> numbered_nodes_box(const core::Model& model, const fem::DofMap& map) {
  std::optional<core::BoundingBox> box;
  // The unknowns of a node follow one another; its point counts once. Their nodes ascend.
  const fem::Dof* previous = nullptr;
  core::AscendingLookup nodes(model.nodes);
  for (const fem::Dof& dof : map.dofs) {
    // Unknowns 3/Ux, 3/Uy, 3/Rz lead to a single lookup of node 3. Comparing with the previous
    // entry is enough because the unknowns of a node are adjacent.
    const bool repeated = previous != nullptr && previous->node == dof.node;
    previous = &dof;
    if (repeated) continue;
    const core::Node* node = nodes.find(dof.node);
    // A numbered node that the model lacks is skipped here; it does not void the box.
    if (node == nullptr) continue;
    const double x = node->x;
    const double y = node->y;
    // One coordinate that is not finite discards the whole box, and reference_box then falls back
    // to the box of the model.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    if (!box) {
      // The first node found starts a box of zero size, which the later ones widen.
      box = core::BoundingBox{x, y, x, y};
      continue;
    }
    box->min_x = std::min(box->min_x, x);
    box->min_y = std::min(box->min_y, y);
    box->max_x = std::max(box->max_x, x);
    box->max_y = std::max(box->max_y, y);
  }
  return box;
}

// The box of the nodes the numbering names, else of all the model's nodes.
std::optional<core::BoundingBox> reference_box(const core::Model& model, const fem::DofMap& map) {
  std::optional<core::BoundingBox> box = numbered_nodes_box(model, map);
  if (!box) box = core::model_bounding_box(model);
  return box;
}

}  // namespace

namespace {

// The line of a member whose end points were looked up, or failed to be.
BalanceMember balance_line(const core::Expected<std::pair<core::Point2, core::Point2>, core::ModelError>& points) {
  // All six values start as NaN, so a failed lookup leaves a line that spoils the moment sum it is
  // used in. The mass stays NaN even on success, until balance_member_with_mass fills it in.
  BalanceMember line{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  if (points) {
    const auto& [a, b] = *points;
    line.x1 = a.x;
    line.y1 = a.y;
    line.length = std::hypot(b.x - a.x, b.y - a.y);
    // The direction cosines divide by the length, so coincident end points give 0/0, which is NaN.
    // From (0, 0) to (3, 4) the length is 5, c is 0.6 and s is 0.8.
    line.c = (b.x - a.x) / line.length;
    line.s = (b.y - a.y) / line.length;
  }
  return line;
}

}  // namespace

BalanceMember balance_member(const core::Model& model, core::Id member) {
  return balance_line(core::member_end_points(model, member));
}

BalanceMember balance_member_with_mass(const core::Model& model, const core::Member& member) {
  BalanceMember line = balance_line(core::member_end_points(model, member));
  const auto stiffness = core::member_section_stiffness(model, member);
  // Without a stiffness the mass stays NaN. Only self-weight reads it, so the other loads on the
  // member are still summed normally.
  if (stiffness) line.mass_per_length = stiffness->mass_per_length;
  return line;
}

BalanceMembers balance_members(const core::Model& model) {
  BalanceMembers table;
  table.ids.reserve(model.members.size());
  table.members.reserve(model.members.size());
  // Both vectors are filled in the model's own order, which gives an id and its member the same
  // index and lets MemberLookup search the ids by bisection.
  for (const auto& [id, member] : model.members) {
    table.ids.push_back(id);
    table.members.push_back(balance_member_with_mass(model, member));
  }
  return table;
}

BalanceMembers balance_members(const core::Model& model, const fem::DofMap& map) {
  BalanceMembers table = balance_members(model);
  // The box needs a first and a last unknown as its key, so an empty numbering leaves it unset and
  // solution_box works it out itself.
  if (!map.dofs.empty()) {
    table.numbering_box = NumberingBox{map.size(), map.dofs.front(), map.dofs.back(), reference_box(model, map)};
  }
  return table;
}

void member_load_resultant(BalanceSums& sums, const core::Model& model, core::Id member,
                           const core::MemberLoadKind& load, core::CoordinateSystem system, double f) {
  member_load_resultant(sums, balance_member(model, member), load, system, f);
}

void member_load_resultant(BalanceSums& sums, const BalanceMember& member, const core::MemberLoadKind& load,
                           core::CoordinateSystem system, double f) {
  const double x1 = member.x1, y1 = member.y1, length = member.length, c = member.c, s = member.s;
  // Turns a load intensity into factored global components per unit of member length. The factor f
  // is already in the result, so the distributed load branches below must not apply it again.
  const auto intensity = [&](double qx, double qy) {
    Vec2 w{qx, qy};
    switch (system) {
      case core::CoordinateSystem::Local:
        w = Vec2{c * qx - s * qy, s * qx + c * qy};
        break;
      case core::CoordinateSystem::Global:
        break;
      case core::CoordinateSystem::GlobalProjected:
        // A projected load is given per length of the member's projection, so each component
        // shrinks by the matching cosine. With c = 0.6, s = 0.8, length 5 and qy = 10, w.y is 6
        // and the resultant 30, which is 10 over the horizontal projection of 3.
        w = Vec2{qx * std::fabs(s), qy * std::fabs(c)};
        break;
    }
    return Vec2{w.x * f, w.y * f};
  };

  Vec2 r;
  // First moment of the load along the member: force times distance from the start point, kept per
  // global component. The last moment step below turns it into a moment by means of c and s.
  Vec2 mom;
  double increment = 0.0;
  double mo = 0.0;
  std::visit(
      [&](const auto& l) {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, core::UniformLoad>) {
          const Vec2 w = intensity(l.qx, l.qy);
          r = Vec2{length * w.x, length * w.y};
          const double lever = length * length / 2.0;
          mom = Vec2{lever * w.x, lever * w.y};
          // The scale takes absolute values per component, so opposing loads that cancel in the
          // resultant still count towards it.
          increment = std::fabs(length) * (std::fabs(w.x) + std::fabs(w.y));
        } else if constexpr (std::is_same_v<T, core::PartialUniformLoad>) {
          const Vec2 w = intensity(l.qx, l.qy);
          const double span = l.end - l.start;
          r = Vec2{span * w.x, span * w.y};
          // Span times the midpoint of the loaded stretch. From 1 to 3 with w = 2 the force is 4,
          // the lever 4 and the first moment 8, which puts the resultant at 2.
          const double lever = span * (l.start + l.end) / 2.0;
          mom = Vec2{lever * w.x, lever * w.y};
          increment = std::fabs(span) * (std::fabs(w.x) + std::fabs(w.y));
        } else if constexpr (std::is_same_v<T, core::LinearlyVaryingLoad>) {
          const Vec2 ws = intensity(l.qx_start, l.qy_start);
          const Vec2 we = intensity(l.qx_end, l.qy_end);
          const double a = l.start;
          const double b = l.end;
          const double half = (b - a) / 2.0;
          r = Vec2{half * (ws.x + we.x), half * (ws.y + we.y)};
          const double sixth = (b - a) / 6.0;
          const double ka = 2.0 * a + b;
          const double kb = a + 2.0 * b;
          // Exact integral of distance times the linear intensity. From 0 to 6, rising from 0 to
          // 3, the force is 9 and the first moment 1 * 12 * 3 = 36, so the resultant acts at 4,
          // two thirds along.
          mom = Vec2{sixth * (ka * ws.x + kb * we.x), sixth * (ka * ws.y + kb * we.y)};
          increment = std::fabs(b - a) / 2.0 * (std::fabs(ws.x) + std::fabs(ws.y) + std::fabs(we.x) + std::fabs(we.y));
        } else if constexpr (std::is_same_v<T, core::ConcentratedForceLoad>) {
          const Vec2 scaled{f * l.fx, f * l.fy};
          // A point force has no length to project, so only the local system needs rotating;
          // projected and global forces are taken as they are.
          r = system == core::CoordinateSystem::Local ? Vec2{c * scaled.x - s * scaled.y, s * scaled.x + c * scaled.y}
                                                      : scaled;
          mom = Vec2{l.position * r.x, l.position * r.y};
          increment = std::fabs(r.x) + std::fabs(r.y);
        } else if constexpr (std::is_same_v<T, core::ConcentratedMomentLoad>) {
          // A couple has the same moment about every point, so its position on the member is not
          // used and it adds nothing to the force sums.
          mo = f * l.mz;
          sums.moment_sum += std::fabs(mo);
        }
      },
      load);

  sums.fx += r.x;
  sums.fy += r.y;
  // The force at distance t acts at (x1 + c t, y1 + s t). Its moment about the reference splits
  // into the resultant acting at the start point plus c * mom.y - s * mom.x for the offsets along
  // the member. A NaN start point makes the result NaN even for a zero resultant.
  sums.m += (x1 - sums.reference_x) * r.y - (y1 - sums.reference_y) * r.x + c * mom.y - s * mom.x + mo;
  sums.force_sum += increment;
}

namespace {

// Whether the table holds the model's members, as far as their count and first and last ids tell.
bool fits(const BalanceMembers& table, const core::Model& model) {
  // Only counts and end ids are compared, not coordinates or sections, so the caller must rebuild
  // the table after changing the model. Two empty sides match, and the early return below keeps
  // front() from being called on an empty vector.
  if (table.ids.size() != model.members.size() || table.members.size() != table.ids.size()) return false;
  return table.ids.empty() ||
         (table.ids.front() == model.members.begin()->first && table.ids.back() == model.members.rbegin()->first);
}

// The members of a table, found by id; any other member read from the model.
class MemberLookup {
 public:
  MemberLookup(const core::Model& model, const BalanceMembers* table)
      : model_(model), table_(table != nullptr && fits(*table, model) ? table : nullptr) {
    // Ascending ids without a gap put each member at its id's distance from the first: no search.
    dense_ =
        table_ != nullptr && !table_->ids.empty() && table_->ids.back() - table_->ids.front() == table_->ids.size() - 1;
  }

  BalanceMember of(core::Id member) const {
    if (dense_) {
      const core::Id first = table_->ids.front();
      // Testing member >= first before subtracting keeps an unsigned difference from wrapping.
      // With ids 4, 5, 6, id 5 is at index 1.
      if (member >= first && member - first < table_->ids.size()) {
        return table_->members[static_cast<std::size_t>(member - first)];
      }
    } else if (table_ != nullptr) {
      const auto it = std::lower_bound(table_->ids.begin(), table_->ids.end(), member);
      if (it != table_->ids.end() && *it == member)
        return table_->members[static_cast<std::size_t>(it - table_->ids.begin())];
    }
    // Reached without a usable table or when the id is not in it. The line read here has no mass,
    // which is enough for member loads.
    return balance_member(model_, member);
  }

  // The table when it holds every member of the model, in the model's order; else null.
  const BalanceMembers* table() const { return table_; }

 private:
  const core::Model& model_;
  // Not owned; the table and the model must both outlive the lookup.
  const BalanceMembers* table_;
  bool dense_ = false;
};

// The box of a solution's numbering: the table's when it was made for that numbering.
std::optional<core::BoundingBox> solution_box(const core::Model& model, const fem::CaseSolution& solution,
                                              const BalanceMembers* table) {
  const std::vector<fem::Dof>& dofs = solution.dof_map.dofs;
  if (table != nullptr && table->numbering_box && !dofs.empty()) {
    const NumberingBox& known = *table->numbering_box;
    // The cached box is used only if size, first and last unknown all agree. An unset box in a
    // matching entry is returned as it is, without another attempt.
    if (known.equations == dofs.size() && known.first == dofs.front() && known.last == dofs.back()) return known.box;
  }
  return reference_box(model, solution.dof_map);
}

// The balance with each weighted case's loads from loads_of (case id → const fem::CaseLoads&).
template <typename LoadsOf>
LoadBalance balance_of(const core::Model& model, const std::vector<WeightedCase>& cases,
                       const fem::CaseSolution& solution, LoadsOf&& loads_of, const BalanceMembers* table) {
  const MemberLookup members(model, table);
  // Takes the table from the lookup rather than the argument, so a table that does not fit the
  // model cannot supply its box either.
  const std::optional<core::BoundingBox> box = solution_box(model, solution, members.table());
  BalanceSums sums;
  double length = 0.0;
  if (box) {
    sums.reference_x = (box->min_x + box->max_x) / 2.0;
    sums.reference_y = (box->min_y + box->max_y) / 2.0;
    // The larger side of the box is the length that converts between forces and moments. Without a
    // box, both it and the reference point stay zero.
    length = std::max(box->max_x - box->min_x, box->max_y - box->min_y);
  }
  const double cx = sums.reference_x;
  const double cy = sums.reference_y;

  for (const auto& [load_case, f] : cases) {
    // The reference may point into storage that the next call of loads_of overwrites, so a case is
    // finished before the next one is fetched.
    const fem::CaseLoads& loads = loads_of(load_case);
    for (const core::NodalLoad& load : loads.nodal) {
      const double fx = f * load.fx;
      const double fy = f * load.fy;
      const double mz = f * load.mz;
      const core::Point2 p = node_point(model, load.node_id);
      sums.fx += fx;
      sums.fy += fy;
      sums.m += (p.x - cx) * fy - (p.y - cy) * fx + mz;
      sums.force_sum += std::fabs(fx) + std::fabs(fy);
      sums.moment_sum += std::fabs(mz);
    }
    for (const core::MemberLoad& load : loads.member) {
      member_load_resultant(sums, members.of(load.member_id), load.load, load.coordinate_system, f);
    }
    const auto found = core::get_load_case(model, load_case);
    if (!found) {
      // NaN survives every later addition, so an unknown case cannot be masked by the cases after
      // it.
      sums.fx = kNaN;
      sums.fy = kNaN;
      sums.m = kNaN;
      sums.force_sum = kNaN;
      continue;
    }
    const core::LoadCase& lc = **found;
    if (!lc.include_self_weight || model.members.empty()) continue;
    // The structured binding goes in as a copy: clang before 16 cannot capture one.
    const auto add_weight = [&, factor = f](const BalanceMember& line) {
      const double rho_a = line.mass_per_length;
      // The case factor is folded into the intensity, hence the 1.0 passed below. With rho_a = 50,
      // gravity -10 and factor 1.5 the intensity is -750; passing the factor again would apply it
      // twice.
      const core::MemberLoadKind weight =
          core::UniformLoad{rho_a * lc.gravity[0] * factor, rho_a * lc.gravity[1] * factor};
      member_load_resultant(sums, line, weight, core::CoordinateSystem::Global, 1.0);
    };
    if (const BalanceMembers* all = members.table()) {
      // Walks the table directly, since it holds every member with its mass; otherwise each member
      // is read from the model.
      for (const BalanceMember& line : all->members) add_weight(line);
    } else {
      for (const auto& entry : model.members) add_weight(balance_member_with_mass(model, entry.second));
    }
  }

  for (const fem::Reaction& reaction : solution.reactions) {
    const double r = reaction.value;
    const core::Point2 p = node_point(model, reaction.dof.node);
    switch (reaction.dof.component) {
      case fem::DofComponent::Ux:
        sums.fx += r;
        // The moment of a force is dx * Fy - dy * Fx; each reaction carries one component, so Ux
        // adds only the second term and Uy only the first.
        sums.m -= (p.y - cy) * r;
        sums.force_sum += std::fabs(r);
        break;
      case fem::DofComponent::Uy:
        sums.fy += r;
        sums.m += (p.x - cx) * r;
        sums.force_sum += std::fabs(r);
        break;
      case fem::DofComponent::Rz:
        sums.m += r;
        sums.moment_sum += std::fabs(r);
        break;
    }
  }

  // fmax keeps the other side when one side is NaN.
  const double force_scale = std::fmax(sums.force_sum, solution.force_scale);
  const double moment_scale = std::fmax(sums.moment_sum, solution.moment_scale);
  // Expresses the moment scale as a force, so a model loaded only by couples still has a force
  // divisor. With length 4, force scale 10 and moment scale 8, the divisors are 2 + 10 = 12 and 40
  // + 8 = 48.
  const double a = length > 0.0 ? moment_scale / length : 0.0;
  const double force_divisor = a + force_scale;
  const double moment_divisor = length * force_scale + moment_scale;
  const double force = std::hypot(sums.fx, sums.fy);
  const double moment = std::fabs(sums.m);

  LoadBalance balance;
  balance.moment_reference = {cx, cy};
  balance.force_x = sums.fx;
  balance.force_y = sums.fy;
  balance.moment_z = sums.m;
  balance.second_order_moment = 0.0;
  balance.moment_divisor = moment_divisor;
  // With no positive divisor the absolute residual is reported, so an unloaded model gives 0
  // instead of 0/0.
  balance.relative_force = force_divisor > 0.0 ? force / force_divisor : force;
  balance.relative_moment = moment_divisor > 0.0 ? moment / moment_divisor : moment;
  balance.algebraic_relative = solution.algebraic_residual;
  balance.tolerance = kEquilibriumTolerance;
  return balance;
}

}  // namespace

LoadBalance compute_load_balance(const core::Model& model, const std::vector<WeightedCase>& cases,
                                 const fem::CaseSolution& solution) {
  // Outlives each call of the lambda, which returns a reference to it; every call replaces the
  // loads of the case before.
  fem::CaseLoads scanned;
  return balance_of(
      model, cases, solution,
      [&](core::Id load_case) -> const fem::CaseLoads& {
        scanned = fem::loads_of_case(model, load_case);
        return scanned;
      },
      nullptr);
}

LoadBalance compute_load_balance(const core::Model& model, const std::vector<WeightedCase>& cases,
                                 const fem::CaseSolution& solution,
                                 const std::map<core::Id, fem::CaseLoads>& case_loads, const BalanceMembers* members) {
  return balance_of(
      model, cases, solution,
      [&](core::Id load_case) -> const fem::CaseLoads& { return fem::case_loads_in(case_loads, load_case); }, members);
}

}  // namespace corvalith::analysis

namespace corvalith::analysis {

bool load_balance_passed(const LoadBalance& balance) {
  // NaN compares false with the tolerance and would get through the second test alone, so the
  // finite test is needed. A value equal to the tolerance passes.
  const auto within = [&](double value) { return std::isfinite(value) && !(value > balance.tolerance); };
  return within(balance.relative_force) && within(balance.relative_moment) && within(balance.algebraic_relative);
}

}  // namespace corvalith::analysis
