// Refine, solve each case of the combination, superpose, then search the pencil without the
// rounding cut-off, as the buckling analysis would but for the force scale.

#include "corvalith/analysis_testing/rounding_kept_buckling.hpp"

#include <utility>

#include "corvalith/analysis/refine.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/superpose.hpp"

namespace corvalith::analysis_testing {

std::vector<fem::BucklingEigenpair> rounding_kept_eigenpairs(const core::Model& model, core::Id combination,
                                                             std::size_t modes) {
  auto refined = analysis::refine_model(model, model.analysis.second_order.member_subdivisions);
  if (!refined) return {};
  auto problem = fem::prepare_problem(refined->model);
  if (!problem) return {};
  const std::vector<core::CombinationFactor>& factors = model.load_combinations.at(combination).factors;
  std::vector<fem::CaseSolution> cases;
  for (const core::CombinationFactor& factor : factors) {
    auto solved = fem::solve_load_case(*problem, refined->model, factor.load_case_id);
    if (!solved) return {};
    cases.push_back(std::move(*solved));
  }
  std::vector<fem::SuperposeTerm> terms;
  for (std::size_t i = 0; i < factors.size(); ++i)
    terms.push_back({factors[i].load_case_id, factors[i].factor, cases[i]});
  auto reference = fem::superpose_solutions(*problem, refined->model, terms);
  if (!reference) return {};
  // A force scale of 0 leaves no force at the rounding level.
  reference->force_scale = 0.0;
  auto solution = fem::linear_buckling(*problem, *reference, modes, fem::ModeContents::VectorOnly);
  if (!solution) return {};
  return std::move(solution->eigenpairs);
}

}  // namespace corvalith::analysis_testing
