// The first-order road: the requested cases solved once each, combinations superposed, all checked.

#include "corvalith/analysis/static_analysis.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/fem/recovery_plan.hpp"
#include "corvalith/fem/superpose.hpp"
#include "equilibrium_internal.hpp"
#include "member_results.hpp"
#include "result_map_internal.hpp"
#include "second_order.hpp"
#include "static_analysis_internal.hpp"

namespace corvalith::analysis {
namespace {

using core::unexpected;

AnalysisError fem_failure(std::optional<ResultSource> subject, fem::FemError error) {
  return AnalysisError{AnalysisError::Fem{subject, std::move(error)}};
}

fem::FemError missing(core::EntityKind kind, core::Id id) {
  return fem::FemError{fem::FemError::MissingEntity{core::EntityRef{kind, id}}};
}

}  // namespace

std::set<core::Id> sorted_unique_case_ids(const std::vector<core::Id>& ids) {
  return {ids.begin(), ids.end()};
}

std::set<core::Id> combination_case_ids(const core::Model& model, const std::vector<core::Id>& combination_ids) {
  std::set<core::Id> cases;
  for (const core::Id id : combination_ids) {
    const auto combination = core::get_load_combination(model, id);
    if (!combination) continue;
    for (const core::CombinationFactor& factor : (*combination)->factors) cases.insert(factor.load_case_id);
  }
  return cases;
}

std::vector<core::Diagnostic> warning_diagnostics(const std::vector<core::Diagnostic>& diagnostics,
                                                  core::Severity severity) {
  std::vector<core::Diagnostic> kept;
  for (const core::Diagnostic& d : diagnostics) {
    if (d.severity == severity) kept.push_back(d);
  }
  return kept;
}

core::Expected<CaseResult, fem::FemError> build_case_result(
    const core::Model& model, const fem::PreparedProblem& problem, const ResultSource& source,
    const fem::CaseSolution& solution, const LoadBalance& balance, const std::vector<core::Diagnostic>& warnings,
    std::span<const ElementMemberFacts> facts, const SharedResultStorage& storage) {
  CORVALITH_TRY(members, linear_member_results(problem.elements, facts, storage, solution));
  CaseResult result;
  result.source = source;
  result.warnings = warnings;
  result.model_revision = model.revision;
  result.displacements = result_map(displacements_by_node(solution, solution.displacements, storage.arena));
  result.reactions = reactions_by_node(solution);
  result.member_end_forces = result_map(std::move(members.end_forces));
  result.member_diagrams = result_map(std::move(members.diagrams));
  result.member_results = result_map(std::move(members.results));
  result.equilibrium = balance;
  result.order = core::AnalysisOrder::FirstOrder;
  result.state = ResultState::Complete;
  return result;
}

core::Expected<CheckedSolution, AnalysisError> combination_solution(
    const core::Model& model, const fem::PreparedProblem& problem, core::Id combination_id,
    const std::map<core::Id, fem::CaseSolution>& solutions, const fem::RecoveryPlan* plan,
    const BalanceMembers* members, std::vector<fem::ElementEndForces> room) {
  const ResultSource source{ResultSourceKind::LoadCombination, combination_id};
  const auto combination = core::get_load_combination(model, combination_id);
  if (!combination) {
    return unexpected(fem_failure(source, missing(core::EntityKind::LoadCombination, combination_id)));
  }
  std::vector<fem::SuperposeTerm> terms;
  std::vector<WeightedCase> weights;
  for (const core::CombinationFactor& factor : (*combination)->factors) {
    const auto stored = solutions.find(factor.load_case_id);
    if (stored == solutions.end()) {
      return unexpected(fem_failure(source, missing(core::EntityKind::LoadCase, factor.load_case_id)));
    }
    terms.push_back(fem::SuperposeTerm{factor.load_case_id, factor.factor, std::cref(stored->second)});
    weights.emplace_back(factor.load_case_id, factor.factor);
  }
  auto solution = fem::superpose_solutions(problem, model, terms, plan, std::move(room));
  if (!solution) return unexpected(fem_failure(source, std::move(solution).error()));
  const LoadBalance balance = compute_load_balance(model, weights, *solution, problem.case_loads, members);
  if (!load_balance_passed(balance)) {
    return unexpected(AnalysisError{AnalysisError::EquilibriumFailed{source, balance}});
  }
  return CheckedSolution{source, std::move(solution).value(), balance};
}

core::Expected<AnalysisResults, AnalysisError> analyze_static(const core::Model& model,
                                                              const std::vector<core::Id>& load_case_ids,
                                                              const std::vector<core::Id>& load_combination_ids,
                                                              core::AnalysisOrder order) {
  std::vector<core::Diagnostic> diagnostics = core::validate_for_analysis(model, load_case_ids, load_combination_ids);
  if (core::has_errors(diagnostics)) {
    return unexpected(AnalysisError{AnalysisError::ValidationFailed{std::move(diagnostics)}});
  }
  const std::vector<core::Diagnostic> warnings = warning_diagnostics(diagnostics, core::Severity::Warning);
  if (order == core::AnalysisOrder::SecondOrder)
    return analyze_second_order(model, load_case_ids, load_combination_ids, warnings);

  auto problem = fem::prepare_problem(model);
  if (!problem) return unexpected(fem_failure(std::nullopt, std::move(problem).error()));

  std::set<core::Id> needed = sorted_unique_case_ids(load_case_ids);
  const std::set<core::Id> requested = needed;
  needed.merge(combination_case_ids(model, load_combination_ids));
  if (needed.empty()) {
    // Nothing to solve, yet a stiffness that cannot be factorised is still an error.
    if (auto factorized = fem::ensure_factorized(*problem); !factorized) {
      return unexpected(fem_failure(std::nullopt, std::move(factorized).error()));
    }
  }

  // Every case is solved before any is recovered, and the factorisation is freed in between,
  // so that neither the end forces nor the member records share the peak with the factor.
  std::vector<fem::SolvedLoadCase> solved;
  solved.reserve(needed.size());
  // Only solves run until the release, so K_ff can be lent to the factorisation in half its room.
  // Factorised before any case's loads are assembled, which then do not share its peak; a failure
  // waits in the problem for the first case to report, after that case's own load errors.
  if (!needed.empty()) fem::factorize_lending_stiffness(*problem);
  std::optional<AnalysisError> solve_failure;
  for (const core::Id c : needed) {
    auto displacements = fem::solve_load_case_displacements(*problem, model, c);
    if (!displacements) {
      solve_failure = fem_failure(ResultSource{ResultSourceKind::LoadCase, c}, std::move(displacements).error());
      break;
    }
    solved.push_back(std::move(displacements).value());
  }
  fem::release_factorization(*problem);
  // What recovery and the balances read of the records and members, worked out once for every case and
  // combination below; a single recovery would only hold it beside its own work. Made after the factor is
  // freed and freed with the stiffness once the last solution is recovered, before its member records.
  std::optional<fem::RecoveryPlan> plan;
  std::optional<BalanceMembers> balance_members_table;
  if (solved.size() + load_combination_ids.size() > 1) {
    plan = fem::recovery_plan(*problem);
    balance_members_table = balance_members(model, problem->dof_map);
  }
  const fem::RecoveryPlan* plan_of = plan ? &*plan : nullptr;
  const BalanceMembers* members_of = balance_members_table ? &*balance_members_table : nullptr;

  // Each result is built as soon as its solution is checked, so that one end-force list serves every
  // recovery in turn; a case solution is kept, without its end forces, while a combination still reads it.
  // A result that cannot be built is reported only once every check that came before it has passed.
  std::map<core::Id, std::size_t> combination_uses;
  for (const core::Id k : load_combination_ids) {
    if (const auto combination = core::get_load_combination(model, k)) {
      for (const core::CombinationFactor& factor : (*combination)->factors) ++combination_uses[factor.load_case_id];
    }
  }
  const std::vector<ElementMemberFacts> facts = element_member_facts(model, problem->elements);
  const SharedResultStorage storage = shared_result_storage(problem->elements, facts);
  std::vector<fem::ElementEndForces> room;
  std::optional<AnalysisError> build_failure;
  AnalysisResults results;
  // Once the last solution is recovered, what recovery reads is freed before that solution's members are made.
  const auto recovery_done = [&] {
    problem->blocks = fem::StiffnessBlocks{};
    plan.reset();
    balance_members_table.reset();
  };
  // Builds the result into `into`, or keeps the first failure, and hands back the solution's end-force list.
  const auto build = [&](const ResultSource& source, fem::CaseSolution& solution, const LoadBalance& balance,
                         std::map<core::Id, CaseResult>& into) {
    if (!build_failure) {
      auto result = build_case_result(model, *problem, source, solution, balance, warnings, facts, storage);
      if (result) {
        into.insert_or_assign(source.id, std::move(result).value());
      } else {
        build_failure = fem_failure(source, std::move(result).error());
      }
    }
    return std::exchange(solution.member_end_forces, {});
  };

  // The cases solved before a failed one are still checked first, as one case at a time would.
  std::map<core::Id, fem::CaseSolution> solutions;
  for (fem::SolvedLoadCase& one : solved) {
    const core::Id c = one.load_case_id;
    const ResultSource source{ResultSourceKind::LoadCase, c};
    const bool last = &one == &solved.back() && !solve_failure && load_combination_ids.empty();
    auto solution = plan_of != nullptr ? fem::recover_load_case(*problem, std::move(one), *plan_of, std::move(room))
                                       : fem::recover_load_case(*problem, std::move(one));
    if (!solution) return unexpected(fem_failure(source, std::move(solution).error()));
    const LoadBalance balance = compute_load_balance(model, {{c, 1.0}}, *solution, problem->case_loads, members_of);
    if (!load_balance_passed(balance)) {
      return unexpected(AnalysisError{AnalysisError::EquilibriumFailed{source, balance}});
    }
    if (last) recovery_done();
    room = requested.contains(c) ? build(source, *solution, balance, results.results)
                                 : std::exchange(solution->member_end_forces, {});
    if (combination_uses[c] > 0) solutions.insert_or_assign(c, std::move(solution).value());
  }
  if (solve_failure) return unexpected(std::move(*solve_failure));
  solved = {};
  for (std::size_t i = 0; i < load_combination_ids.size(); ++i) {
    const core::Id k = load_combination_ids[i];
    CORVALITH_TRY(checked, combination_solution(model, *problem, k, solutions, plan_of, members_of, std::move(room)));
    if (i + 1 == load_combination_ids.size()) recovery_done();
    room = build(checked.source, checked.solution, checked.balance, results.combination_results);
    // The case solutions no later combination reads are freed.
    for (const core::CombinationFactor& factor : (*core::get_load_combination(model, k))->factors) {
      if (--combination_uses[factor.load_case_id] == 0) solutions.erase(factor.load_case_id);
    }
  }
  if (build_failure) return unexpected(std::move(*build_failure));
  return results;
}

core::Expected<AnalysisResults, AnalysisError> analyze_static_default_order(
    const core::Model& model, const std::vector<core::Id>& load_case_ids,
    const std::vector<core::Id>& load_combination_ids) {
  return analyze_static(model, load_case_ids, load_combination_ids, model.analysis.order);
}

}  // namespace corvalith::analysis
