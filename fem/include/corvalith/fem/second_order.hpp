// The second-order (P-Δ and P-δ) equilibrium of one load case: a fixed-point
// iteration of linear solves, each with the geometric stiffness of the axial
// forces of the solve before and a freshly factorised tangent stiffness.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::fem {

/// Initial displacements per member id, six values in the local DOF order.
using Imperfections = std::map<core::Id, std::array<double, 6>>;

/// A converged second-order state.
struct SecondOrderSolution {
  CaseSolution solution;                ///< of the accepted solve
  std::vector<ElementRecord> elements;  ///< the records that solve used
  std::vector<double> axial_forces;     ///< the mean axial force of each record under its displacements
  double displacement_change = 0.0;     ///< relative to the solve before
  double residual = 0.0;                ///< relative out-of-balance under the updated tangent
  std::uint32_t iterations = 0;         ///< index of the accepted solve, 0 for the first
};

/// Iterates the case to convergence; the model is only read.
core::Expected<SecondOrderSolution, FemError> solve_with_axial_forces(const core::Model& model, core::Id load_case_id,
                                                                      const core::SecondOrderSettings& settings,
                                                                      const Imperfections& imperfections,
                                                                      const LinearSolver& solver);

}  // namespace corvalith::fem
