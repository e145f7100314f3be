// The solution of a load combination from the factored solutions of its load
// cases, all solved on one prepared problem; nothing is solved again.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"
#include "corvalith/fem/recovery_plan.hpp"

namespace corvalith::fem {

/// One load case of a combination: its id, its factor and its solution on the problem.
struct SuperposeTerm {
  core::Id load_case_id = 0;
  double factor = 0.0;
  std::reference_wrapper<const CaseSolution> solution;
};

/// Adds up the factored loads and displacements of the terms, in order, and recovers the rest, with the
/// problem's recovery plan when one is given; the end forces are written into the storage of room.
core::Expected<CaseSolution, FemError> superpose_solutions(const PreparedProblem& problem, const core::Model& model,
                                                           std::span<const SuperposeTerm> terms,
                                                           const RecoveryPlan* plan = nullptr,
                                                           std::vector<ElementEndForces> room = {});

}  // namespace corvalith::fem
