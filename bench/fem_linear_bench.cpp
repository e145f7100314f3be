// First-order solve of a large generated plane frame: prepare the problem,
// factorise K_ff and solve one load case, with each sparse Cholesky kernel.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

#include "corvalith/core/model.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "generated_frame.hpp"

namespace {

using namespace corvalith;

// A multi-bay, multi-storey frame fixed at its base, with a horizontal load at every
// storey and a uniform load on every beam: (bays + 1)·(storeys + 1)·3 equations.
core::Model loaded_frame(std::size_t bays, std::size_t storeys) {
  bench::GeneratedFrame frame = bench::generated_frame(bays, storeys, {5e-3, 8e-5, 5e-3, 8e-5});
  bench::add_floor_and_sway_case(frame, 12e3, 5e3);
  core::Model& model = frame.model;
  return std::move(model);
}

void prepare_factorize_solve(benchmark::State& state) {
  const auto kernel = static_cast<fem::SparseCholeskyKernel>(state.range(0));
  const core::Model model = loaded_frame(100, 340);
  std::size_t equations = 0;
  for (auto _ : state) {
    auto problem = fem::prepare_problem(model);
    if (!problem) {
      state.SkipWithError(fem::fem_error_text(problem.error()).c_str());
      return;
    }
    problem->solver = std::make_unique<fem::SparseCholeskySolver>(1e-10, 1e-20, 1e-10, 1e-10, 1500, kernel);
    auto solution = fem::solve_load_case(*problem, model, 1);
    if (!solution) {
      state.SkipWithError(fem::fem_error_text(solution.error()).c_str());
      return;
    }
    equations = problem->dof_map.size();
    benchmark::DoNotOptimize(solution->displacements.data());
  }
  // The factor size, measured once outside the timed loop.
  const auto problem = fem::prepare_problem(model);
  const auto factor = fem::sparse_cholesky_factor_shape(problem->blocks.k_ff, kernel);
  state.counters["dofs"] = static_cast<double>(equations);
  state.counters["free_equations"] = static_cast<double>(problem->partition.free.size());
  if (factor) {
    state.counters["factor_entries"] = static_cast<double>(factor->values);
    state.counters["supernodal"] = factor->supernodal ? 1.0 : 0.0;
  }
  state.SetLabel(std::string(fem::sparse_cholesky_kernel_text(kernel)));
}

BENCHMARK(prepare_factorize_solve)
    ->Arg(static_cast<int>(fem::SparseCholeskyKernel::Simplicial))
    ->Arg(static_cast<int>(fem::SparseCholeskyKernel::Supernodal))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
