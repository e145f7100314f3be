// Buckling of one case or combination: its reference state, the modes found and each mode's member shapes.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <vector>

#include "analysis_error_internal.hpp"
#include "buckling.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/core/validator.hpp"
#include "equilibrium_internal.hpp"
#include "member_record_parts.hpp"
#include "member_results.hpp"
#include "result_map_internal.hpp"
#include "static_analysis_internal.hpp"

namespace corvalith::analysis {
namespace {

using core::unexpected;

}  // namespace

// Solves the cases one by one on the same prepared problem, in the order of the factors, and keeps
// each factor unapplied beside its solution. A case listed twice is solved twice and gives two
// entries. The returned list owns the solutions that cases_with_factors refers to.
core::Expected<std::vector<FactoredSolution>, fem::FemError> solve_combination_cases(
    const std::vector<core::CombinationFactor>& factors, const fem::PreparedProblem& problem,
    const core::Model& model) {
  std::vector<FactoredSolution> solved;
  solved.reserve(factors.size());
  for (const core::CombinationFactor& factor : factors) {
    CORVALITH_TRY(solution, fem::solve_load_case(problem, model, factor.load_case_id));
    solved.push_back(FactoredSolution{factor.load_case_id, factor.factor, std::move(solution)});
  }
  return solved;
}

// Each term gets its solution through std::cref, which spares copying whole solutions. `solved`
// must therefore outlive the terms, and must not grow or shrink while they are in use, since that
// could move its entries.
std::vector<fem::SuperposeTerm> cases_with_factors(const std::vector<FactoredSolution>& solved) {
  std::vector<fem::SuperposeTerm> terms;
  terms.reserve(solved.size());
  for (const FactoredSolution& entry : solved) {
    terms.push_back(fem::SuperposeTerm{entry.load_case_id, entry.factor, std::cref(entry.solution)});
  }
  return terms;
}

// Draws on two models: the geometry and the bar flag come from the model the caller gave, while
// the parts are looked up among the elements of the problem prepared from the subdivided one.
core::Expected<std::vector<MemberShapePlan>, fem::FemError> member_shape_plans(const core::Model& model,
                                                                               const RefinedModel& refined,
                                                                               const fem::PreparedProblem& problem) {
  std::vector<MemberShapePlan> plans;
  plans.reserve(refined.parts.size());
  for (const auto& [member_id, parts] : refined.parts) {
    const auto member = core::get_member(model, member_id);
    const auto points = core::member_end_points(model, member_id);
    // A member without parts is refused too, as its plan would leave no functions to join over its
    // length.
    if (!member || !points || parts.empty()) return unexpected(missing_member(member_id));
    MemberShapePlan plan;
    plan.member = member_id;
    plan.axial_bar = core::is_axial_bar(model, **member);
    const auto& [start, end] = *points;
    plan.start = start;
    plan.length = std::hypot(end.x - start.x, end.y - start.y);
    // The direction of local x in global axes: from (0, 0) to (3, 4) the length is 5, cos is 0.6
    // and sin is 0.8. The divisions need two distinct end points.
    plan.cos = (end.x - start.x) / plan.length;
    plan.sin = (end.y - start.y) / plan.length;
    for (const core::Id part : parts) {
      const fem::ElementRecord* record = fem::find_element(problem.elements, part);
      // The error names the member and not the part, whose id may not exist in the given model.
      if (record == nullptr) return unexpected(missing_member(member_id));
      // The distance from the first record is the element's index. buckling_member_mode_shapes
      // uses it to index the end displacements of an eigenpair, so those must stand in the same
      // order as `problem.elements`.
      plan.parts.push_back({static_cast<std::size_t>(record - problem.elements.data()), element_view(*record).length});
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}

// Makes the displacement functions of each part from its six end displacements, over the part's
// own length, then joins them into one function over the whole member. The parts must stand in
// order from start to end, both for the joining and for the choice of the end values.
core::Expected<MemberResult, fem::FemError> buckling_member_mode_shapes(const MemberShapePlan& plan,
                                                                        const fem::BucklingEigenpair& pair) {
  std::vector<fem::PiecewisePolynomial> u;
  std::vector<fem::PiecewisePolynomial> w;
  u.reserve(plan.parts.size());
  w.reserve(plan.parts.size());
  std::array<double, 6> ends{};
  for (std::size_t i = 0; i < plan.parts.size(); ++i) {
    const std::size_t element = plan.parts[i].element;
    // The index was taken from the problem's elements but is used on a list of the eigenpair; a
    // list that is too short becomes an error here instead of a read past its end.
    if (element >= pair.element_end_displacements.size()) return unexpected(missing_member(plan.member));
    const std::array<double, 6>& d = pair.element_end_displacements[element].displacements;
    MemberDisplacements shape = member_hermite_displacements(d, plan.axial_bar, plan.parts[i].length);
    u.push_back(std::move(shape.u));
    w.push_back(std::move(shape.w));
    // The first part supplies the three values at the member's start and the last part the three
    // at its end: with three parts, d[0..2] of part 0 and d[3..5] of part 2. With a single part
    // both conditions hold and all six come from it.
    if (i == 0) std::copy(d.begin(), d.begin() + 3, ends.begin());
    if (i + 1 == plan.parts.size()) std::copy(d.begin() + 3, d.end(), ends.begin() + 3);
  }
  // The values are matched to the fields of MemberResult by position. Length, cos and sin are all
  // doubles, so exchanging them would still compile.
  return MemberResult{join_part_functions(u, plan.length),
                      join_part_functions(w, plan.length),
                      plan.start,
                      plan.length,
                      plan.cos,
                      plan.sin,
                      ends,
                      plan.axial_bar};
}

// `own_values[i]` is the value of the unknown `numbering.dof_map.dofs[i]`, so both must have been
// picked with the same list of indices. A mode without plans gets nodal displacements and no
// member shapes.
core::Expected<BucklingMode, fem::FemError> buckling_mode_result(const fem::BucklingEigenpair& pair,
                                                                 std::span<const double> own_values,
                                                                 const fem::CaseSolution& numbering,
                                                                 std::span<const MemberShapePlan> plans) {
  BucklingMode mode;
  mode.displacements = result_map(displacements_by_node(numbering, own_values));
  for (const MemberShapePlan& plan : plans) {
    CORVALITH_TRY(shape, buckling_member_mode_shapes(plan, pair));
    mode.member_shapes.emplace(plan.member, shape);
  }
  mode.load_factor = pair.critical_factor;
  mode.residual = pair.residual;
  mode.uncertainty = pair.uncertainty;
  return mode;
}

// Gives the positions of the unknowns whose node exists in the given model, in ascending order.
// With model nodes 1 and 3 and unknowns at nodes 1, 1, 2 and 3, the result is 0, 1 and 3.
std::vector<std::size_t> own_node_equations(const fem::DofMap& map, const core::Model& model) {
  std::vector<std::size_t> own;
  own.reserve(map.size());
  // Both ascend by node: one walk pairs them.
  auto node = model.nodes.begin();
  for (std::size_t i = 0; i < map.size(); ++i) {
    const core::Id id = map.dofs[i].node;
    while (node != model.nodes.end() && node->first < id) ++node;
    // The iterator stays on a matched node, because the node's further unknowns follow with the
    // same id. It never moves back, so an unknown out of order would be missed.
    if (node != model.nodes.end() && node->first == id) own.push_back(i);
  }
  return own;
}

// The modes come out in the order of the eigenpairs, which is also what numbers them.
core::Expected<std::vector<BucklingMode>, fem::FemError> collect_buckling_modes(const fem::BucklingSolution& solution,
                                                                                const core::Model& model,
                                                                                const RefinedModel& refined,
                                                                                const fem::PreparedProblem& problem,
                                                                                BucklingModeContents contents) {
  std::vector<BucklingMode> modes;
  // Having no eigenpairs is a valid outcome and gives an empty list. Returning before the plans
  // are made means that no member lookup can fail for it.
  if (solution.eigenpairs.empty()) return modes;
  // What does not change from mode to mode is looked up once: the unknowns of the model's own
  // nodes (those the subdivision added are not shown), each member's geometry and the records
  // of its parts; without member shapes no member is planned, and a mode has its nodal
  // displacements alone.
  CORVALITH_TRY(plans, contents == BucklingModeContents::MemberShapes ? member_shape_plans(model, refined, problem)
                                                                      : std::vector<MemberShapePlan>{});
  const std::vector<std::size_t> own = own_node_equations(solution.dof_map, model);
  // Only the unknowns of this solution are filled in: it serves displacements_by_node as a
  // numbering, and the values are passed beside it.
  fem::CaseSolution numbering;
  numbering.dof_map.dofs.reserve(own.size());
  for (const std::size_t i : own) numbering.dof_map.dofs.push_back(solution.dof_map.dofs[i]);
  std::vector<double> values;
  values.reserve(own.size());
  modes.reserve(solution.eigenpairs.size());
  for (const fem::BucklingEigenpair& pair : solution.eigenpairs) {
    // One buffer serves all modes; its contents hold only until the next pass, so each mode has to
    // be finished before then.
    values.clear();
    for (const std::size_t i : own) {
      // `own` ascends, so once one index lies past the end of the vector the later ones do too,
      // and the loop can stop.
      if (i >= pair.mode_vector.size()) break;
      values.push_back(pair.mode_vector[i]);
    }
    CORVALITH_TRY(mode, buckling_mode_result(pair, values, numbering, plans));
    modes.push_back(std::move(mode));
  }
  return modes;
}

// Brings the solver's output back to the given model: part forces become one force per member,
// modes are limited to the model's own nodes, and the revision is that of the given model and not
// of the subdivided one.
core::Expected<BucklingResult, fem::FemError> build_buckling_result(
    const core::Model& model, const RefinedModel& refined, const fem::PreparedProblem& problem,
    const ResultSource& source, std::uint32_t member_subdivisions, const fem::BucklingSolution& solution,
    const std::vector<core::Diagnostic>& warnings, BucklingModeContents contents) {
  // The forces by part id, the last of a repeated id counting: the records' order ascends.
  std::vector<fem::MemberAxialForce> by_part = solution.axial_forces;
  // Compares ids alone. Entries with the same id count as equal whatever their forces, which lets
  // force_of search with a dummy force of 0.0.
  const auto by_member = [](const fem::MemberAxialForce& a, const fem::MemberAxialForce& b) {
    return a.member < b.member;
  };
  // The sort has to be stable: an ordinary one could exchange entries with the same id, and the
  // last one given would no longer be the one that counts.
  if (!std::is_sorted(by_part.begin(), by_part.end(), by_member)) {
    std::stable_sort(by_part.begin(), by_part.end(), by_member);
  }
  const auto force_of = [&](core::Id part) {
    // Finds the first entry past the id and steps back one. With ids 4, 7, 7 and 9, part 7 stops
    // at 9 and takes the second 7; part 5 stops at the first 7, steps back to 4, and yields NaN
    // because the ids differ.
    const auto after = std::upper_bound(by_part.begin(), by_part.end(), fem::MemberAxialForce{part, 0.0}, by_member);
    return after == by_part.begin() || std::prev(after)->member != part ? std::nan("") : std::prev(after)->force;
  };
  BucklingResult result;
  for (const auto& [member, parts] : refined.parts) {
    // The member's force is the plain mean of its parts: -10, -20 and -30 N give -20 N. A part
    // without a force makes the mean NaN, so the gap stays visible instead of passing for a
    // smaller force; an empty list gives 0.0 / 0.0, NaN as well.
    double sum = 0.0;
    for (const core::Id part : parts) sum += force_of(part);
    result.reference_axial_forces[member] = sum / static_cast<double>(parts.size());
  }
  CORVALITH_TRY(modes, collect_buckling_modes(solution, model, refined, problem, contents));
  result.source = source;
  result.modes = std::move(modes);
  result.warnings = warnings;
  result.model_revision = model.revision;
  result.member_subdivisions = member_subdivisions;
  result.state = ResultState::Complete;
  result.factor_count =
      BucklingCount{solution.factor_count.count, solution.factor_count.below, solution.factor_count.short_list};
  if (solution.rounded_compression) {
    result.rounded_compression =
        RoundedCompression{solution.rounded_compression->largest, solution.rounded_compression->force_scale};
  }
  return result;
}

// Runs in a fixed order: validate, subdivide, solve the reference state, check its balance, find
// the modes, build the result. The first stage that fails ends the analysis with its error. From
// the preparation on, finite-element errors pass through `fem_failure`, which turns part ids and
// internal nodes back into the caller's members.
core::Expected<BucklingResult, AnalysisError> analyze_buckling_with(const core::Model& model, ResultSourceKind kind,
                                                                    core::Id id, std::uint32_t modes,
                                                                    std::uint32_t member_subdivisions,
                                                                    BucklingModeContents contents) {
  const ResultSource source{kind, id};
  const bool is_case = kind == ResultSourceKind::LoadCase;
  // The id goes into one of the two lists and the other stays empty, so validation is asked about
  // this case or this combination alone.
  std::vector<core::Diagnostic> diagnostics =
      core::validate_for_analysis(model, is_case ? std::vector<core::Id>{id} : std::vector<core::Id>{},
                                  is_case ? std::vector<core::Id>{} : std::vector<core::Id>{id});
  // The diagnostics are moved away only on the failing path; otherwise they are still needed for
  // the warnings of the result.
  if (core::has_errors(diagnostics)) {
    return unexpected(AnalysisError{AnalysisError::ValidationFailed{std::move(diagnostics)}});
  }
  auto refined = refine_model(model, member_subdivisions);
  if (!refined) return unexpected(AnalysisError{AnalysisError::SubdivisionFailed{std::move(refined).error()}});
  // Reads `refined` by reference, so it can be called only after the subdivision has succeeded.
  const auto fem_failure = [&](fem::FemError e) {
    return fem_error_to_analysis_error(source, refined->parts, refined->model, std::move(e));
  };
  const core::Model& subdivided = refined->model;
  auto problem = fem::prepare_problem(subdivided);
  if (!problem) return unexpected(fem_failure(std::move(problem).error()));

  // The weights must describe the same loading as `reference`, since the balance compares the two:
  // a case has weight 1.0, a combination one weight per factor.
  std::vector<WeightedCase> weights;
  std::optional<fem::CaseSolution> reference;
  if (is_case) {
    weights.emplace_back(id, 1.0);
    auto solution = fem::solve_load_case(*problem, subdivided, id);
    if (!solution) return unexpected(fem_failure(std::move(solution).error()));
    reference = std::move(solution).value();
  } else {
    const auto combination = core::get_load_combination(model, id);
    if (!combination) {
      return unexpected(fem_failure(
          fem::FemError{fem::FemError::MissingEntity{core::EntityRef{core::EntityKind::LoadCombination, id}}}));
    }
    const std::vector<core::CombinationFactor> factors = (*combination)->factors;
    for (const core::CombinationFactor& f : factors) weights.emplace_back(f.load_case_id, f.factor);
    // One case with a factor of exactly 1.0 is that case itself, so its solution is used directly
    // and no superposition is needed. A single factor of 1.5, or two cases, takes the other
    // branch.
    if (factors.size() == 1 && factors.front().factor == 1.0) {
      auto solution = fem::solve_load_case(*problem, subdivided, factors.front().load_case_id);
      if (!solution) return unexpected(fem_failure(std::move(solution).error()));
      reference = std::move(solution).value();
    } else {
      // Must stay alive until the superposition has returned, because the terms refer to the
      // solutions it holds.
      auto solved = solve_combination_cases(factors, *problem, subdivided);
      if (!solved) return unexpected(fem_failure(std::move(solved).error()));
      const std::vector<fem::SuperposeTerm> terms = cases_with_factors(*solved);
      auto solution = fem::superpose_solutions(*problem, subdivided, terms);
      if (!solution) return unexpected(fem_failure(std::move(solution).error()));
      reference = std::move(solution).value();
    }
  }

  // The check has to come before the buckling solver, which takes the reference state over by
  // move; afterwards its contents can no longer be relied on.
  const LoadBalance balance = compute_load_balance(subdivided, weights, *reference);
  if (!load_balance_passed(balance)) {
    return unexpected(AnalysisError{AnalysisError::EquilibriumFailed{source, balance}});
  }
  // Member shapes are made from every element's end displacements, and only for them.
  const fem::ModeContents mode_contents =
      contents == BucklingModeContents::MemberShapes ? fem::ModeContents::ElementEnds : fem::ModeContents::VectorOnly;
  // The reference state is let go once its axial forces are taken: nothing after needs it.
  auto buckling = fem::linear_buckling(*problem, std::move(*reference), modes, mode_contents);
  if (!buckling) return unexpected(fem_failure(std::move(buckling).error()));

  // Validation found no errors at this point, but what it warned about still travels with the
  // result.
  const std::vector<core::Diagnostic> warnings = warning_diagnostics(diagnostics, core::Severity::Warning);
  auto result =
      build_buckling_result(model, *refined, *problem, source, member_subdivisions, *buckling, warnings, contents);
  if (!result) return unexpected(fem_failure(std::move(result).error()));
  return std::move(result).value();
}

// The number of parts per member comes from the second-order settings, so changing that setting
// for second-order analysis also changes the subdivision used for buckling.
core::Expected<BucklingResult, AnalysisError> analyze_buckling(const core::Model& model, ResultSourceKind kind,
                                                               core::Id id, std::uint32_t modes,
                                                               BucklingModeContents contents) {
  return analyze_buckling_with(model, kind, id, modes, model.analysis.second_order.member_subdivisions, contents);
}

}  // namespace corvalith::analysis
