// A summary row's body: equilibrium, governing forces, largest displacements, deflection and reactions.

#include "summary_json.hpp"

#include <cmath>
#include <optional>

#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/documents/json_text.hpp"
#include "json_text_internal.hpp"
#include "member_json.hpp"

namespace corvalith::documents {
namespace {

// The running pick of one selection: the first qualifying entry, replaced only
// by a strictly greater measure, so the lowest id wins a tie and NaN never wins.
template <typename Payload>
struct Pick {
  // Stays empty until the first offer, which lets the JSON writers tell "nothing to pick from"
  // (null) apart from a largest value of zero.
  std::optional<Payload> best;
  double measure = 0.0;

  // Offering the measures 3, 5 and 5 in that order leaves the second payload: 5 > 3 replaces the
  // first, 5 > 5 does not.
  void offer(double candidate, const Payload& payload) {
    if (!best || candidate > measure) {
      best = payload;
      measure = candidate;
    }
  }

  /// Whether bounds show that no extreme of f could replace the pick: the search is then spared.
  bool beats_every_value_of(const fem::PiecewisePolynomial& f) const {
    // An empty pick answers false, so the first polynomial is searched in full. An extreme equal
    // to the measure would merely tie, and offer turns ties down, so skipping that search leaves
    // the pick unchanged.
    return best && fem::polynomial_magnitude_within(f, measure);
  }
};

// Keeps the signed point; its absolute value is used for comparison alone and lives in the pick's
// measure.
struct Governing {
  core::Id member = 0;
  fem::PolynomialPoint point;
};

// The sign survives: a moment of -12 competes with measure 12 but is written as -12.
nlohmann::json governing_json(const Pick<Governing>& pick) {
  if (!pick.best) return nullptr;
  return {{"member", pick.best->member},
          {"value", json_quantity(pick.best->point.value)},
          {"x", json_quantity(pick.best->point.x)}};
}

struct NodeValue {
  core::Id node = 0;
  double value = 0.0;
};

nlohmann::json node_value_json(const Pick<NodeValue>& pick) {
  if (!pick.best) return nullptr;
  return {{"node", pick.best->node}, {"value", json_quantity(pick.best->value)}};
}

// An absent component is written as null, so a reader can tell it from a computed zero.
nlohmann::json optional_quantity(const std::optional<double>& value) {
  return value ? json_quantity(*value) : nlohmann::json(nullptr);
}

nlohmann::json max_displacement_json(const analysis::CaseResult& result) {
  Pick<core::Id> pick;
  for (const auto& [node, d] : result.displacements) {
    // A missing component counts as 0 here, so ux 3 and uy 4 give 5, and a node with uy alone
    // still competes with |uy|.
    pick.offer(std::hypot(d.ux.value_or(0.0), d.uy.value_or(0.0)), node);
  }
  if (!pick.best) return nullptr;
  // The id was taken from this same map in the loop above, so at finds it.
  const analysis::NodalDisplacement& d = result.displacements.at(*pick.best);
  return {{"magnitude", json_quantity(pick.measure)},
          {"node", *pick.best},
          {"ux", optional_quantity(d.ux)},
          {"uy", optional_quantity(d.uy)}};
}

nlohmann::json max_rotation_json(const analysis::CaseResult& result) {
  Pick<NodeValue> pick;
  for (const auto& [node, d] : result.displacements) {
    // A node without a rotation is left out instead of competing as 0, because the payload needs a
    // real value to write.
    if (d.rz) pick.offer(std::fabs(*d.rz), NodeValue{node, *d.rz});
  }
  return node_value_json(pick);
}

nlohmann::json max_member_deflection_json(const analysis::CaseResult& result) {
  Pick<Governing> pick;
  for (const auto& [member, member_result] : result.member_results) {
    const fem::PiecewisePolynomial from_chord = deflection_from_chord(member_result);
    // The bound test comes before the search for the extreme, which is the step it saves. It can
    // succeed once an earlier member has set a pick.
    if (pick.beats_every_value_of(from_chord)) continue;
    const fem::PolynomialPoint candidate = largest_magnitude(from_chord);
    pick.offer(std::fabs(candidate.value), Governing{member, candidate});
  }
  return governing_json(pick);
}

// component maps a reaction to one of its optional parts, so a single loop serves rx, ry and mz.
// Each call has its own pick: the largest rx may belong to one node and the largest ry to another.
template <typename Component>
nlohmann::json max_reaction_json(const analysis::CaseResult& result, Component component) {
  Pick<NodeValue> pick;
  for (const auto& [node, r] : result.reactions) {
    if (const std::optional<double>& value = component(r)) pick.offer(std::fabs(*value), NodeValue{node, *value});
  }
  return node_value_json(pick);
}

// Same bound, search and offer steps as for the deflections, shared by the three force diagrams.
void offer_diagram(Pick<Governing>& pick, core::Id member, const fem::PiecewisePolynomial& diagram) {
  if (pick.beats_every_value_of(diagram)) return;
  const fem::PolynomialPoint candidate = largest_magnitude(diagram);
  pick.offer(std::fabs(candidate.value), Governing{member, candidate});
}

// The governing N, V and M, each picked on its own, from one reading of each member's diagrams.
nlohmann::json governing_forces_json(const analysis::CaseResult& result) {
  // Three separate picks, so the governing N, V and M may come from different members and
  // positions.
  Pick<Governing> m, n, v;
  for (const auto& [member, diagrams] : result.member_diagrams) {
    offer_diagram(m, member, diagrams.m);
    offer_diagram(n, member, diagrams.n);
    offer_diagram(v, member, diagrams.v);
  }
  return {{"m", governing_json(m)}, {"n", governing_json(n)}, {"v", governing_json(v)}};
}

}  // namespace

// Reads a finished result and runs no analysis. The same keys are written for any result; a pick
// without candidates becomes null, so readers can rely on the keys being there.
nlohmann::json case_summary_json(const analysis::CaseResult& result) {
  using analysis::NodalReaction;
  nlohmann::json body = nlohmann::json::object();
  const analysis::LoadBalance& balance = result.equilibrium;
  body["equilibrium"] = {{"passed", analysis::load_balance_passed(balance)},
                         {"relative_force", json_quantity(balance.relative_force)},
                         {"relative_moment", json_quantity(balance.relative_moment)},
                         {"tolerance", json_quantity(balance.tolerance)}};
  body["governing"] = governing_forces_json(result);
  body["max_displacement"] = max_displacement_json(result);
  body["max_member_deflection"] = max_member_deflection_json(result);
  body["max_reactions"] = {
      {"mz", max_reaction_json(result, [](const NodalReaction& r) -> const std::optional<double>& { return r.mz; })},
      {"rx", max_reaction_json(result, [](const NodalReaction& r) -> const std::optional<double>& { return r.rx; })},
      {"ry", max_reaction_json(result, [](const NodalReaction& r) -> const std::optional<double>& { return r.ry; })}};
  body["max_rotation"] = max_rotation_json(result);
  if (result.second_order) {
    // The cast makes the count an unsigned JSON integer whatever type the result stores it in.
    body["second_order"] = {{"displacement_change", json_quantity(result.second_order->displacement_change)},
                            {"iterations", static_cast<std::uint64_t>(result.second_order->iterations)}};
  } else {
    body["second_order"] = nullptr;
  }
  return body;
}

}  // namespace corvalith::documents
