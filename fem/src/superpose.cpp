// Summing the factored load case solutions of a combination and recovering it as one solution.

#include "corvalith/fem/superpose.hpp"

#include <cmath>
#include <utility>

#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "member_loads/member_load_functions_internal.hpp"
#include "prepared_problem_internal.hpp"
#include "recovery_internal.hpp"
#include "recovery_plan_internal.hpp"
#include "vector_norm.hpp"

namespace corvalith::fem {
namespace {

FemError non_finite_right_hand_side() {
  return FemError{FemError::NumericalFailure{SolverError{SolverError::NonFiniteRhsEntry{0}}, std::nullopt}};
}

bool same_numbering(const DofMap& a, const DofMap& b) {
  return a.dofs == b.dofs;
}

// The larger value; a NaN on either side yields the other.
double larger(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a > b ? a : b;
}

// One term's loads: split, and in full where the full vectors are summed. The
// split ones are either the solution's own or assembled here.
struct TermLoads {
  const SplitLoads* split = nullptr;
  SplitLoads assembled;
  std::vector<double> full;
  std::vector<ElementLoad> element_loads;
  bool solution_element_loads = false;  ///< the solution's own element loads are the term's
};

// The loads a case's solution was solved with, when it carries them for this
// problem: the same values a new assembly would give.
const SplitLoads* stored_loads(const CaseSolution& solution, core::Id load_case, const DofPartition& partition) {
  if (!solution.applied_loads || solution.applied_loads->load_case != load_case) return nullptr;
  const SplitLoads& split = solution.applied_loads->split;
  const bool fits = split.f_f.size() == partition.free.size() && split.f_c.size() == partition.constrained.size() &&
                    split.u_c.size() == partition.constrained.size();
  return fits ? &split : nullptr;
}

core::Expected<void, FemError> term_loads(TermLoads& term, const PreparedProblem& problem, const core::Model& model,
                                          core::Id load_case, const CaseSolution& solution, bool split_only) {
  if (split_only) {
    if (const SplitLoads* stored = stored_loads(solution, load_case, problem.partition)) {
      term.split = stored;
      term.solution_element_loads = true;
      return {};
    }
  }
  CORVALITH_TRY(loads, case_load_vectors(problem, model, load_case));
  term.assembled = std::move(loads.split);
  term.split = &term.assembled;
  term.element_loads = std::move(loads.global.element_loads);
  if (!split_only) term.full = std::move(loads.global.f);
  return {};
}

}  // namespace

core::Expected<CaseSolution, FemError> superpose_solutions(const PreparedProblem& problem, const core::Model& model,
                                                           std::span<const SuperposeTerm> terms,
                                                           const RecoveryPlan* plan,
                                                           std::vector<ElementEndForces> room) {
  if (model.revision != problem.revision) {
    return core::unexpected(FemError{FemError::ModelChanged{problem.revision, model.revision}});
  }
  CORVALITH_TRY_VOID(ensure_factorized(problem));
  if (plan != nullptr && !plan_fits(*plan, problem.elements, problem.dof_map)) plan = nullptr;
  const double kff_norm = plan != nullptr ? plan->kff_norm : sparse_frobenius_norm(problem.blocks.k_ff);
  const DofPartition& partition = problem.partition;
  const std::size_t n = problem.dof_map.size();
  // Without inclined supports splitting only picks entries, so the split vectors
  // can be summed instead of the full ones, with the same sums.
  const bool sum_split = partition.rotated.empty();

  std::vector<double> f(sum_split ? 0 : n, 0.0);
  std::vector<double> f_f(sum_split ? partition.free.size() : 0, 0.0);
  std::vector<double> f_c(sum_split ? partition.constrained.size() : 0, 0.0);
  std::vector<double> u_c(partition.constrained.size(), 0.0);
  std::vector<double> u_f(partition.free.size(), 0.0);
  std::vector<ElementLoad> element_loads;
  // The terms' solutions mostly carry the element loads the terms add: room for them all at once
  // spares growing the list, and copying what it holds, at each term.
  std::size_t expected_loads = 0;
  for (const SuperposeTerm& term : terms) expected_loads += term.solution.get().element_loads.size();
  element_loads.reserve(expected_loads);
  double combined_scale = 0.0;
  double summed_force_scale = 0.0;
  double summed_moment_scale = 0.0;

  for (const SuperposeTerm& term : terms) {
    const double lambda = term.factor;
    const CaseSolution& solution = term.solution.get();
    if (!std::isfinite(lambda)) return core::unexpected(non_finite_right_hand_side());
    if (!same_numbering(solution.dof_map, problem.dof_map)) {
      return core::unexpected(
          FemError{FemError::DimensionMismatch{"DOF map of a superposed solution", n, solution.dof_map.size()}});
    }
    if (solution.displacements.size() != n) {
      return core::unexpected(FemError{FemError::DimensionMismatch{"displacement vector of a superposed solution", n,
                                                                   solution.displacements.size()}});
    }
    TermLoads loads;
    CORVALITH_TRY_VOID(term_loads(loads, problem, model, term.load_case_id, solution, sum_split));
    const SplitLoads& split = *loads.split;
    for (std::size_t i = 0; i < u_c.size(); ++i) u_c[i] += lambda * split.u_c[i];
    // Only the norms of the term's right-hand side and free displacements are read: neither is kept.
    CORVALITH_TRY(r_norm, f_minus_kfc_uc_norm(problem.blocks, split.f_f, split.u_c));

    std::vector<double> rotated;
    std::span<const double> displacements = solution.displacements;
    if (!partition.rotated.empty()) {
      rotated = rotate_to_support_axes(partition, solution.displacements);
      displacements = rotated;
    }
    SquareSum case_u_f;
    for (std::size_t k = 0; k < partition.free.size(); ++k) {
      const double v = displacements[partition.free[k]];
      u_f[k] += lambda * v;
      case_u_f.add(v);
    }
    if (sum_split) {
      for (std::size_t i = 0; i < f_f.size(); ++i) f_f[i] += lambda * split.f_f[i];
      for (std::size_t i = 0; i < f_c.size(); ++i) f_c[i] += lambda * split.f_c[i];
    } else {
      for (std::size_t i = 0; i < n; ++i) f[i] += lambda * loads.full[i];
    }
    const std::span<const ElementLoad> term_element_loads =
        loads.solution_element_loads ? std::span<const ElementLoad>(solution.element_loads) : loads.element_loads;
    element_loads.reserve(element_loads.size() + term_element_loads.size());
    for (const ElementLoad& load : term_element_loads) {
      element_loads.push_back(ElementLoad{load.member_load, scale_member_load(load.load, lambda), load.member});
    }
    const double weight = std::abs(lambda);
    combined_scale += weight * (r_norm + kff_norm * case_u_f.norm());
    summed_force_scale += weight * solution.force_scale;
    summed_moment_scale += weight * solution.moment_scale;
  }

  bool finite =
      std::isfinite(combined_scale) && std::isfinite(summed_force_scale) && std::isfinite(summed_moment_scale);
  for (const std::vector<double>* sums : {&f, &f_f, &f_c}) {
    for (const double v : *sums) finite = finite && std::isfinite(v);
  }
  for (const ElementLoad& load : element_loads) finite = finite && member_load_is_finite(load.load);
  if (!finite) return core::unexpected(non_finite_right_hand_side());

  SplitLoads combined;
  if (sum_split) {
    combined = SplitLoads{std::move(f_f), std::move(f_c), std::move(u_c)};
  } else {
    CORVALITH_TRY(split, split_load_vector(f, partition, std::move(u_c)));
    combined = std::move(split);
  }
  CORVALITH_TRY(solution, recover_reactions(problem.dof_map, problem.elements, std::move(element_loads), partition,
                                            problem.blocks, combined, u_f, combined_scale, {}, plan, std::move(room)));
  solution.force_scale = larger(solution.force_scale, summed_force_scale);
  solution.moment_scale = larger(solution.moment_scale, summed_moment_scale);
  return solution;
}

}  // namespace corvalith::fem
