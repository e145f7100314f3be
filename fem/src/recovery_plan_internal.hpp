// Whether a recovery plan fits, and the recovery of a load case with or without one.
#pragma once

#include <span>

#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery_plan.hpp"

namespace corvalith::fem {

/// Whether the plan was made for these records and this map, as far as their sizes tell.
bool plan_fits(const RecoveryPlan& plan, std::span<const ElementRecord> records, const DofMap& map);

/// recover_load_case with the plan when one is given, the end forces written into the storage of room.
core::Expected<CaseSolution, FemError> recover_planned_load_case(const PreparedProblem& problem, SolvedLoadCase solved,
                                                                 const RecoveryPlan* plan,
                                                                 std::vector<ElementEndForces> room = {});

}  // namespace corvalith::fem
