#include "corvalith/fem/superpose.hpp"

#include <cmath>
#include <utility>

#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "member_loads/member_load_functions.hpp"
#include "prepared_problem.hpp"
#include "recovery.hpp"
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

}  // namespace

core::Expected<CaseSolution, FemError> superpose_solutions(const PreparedProblem& problem, const core::Model& model,
                                                           std::span<const SuperposeTerm> terms) {
  if (model.revision != problem.revision) {
    return core::unexpected(FemError{FemError::ModelChanged{problem.revision, model.revision}});
  }
  if (auto factorization = cached_factorization(problem); !factorization) {
    return core::unexpected(std::move(factorization).error());
  }
  const double kff_norm = sparse_frobenius_norm(problem.blocks.k_ff);
  const DofPartition& partition = problem.partition;
  const std::size_t n = problem.dof_map.size();

  std::vector<double> f(n, 0.0);
  std::vector<double> u_c(partition.constrained.size(), 0.0);
  std::vector<double> u_f(partition.free.size(), 0.0);
  std::vector<ElementLoad> element_loads;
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
    auto loads = assemble_global_loads(model, term.load_case_id, case_loads_in(problem.case_loads, term.load_case_id),
                                       problem.elements, problem.dof_map);
    if (!loads) return core::unexpected(std::move(loads).error());
    auto case_u_c = partition_load_case(partition, model, term.load_case_id, problem.dof_map);
    if (!case_u_c) return core::unexpected(std::move(case_u_c).error());
    auto split = split_load_vector(loads->f, partition, std::move(*case_u_c));
    if (!split) return core::unexpected(std::move(split).error());
    for (std::size_t i = 0; i < u_c.size(); ++i) u_c[i] += lambda * split->u_c[i];
    auto r = f_minus_kfc_uc(problem.blocks, split->f_f, split->u_c);
    if (!r) return core::unexpected(std::move(r).error());

    std::vector<double> rotated;
    std::span<const double> displacements = solution.displacements;
    if (!partition.rotated.empty()) {
      rotated = rotate_to_support_axes(partition, solution.displacements);
      displacements = rotated;
    }
    std::vector<double> case_u_f(partition.free.size());
    for (std::size_t k = 0; k < partition.free.size(); ++k) {
      case_u_f[k] = displacements[partition.free[k]];
      u_f[k] += lambda * case_u_f[k];
    }
    for (std::size_t i = 0; i < n; ++i) f[i] += lambda * loads->f[i];
    for (ElementLoad& load : loads->element_loads) {
      load.load = scale_member_load(load.load, lambda);
      element_loads.push_back(std::move(load));
    }
    const double weight = std::abs(lambda);
    combined_scale += weight * (euclidean_norm(*r) + kff_norm * euclidean_norm(case_u_f));
    summed_force_scale += weight * solution.force_scale;
    summed_moment_scale += weight * solution.moment_scale;
  }

  bool finite =
      std::isfinite(combined_scale) && std::isfinite(summed_force_scale) && std::isfinite(summed_moment_scale);
  for (const double v : f) finite = finite && std::isfinite(v);
  for (const ElementLoad& load : element_loads) finite = finite && member_load_is_finite(load.load);
  if (!finite) return core::unexpected(non_finite_right_hand_side());

  auto split = split_load_vector(f, partition, std::move(u_c));
  if (!split) return core::unexpected(std::move(split).error());
  auto solution = recover_reactions(problem.dof_map, problem.elements, std::move(element_loads), partition,
                                    problem.blocks, *split, u_f);
  if (!solution) return core::unexpected(std::move(solution).error());
  solution->force_scale = larger(solution->force_scale, summed_force_scale);
  solution->moment_scale = larger(solution->moment_scale, summed_moment_scale);
  auto residual = relative_algebraic_residual(problem.blocks, *split, u_f, combined_scale);
  if (!residual) return core::unexpected(std::move(residual).error());
  solution->algebraic_residual = *residual;
  return solution;
}

}  // namespace corvalith::fem
