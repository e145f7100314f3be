// The second-order road: sway and bow imperfections, then each case and combination iterated alone.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <type_traits>
#include <variant>

#include "analysis_error_internal.hpp"
#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/fem/second_order.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "equilibrium_internal.hpp"
#include "member_record_parts.hpp"
#include "member_results.hpp"
#include "result_map_internal.hpp"
#include "second_order.hpp"
#include "second_order_members.hpp"

namespace corvalith::analysis {
namespace {

using core::unexpected;

// In radians. rotation_warning compares with a strict greater-than, so exactly 0.1 passes, and
// going over it adds a warning to the result but does not fail the job.
constexpr double kRotationLimit = 0.1;

// One solution to make. source names the result and finds its sway value in the original model,
// while solved_case is the load case of the refined model that carries the loads. The two ids
// agree for a load case; for a combination solved_case is the case that combination_as_load_case
// added.
struct Job {
  ResultSource source;
  core::Id solved_case = 0;
};

// Wraps every model error met while preparing the refined model, so a failed combination, sway or
// bow step is reported in the same way as a failed subdivision.
AnalysisError subdivision_failed(core::ModelError error) {
  return AnalysisError{AnalysisError::SubdivisionFailed{std::move(error)}};
}

// Multiplies only the magnitudes of a copy of the load. Positions and extents stay, so a partial
// load of qy = -10 with f = 1.5 becomes -15 over the same stretch.
core::MemberLoadKind scaled_load(const core::MemberLoadKind& kind, double f) {
  return std::visit(
      [f](auto l) -> core::MemberLoadKind {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, core::UniformLoad> || std::is_same_v<T, core::PartialUniformLoad>) {
          l.qx = f * l.qx;
          l.qy = f * l.qy;
        } else if constexpr (std::is_same_v<T, core::LinearlyVaryingLoad>) {
          l.qx_start = f * l.qx_start;
          l.qy_start = f * l.qy_start;
          l.qx_end = f * l.qx_end;
          l.qy_end = f * l.qy_end;
        } else if constexpr (std::is_same_v<T, core::ConcentratedForceLoad>) {
          l.fx = f * l.fx;
          l.fy = f * l.fy;
        } else if constexpr (std::is_same_v<T, core::ConcentratedMomentLoad>) {
          l.mz = f * l.mz;
        } else {
          // This branch takes every remaining alternative, so a new load kind without these two
          // fields fails to compile here instead of passing through unscaled.
          l.delta_t_uniform = f * l.delta_t_uniform;
          l.delta_t_gradient = f * l.delta_t_gradient;
        }
        return l;
      },
      kind);
}

/// The horizontal companion of a load's vertical part, or none for a moment or thermal load.
std::optional<core::MemberLoadKind> sway_companion(const core::MemberLoadKind& kind, core::CoordinateSystem system,
                                                   double c, double s, double phi) {
  // Gives the global vertical part per unit of member length. With c = 0.6 and s = 0.8, a local qy
  // of -10 gives -6. A projected qy of -10 also gives -6, because it acts per unit of horizontal
  // length and is spread over the longer member; on a vertical member it gives zero.
  const auto vertical = [&](double qx, double qy) {
    switch (system) {
      case core::CoordinateSystem::Local:
        return qx * s + qy * c;
      case core::CoordinateSystem::Global:
        return qy;
      case core::CoordinateSystem::GlobalProjected:
        return qy * std::fabs(c);
    }
    return qy;
  };
  return std::visit(
      [&](auto l) -> std::optional<core::MemberLoadKind> {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, core::UniformLoad> || std::is_same_v<T, core::PartialUniformLoad>) {
          const double qv = vertical(l.qx, l.qy);
          // The minus sign turns a downward load into a push along positive x when phi is
          // positive: qv = -10 with phi = 0.005 gives 0.05. qv has to be read before qx and qy are
          // overwritten, and qy becomes zero because the original load stays in the case and
          // already carries the vertical part.
          l.qx = -phi * qv;
          l.qy = 0.0;
          return l;
        } else if constexpr (std::is_same_v<T, core::LinearlyVaryingLoad>) {
          const double qv_start = vertical(l.qx_start, l.qy_start);
          const double qv_end = vertical(l.qx_end, l.qy_end);
          l.qx_start = -phi * qv_start;
          l.qy_start = 0.0;
          l.qx_end = -phi * qv_end;
          l.qy_end = 0.0;
          return l;
        } else if constexpr (std::is_same_v<T, core::ConcentratedForceLoad>) {
          // A point force is not spread over a projection: both global forms use fy.
          const double fv = system == core::CoordinateSystem::Local ? l.fx * s + l.fy * c : l.fy;
          l.fx = -phi * fv;
          l.fy = 0.0;
          return l;
        } else {
          return std::nullopt;
        }
      },
      kind);
}

