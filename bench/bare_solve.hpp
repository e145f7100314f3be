// The bare limit every analysis benchmark is set beside: prepare the problem, factorise
// K_ff and solve one load case, with nothing of the analysis around it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"

namespace corvalith::bench {

/// Solves load case 1 of the model with the kernel; the number of equations, or why it failed.
inline core::Expected<std::size_t, std::string> prepare_and_solve(const core::Model& model,
                                                                  fem::SparseCholeskyKernel kernel) {
  auto problem = fem::prepare_problem(model);
  if (!problem) return core::unexpected(fem::fem_error_text(problem.error()));
  problem->solver = std::make_unique<fem::SparseCholeskySolver>(fem::default_sparse_cholesky_solver(kernel));
  auto solution = fem::solve_load_case(*problem, model, 1);
  if (!solution) return core::unexpected(fem::fem_error_text(solution.error()));
  benchmark::DoNotOptimize(solution->displacements.data());
  return problem->dof_map.size();
}

}  // namespace corvalith::bench
