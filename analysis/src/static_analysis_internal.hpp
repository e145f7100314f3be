// The pieces of the first-order road: the cases to solve, their results and the combinations.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"
#include "corvalith/fem/recovery_plan.hpp"
#include "equilibrium_internal.hpp"
#include "member_results.hpp"

namespace corvalith::analysis {

/// The requested load case ids, ascending, without repeats.
std::set<core::Id> sorted_unique_case_ids(const std::vector<core::Id>& ids);

/// Every load case named by a factor of an existing requested combination, ascending.
std::set<core::Id> combination_case_ids(const core::Model& model, const std::vector<core::Id>& combination_ids);

/// The diagnostics of that severity, in their order.
std::vector<core::Diagnostic> warning_diagnostics(const std::vector<core::Diagnostic>& diagnostics,
                                                  core::Severity severity);

/// The first-order result of a checked solution, with the records' facts read and their members' frames made
/// once for all results.
core::Expected<CaseResult, fem::FemError> build_case_result(
    const core::Model& model, const fem::PreparedProblem& problem, const ResultSource& source,
    const fem::CaseSolution& solution, const LoadBalance& balance, const std::vector<core::Diagnostic>& warnings,
    std::span<const ElementMemberFacts> facts, const SharedResultStorage& storage);

/// A solution that passed its equilibrium check, with what it belongs to.
struct CheckedSolution {
  ResultSource source;
  fem::CaseSolution solution;
  LoadBalance balance;
};

/// The superposed, checked solution of one combination from the stored case solutions, recovered with the
/// problem's plan and checked with the model's member table when they are given; its end forces are written
/// into the storage of room.
core::Expected<CheckedSolution, AnalysisError> combination_solution(
    const core::Model& model, const fem::PreparedProblem& problem, core::Id combination_id,
    const std::map<core::Id, fem::CaseSolution>& solutions, const fem::RecoveryPlan* plan = nullptr,
    const BalanceMembers* members = nullptr, std::vector<fem::ElementEndForces> room = {});

}  // namespace corvalith::analysis