// Replaces an initial lean of the whole structure by horizontal loads of phi times the vertical
// ones, added to case k of the refined model. It covers nodal loads, member loads and, through the
// gravity vector, self-weight. An error returns at once and leaves the companions inserted so far
// in place.
core::Expected<void, core::ModelError> add_sway_companions(core::Model& refined, core::Id k, double phi) {
  // The loads are copied out before anything is inserted, so the loop does not walk a container
  // that is growing and no companion is itself taken for a load that needs one.
  std::vector<core::NodalLoad> nodal;
  for (const auto& [id, load] : refined.nodal_loads) {
    if (load.load_case_id == k && !(load.fy == 0.0)) nodal.push_back(load);
  }
  for (const core::NodalLoad& load : nodal) {
    // The next free id is asked for anew at each turn, since the previous insertion has used up
    // the last one.
    core::NodalLoad companion{core::next_nodal_load_id(refined), k, load.node_id, -phi * load.fy, 0.0, 0.0};
    CORVALITH_TRY_VOID(core::insert_nodal_load(refined, companion));
  }
  std::vector<core::MemberLoad> member;
  for (const auto& [id, load] : refined.member_loads) {
    if (load.load_case_id == k) member.push_back(load);
  }
  for (const core::MemberLoad& load : member) {
    CORVALITH_TRY(points, core::member_end_points(refined, load.member_id));
    const auto& [a, b] = points;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double c = (b.x - a.x) / length;
    const double s = (b.y - a.y) / length;
    auto kind = sway_companion(load.load, load.coordinate_system, c, s, phi);
    if (!kind) continue;
    // Always Global, whatever the system of the original: sway_companion has already resolved
    // local axes and projection, and keeping GlobalProjected here would apply the projection a
    // second time.
    core::MemberLoad companion{core::next_member_load_id(refined), k, load.member_id, core::CoordinateSystem::Global,
                               std::move(*kind)};
    CORVALITH_TRY_VOID(core::insert_member_load(refined, std::move(companion)));
  }
  CORVALITH_TRY(found, core::get_load_case(refined, k));
  core::LoadCase changed = *found;
  // Self-weight has no load record to copy, so gravity itself is tilted: {0, -9.81} with phi =
  // 0.005 becomes {0.04905, -9.81}.
  changed.gravity = {changed.gravity[0] - phi * changed.gravity[1], changed.gravity[1]};
  CORVALITH_TRY_VOID(core::replace_load_case(refined, std::move(changed)));
  return {};
}

// Reads the original model by the job's source, not the solved case, because the load case built
// for a combination carries a sway of zero. A combination therefore uses its own sway value, not
// those of its load cases.
core::Expected<double, core::ModelError> job_sway(const core::Model& model, const ResultSource& source) {
  if (source.kind == ResultSourceKind::LoadCase) {
    CORVALITH_TRY(found, core::get_load_case(model, source.id));
    return found->sway_imperfection;
  }
  CORVALITH_TRY(found, core::get_load_combination(model, source.id));
  return found->sway_imperfection;
}

