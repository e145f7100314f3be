// What the rest of fem shares with the second-order iteration: its solver errors and the axial forces of a solution.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/recovery.hpp"
#include "corvalith/fem/second_order.hpp"

namespace corvalith::fem {

/// The error of a solver failure in iteration k: a lost tangent from k = 1 on, else as for a first-order solve.
FemError second_order_solver_error(std::uint32_t iteration, const DofMap& map, const DofPartition& partition,
                                   const SolverError& error);

/// The mean axial force (tension positive) of every record in a solution, in record order.
core::Expected<std::vector<double>, FemError> member_axial_forces(std::span<const ElementRecord> records,
                                                                  const CaseSolution& solution);

}  // namespace corvalith::fem
