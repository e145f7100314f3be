#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis_error.hpp"
#include "corvalith/analysis/member_results.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/member_load_functions.hpp"
#include "member_record_parts.hpp"
#include "member_results.hpp"
#include "second_order_members.hpp"

namespace corvalith::analysis {
namespace {

using core::unexpected;

/// What one part contributes to its member.
struct PartRecord {
  fem::PiecewisePolynomial n, v, m, u, w;
  std::array<double, 6> local_forces{};
  std::array<double, 6> local_displacements{};
};

PartRecord part_record(const ElementView& e, const fem::ElementEndForces& forces, const fem::MemberLoadFunctions& f) {
  const auto& f6 = forces.local_forces;
  const auto& d = forces.local_displacements;
  const double p = e.axial_force;
  // An axial bar carries no initial displacements.
  const std::array<double, 6> imp = e.truss ? std::array<double, 6>{} : e.initial;
  const bool axial_bar = e.truss;
  const double delta = (d[4] - d[1]) + (imp[4] - imp[1]);
  const DeflectionSection section{
      e.ea, axial_bar ? 0.0 : e.ei, axial_bar ? 0.0 : e.shear_ratio, f.thermal_strain, f.thermal_curvature, axial_bar};

  PartRecord out;
  out.n = fem::polynomial_add_linear(fem::polynomial_scale(f.n, -1.0), -f6[0], 0.0);
  const fem::PiecewisePolynomial m0 = fem::polynomial_add_linear(f.m, -f6[2], f6[1] + p * delta / e.length);
  const fem::PiecewisePolynomial v0 = fem::polynomial_derivative(m0);
  MemberDisplacements first = member_deflection_from_curvature(out.n, v0, m0, section, d, e.length);
  const fem::PiecewisePolynomial w_imp = member_hermite_deflection(imp, axial_bar, e.length);
  // The deflection measured from the chord through the displaced ends of the part.
  const fem::PiecewisePolynomial from_chord =
      fem::polynomial_add_linear(fem::polynomial_combine(first.w, w_imp, 1.0), -(d[1] + imp[1]), -(delta / e.length));
  out.m = fem::polynomial_combine(m0, from_chord, p);
  out.v = fem::polynomial_derivative(out.m);
  // The axial displacement reads N, the section and the end values alone, as in the first integration.
  out.u = std::move(first.u);
  out.w = member_deflection(out.v, out.m, section, d, e.length);
  out.local_forces = f6;
  out.local_displacements = d;
  return out;
}

}  // namespace

core::Expected<MemberRecords, fem::FemError> second_order_member_results(const core::Model& model, const PartMap& parts,
                                                                         std::span<const fem::ElementRecord> records,
                                                                         const fem::CaseSolution& solution) {
  const RecordEndForces end_forces(records, solution);
  const fem::MemberLoadGroups loads = fem::group_loads_by_member(solution.element_loads);
  // The parts in record order, each found by its id; a later record of an id replaces an earlier one.
  std::vector<PartRecord> kept;
  kept.reserve(records.size());
  std::unordered_map<core::Id, std::size_t> position;
  position.reserve(records.size());
  // The parts of a member follow one another: the functions of no loads over one length serve
  // every unloaded part of that length after the first.
  fem::MemberLoadFunctions unloaded;
  std::optional<double> unloaded_length;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ElementView e = element_view(records[i]);
    const fem::ElementEndForces* forces = end_forces.of(i, e.member);
    if (forces == nullptr) return unexpected(missing_member(e.member));
    position.insert_or_assign(e.member, kept.size());
    const std::span<const fem::LocalMemberLoad> own = loads.of(e.member);
    if (!own.empty()) {
      kept.push_back(part_record(e, *forces, fem::member_load_functions(own, e.length)));
      continue;
    }
    if (unloaded_length != e.length) {
      unloaded = fem::member_load_functions(own, e.length);
      unloaded_length = e.length;
    }
    kept.push_back(part_record(e, *forces, unloaded));
  }

  MemberRecords out;
  // One set of lists serves every member, emptied before each.
  std::vector<PartRecord*> chain;
  std::vector<fem::PiecewisePolynomial> n, v, m, u, w;
  for (const auto& [member_id, part_ids] : parts) {
    chain.clear();
    for (const core::Id part : part_ids) {
      const auto found = position.find(part);
      if (found == position.end()) return unexpected(missing_member(member_id));
      chain.push_back(&kept[found->second]);
    }
    if (chain.empty()) return unexpected(missing_member(member_id));
    const auto points = core::member_end_points(model, member_id);
    const auto member = core::get_member(model, member_id);
    if (!points || !member) return unexpected(missing_member(member_id));
    const auto& [start, end] = *points;
    const double length = std::hypot(end.x - start.x, end.y - start.y);
    const double c = (end.x - start.x) / length;
    const double s = (end.y - start.y) / length;

    // Each part belongs to one member, so its functions can be handed over rather than copied.
    for (std::vector<fem::PiecewisePolynomial>* list : {&n, &v, &m, &u, &w}) {
      list->clear();
      list->reserve(chain.size());
    }
    for (PartRecord* part : chain) {
      n.push_back(std::move(part->n));
      v.push_back(std::move(part->v));
      m.push_back(std::move(part->m));
      u.push_back(std::move(part->u));
      w.push_back(std::move(part->w));
    }
    MemberDiagrams diagrams{join_part_functions(n, length), join_part_functions(v, length),
                            join_part_functions(m, length), length};
    const PartRecord& first = *chain.front();
    const PartRecord& last = *chain.back();
    MemberEndForces forces;
    forces.local = {first.local_forces[0], first.local_forces[1], first.local_forces[2],
                    last.local_forces[3],  last.local_forces[4],  last.local_forces[5]};
    forces.start =
        InternalForces{fem::polynomial_value_at_start(diagrams.n), fem::polynomial_value_at_start(diagrams.v),
                       fem::polynomial_value_at_start(diagrams.m)};
    forces.end = InternalForces{fem::polynomial_value_at_end(diagrams.n), fem::polynomial_value_at_end(diagrams.v),
                                fem::polynomial_value_at_end(diagrams.m)};
    const std::array<double, 6> end_displacements{first.local_displacements[0], first.local_displacements[1],
                                                  first.local_displacements[2], last.local_displacements[3],
                                                  last.local_displacements[4],  last.local_displacements[5]};
    MemberResult result{
        join_part_functions(u, length),     join_part_functions(w, length), start, length, c, s, end_displacements,
        core::is_axial_bar(model, **member)};
    out.end_forces[member_id] = forces;
    out.diagrams[member_id] = std::move(diagrams);
    out.results[member_id] = std::move(result);
  }
  return out;
}

}  // namespace corvalith::analysis