// Lays a half sine of amplitude e0 over each whole member and gives every element its ends as six
// values: axial offset, transverse offset and slope at the start, then the same at the end. Axial
// bars and members without a bow get no entry.
core::Expected<fem::Imperfections, core::ModelError> bow_imperfections(const core::Model& model,
                                                                       const RefinedModel& refined) {
  constexpr double kPi = std::numbers::pi;
  fem::Imperfections map;
  for (const auto& [id, member] : model.members) {
    const double e0 = member.bow_imperfection;
    if (core::is_axial_bar(model, member) || e0 == 0.0) continue;
    CORVALITH_TRY(length, core::member_length(model, id));
    const double l = length;
    const auto parts = refined.parts.find(id);
    if (parts == refined.parts.end()) {
      return unexpected(core::ModelError{core::ModelErrorKind::DoesNotExist, {core::EntityKind::Member, id}});
    }
    const std::vector<core::Id>& list = parts->second;
    if (list.size() == 1) {
      // With a single element both ends lie on the chord, so the bow enters only through the end
      // slopes, e0 * pi / l and its negative. For e0 = 0.02 and l = 5 they are about 0.0126.
      map[list.front()] = {0.0, 0.0, e0 * kPi / l, 0.0, e0 * std::sin(kPi), -e0 * kPi / l};
      continue;
    }
    const double n = static_cast<double>(list.size());
    // Relies on the parts being listed from the member's start to its end and being equally long.
    // With l = 10 and four parts, j = 1 runs from 2.5 to 5, so its offsets go from about 0.707 *
    // e0 to e0. Neighbours evaluate the same expression at their common node and so agree there.
    for (std::size_t j = 0; j < list.size(); ++j) {
      const double xa = static_cast<double>(j) * l / n;
      // The last part ends at l itself, so rounding in the product and quotient cannot move it off
      // the member's end.
      const double xb = j + 1 == list.size() ? l : static_cast<double>(j + 1) * l / n;
      map[list[j]] = {0.0, e0 * std::sin(kPi * xa / l), e0 * (kPi / l) * std::cos(kPi * xa / l),
                      0.0, e0 * std::sin(kPi * xb / l), e0 * (kPi / l) * std::cos(kPi * xb / l)};
    }
  }
  return map;
}

// Searches the part lists one after another, which is enough for a call made at most once per
// warning. An id found in no list is returned unchanged.
core::Id owner_of(const PartMap& parts, core::Id part) {
  for (const auto& [member, list] : parts) {
    if (std::find(list.begin(), list.end(), part) != list.end()) return member;
  }
  return part;
}

// Finds the largest rotation over all elements and names the original member that owns it, so a
// job gets at most one warning of this kind. Only displacements from the solution count; the
// initial imperfections are left out.
std::optional<core::Diagnostic> rotation_warning(const fem::SecondOrderSolution& solved, const PartMap& parts) {
  const auto& forces = solved.solution.member_end_forces;
  const std::size_t count = std::min(solved.elements.size(), forces.size());
  double largest = 0.0;
  core::Id where = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ElementView e = element_view(solved.elements[i]);
    const auto& d = forces[i].local_displacements;
    // Both end rotations are tested, and also the rotation of the chord: a relative transverse
    // displacement of 0.3 over a length of 2.5 gives 0.12 and exceeds the limit even if the ends
    // hardly turn.
    for (const double value : {std::fabs(d[2]), std::fabs(d[5]), std::fabs((d[4] - d[1]) / e.length)}) {
      if (value > largest) {
        largest = value;
        where = e.member;
      }
    }
  }
  if (!(largest > kRotationLimit)) return std::nullopt;
  return core::Diagnostic{core::EntityRef{core::EntityKind::Member, owner_of(parts, where)},
                          "A rotation of " + core::fixed_number(largest, 3) + " rad exceeds the " +
                              core::plain_number(kRotationLimit) +
                              " rad limit of second-order theory (moderate rotations); the results are outside its "
                              "validity.",
                          core::Severity::Warning, core::DiagnosticCode::Fem105};
}

// Solves one job on the refined model, checks its equilibrium, and only then builds the result in
// terms of the original model. A failure at any stage returns an error and no partial result.
core::Expected<CaseResult, AnalysisError> solve_job(const core::Model& model, const RefinedModel& refined,
                                                    const Job& job, const fem::Imperfections& bow,
                                                    const fem::LinearSolver& solver,
                                                    const std::vector<core::Diagnostic>& warnings,
                                                    const std::shared_ptr<RecordArena>& arena) {
  const auto fem_failure = [&](const fem::FemError& e) {
    return fem_error_to_analysis_error(job.source, refined.parts, refined.model, e);
  };
  auto solved = fem::solve_with_axial_forces(refined.model, job.solved_case, model.analysis.second_order, bow, solver);
  if (!solved) return unexpected(fem_failure(std::move(solved).error()));
  const fem::CaseSolution& solution = solved->solution;
  const std::vector<double>* axial = &solved->axial_forces;

  // The moment of the axial forces on the sway of their elements, which the
  // first-order balance of loads and reactions does not see.
  const std::size_t count = std::min({solved->elements.size(), solution.member_end_forces.size(), axial->size()});
  double m2 = 0.0;
  double a2 = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const ElementView e = element_view(solved->elements[i]);
    const auto& d = solution.member_end_forces[i].local_displacements;
    // The axial force acts on the imperfect, displaced axis, so the initial offset between the
    // ends is added to the computed one. An axial force of -1000 with offsets of 0.02 and 0.005
    // contributes -25 to m2 and 25 to a2.
    const double delta = (d[4] - d[1]) + (e.initial[4] - e.initial[1]);
    const double t = (*axial)[i] * delta;
    m2 += t;
    a2 += std::fabs(t);
  }
  // The factor is 1.0 for combinations too, since their factors are already multiplied into the
  // loads of the solved case.
  LoadBalance balance = compute_load_balance(refined.model, {{job.solved_case, 1.0}}, solution);
  balance.moment_z = balance.moment_z - m2;
  balance.second_order_moment = m2;
  // The absolute sum enlarges the scale of the relative error, so second-order moments that cancel
  // in m2 still count towards the size of the moments involved.
  balance.moment_divisor = balance.moment_divisor + a2;
  // Has to be formed again, and before the check below, because both its numerator and its divisor
  // have changed. With a zero divisor the absolute moment stands in for the ratio.
  balance.relative_moment =
      balance.moment_divisor > 0.0 ? std::fabs(balance.moment_z) / balance.moment_divisor : std::fabs(balance.moment_z);
  if (!load_balance_passed(balance)) {
    return unexpected(AnalysisError{AnalysisError::EquilibriumFailed{job.source, balance}});
  }

  auto members = second_order_member_results(model, refined.parts, solved->elements, solution, arena);
  if (!members) return unexpected(fem_failure(std::move(members).error()));

  CaseResult result;
  result.source = job.source;
  result.second_order = SecondOrderInfo{solved->displacement_change, solved->residual, solved->iterations,
                                        model.analysis.second_order.member_subdivisions};
  result.warnings = warnings;
  // Added after the shared warnings are copied, so it appears only in the result of the job that
  // caused it.
  if (auto warning = rotation_warning(*solved, refined.parts)) result.warnings.push_back(std::move(*warning));
  result.model_revision = model.revision;
  // The nodes the subdivision added are left out.
  PackedIdMap<NodalDisplacement> own_nodes({}, arena);
  for (const auto& [node, displacement] : displacements_by_node(solution, solution.displacements)) {
    // The lookup goes to the original model, where only the nodes that existed before refinement
    // are found.
    if (core::get_node(model, node)) own_nodes.insert_or_assign(node, displacement);
  }
  result.displacements = result_map(std::move(own_nodes));
  result.reactions = reactions_by_node(solution);
  result.member_end_forces = result_map(std::move(members->end_forces));
  result.member_diagrams = result_map(std::move(members->diagrams));
  result.member_results = result_map(std::move(members->results));
  result.equilibrium = balance;
  result.order = core::AnalysisOrder::SecondOrder;
  result.state = ResultState::Complete;
  return result;
}

}  // namespace

// Sums the factored loads of a combination into one new load case of the refined model and returns
// its id. Second-order results cannot be superposed, since the axial forces change the stiffness,
// so the loads must be combined before the solution and not the results after it.
core::Expected<core::Id, core::ModelError> combination_as_load_case(RefinedModel& refined, core::Id combination_id) {
  core::Model& model = refined.model;
  CORVALITH_TRY(found, core::get_load_combination(model, combination_id));
  const core::LoadCombination combination = *found;
  const core::Id k = core::next_load_case_id(model);

  core::LoadCase combined;
  combined.id = k;
  combined.name = combination.name + " (combined)";
  combined.description = "";
  combined.category = std::nullopt;
  combined.active = true;
  combined.include_self_weight = false;
  combined.gravity = {0.0, 0.0};
  // The sway of the combination is applied later from job_sway, and the sway values of the single
  // cases are not carried over.
  combined.sway_imperfection = 0.0;
  std::vector<std::pair<core::NodalLoad, double>> nodal;
  std::vector<std::pair<core::MemberLoad, double>> member;
  for (const core::CombinationFactor& factor : combination.factors) {
    const double f = factor.factor;
    CORVALITH_TRY(load_case, core::get_load_case(model, factor.load_case_id));
    const core::LoadCase& lc = *load_case;
    // A case without self-weight adds nothing to the gravity, even if it holds a gravity vector.
    // One with {0, -9.81} and a factor of 1.35 adds about -13.24 to the vertical part.
    if (lc.include_self_weight) {
      combined.include_self_weight = true;
      combined.gravity[0] += f * lc.gravity[0];
      combined.gravity[1] += f * lc.gravity[1];
    }
    for (const auto& [node, d] : lc.support_displacements) {
      // The first case that moves a node creates its entry and later ones add to it, so
      // settlements of the same node are summed with their factors.
      core::SupportDisplacement& sum = combined.support_displacements[node];
      sum.ux += f * d.ux;
      sum.uy += f * d.uy;
      sum.rz += f * d.rz;
    }
    // Loads are gathered with their factors first and inserted after the loop, so the model's load
    // containers do not change while they are being walked.
    for (const auto& [id, load] : model.nodal_loads) {
      if (load.load_case_id == factor.load_case_id) nodal.emplace_back(load, f);
    }
    for (const auto& [id, load] : model.member_loads) {
      if (load.load_case_id == factor.load_case_id) member.emplace_back(load, f);
    }
  }
  // The case goes in before its loads, so that k exists by the time loads naming it are inserted.
  CORVALITH_TRY_VOID(core::insert_load_case(model, std::move(combined)));
  for (const auto& [load, f] : nodal) {
    core::NodalLoad copy{core::next_nodal_load_id(model), k, load.node_id, f * load.fx, f * load.fy, f * load.mz};
    CORVALITH_TRY_VOID(core::insert_nodal_load(model, copy));
  }
  for (const auto& [load, f] : member) {
    // The coordinate system is kept because scaling changes only the size of a load, not the axes
    // it is given in.
    core::MemberLoad copy{core::next_member_load_id(model), k, load.member_id, load.coordinate_system,
                          scaled_load(load.load, f)};
    CORVALITH_TRY_VOID(core::insert_member_load(model, std::move(copy)));
  }
  return k;
}

// Prepares one refined model for all jobs, then solves them one by one on it. The first error ends
// the analysis and drops the results already made.
core::Expected<AnalysisResults, AnalysisError> analyze_second_order(const core::Model& model,
                                                                    const std::vector<core::Id>& load_case_ids,
                                                                    const std::vector<core::Id>& load_combination_ids,
                                                                    const std::vector<core::Diagnostic>& warnings) {
  auto refined = refine_model(model, model.analysis.second_order.member_subdivisions);
  if (!refined) return unexpected(subdivision_failed(std::move(refined).error()));

  std::vector<Job> jobs;
  jobs.reserve(load_case_ids.size() + load_combination_ids.size());
  // A load case keeps its id in the refined model, so it serves as both source and solved case.
  for (const core::Id c : load_case_ids) jobs.push_back(Job{{ResultSourceKind::LoadCase, c}, c});
  for (const core::Id combination : load_combination_ids) {
    auto k = combination_as_load_case(*refined, combination);
    if (!k) return unexpected(subdivision_failed(std::move(k).error()));
    jobs.push_back(Job{{ResultSourceKind::LoadCombination, combination}, *k});
  }
  // Must run after all combinations are built. They copy the loads of their cases, so companions
  // added earlier would be copied along and the combination would receive the sway of its cases on
  // top of its own.
  for (const Job& job : jobs) {
    const auto phi = job_sway(model, job.source);
    if (!phi) return unexpected(subdivision_failed(phi.error()));
    if (*phi == 0.0) continue;
    if (auto added = add_sway_companions(refined->model, job.solved_case, *phi); !added) {
      return unexpected(subdivision_failed(std::move(added).error()));
    }
  }
  // The bow depends on the members and not on the loads, so one map serves every job.
  const auto bow = bow_imperfections(model, *refined);
  if (!bow) return unexpected(subdivision_failed(bow.error()));

  const fem::SparseCholeskySolver solver = fem::default_sparse_cholesky_solver();
  AnalysisResults results;
  // All results pack their records into this one arena and share its ownership.
  const std::shared_ptr<RecordArena> arena = make_record_arena();
  for (const Job& job : jobs) {
    CORVALITH_TRY(result, solve_job(model, *refined, job, *bow, solver, warnings, arena));
    // Cases and combinations go into separate maps, so a case and a combination with the same id
    // do not overwrite each other.
    auto& target = job.source.kind == ResultSourceKind::LoadCase ? results.results : results.combination_results;
    target.insert_or_assign(job.source.id, std::move(result));
  }
  return results;
}

}  // namespace corvalith::analysis
