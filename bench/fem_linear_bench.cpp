// First-order solve of a large generated plane frame: prepare the problem,
// factorise K_ff and solve one load case, with each sparse Cholesky kernel.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

#include "bare_solve.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "generated_frame.hpp"

namespace {

using namespace corvalith;

void prepare_factorize_solve(benchmark::State& state) {
  const auto kernel = static_cast<fem::SparseCholeskyKernel>(state.range(0));
  const core::Model model = bench::loaded_frame(100, 340);
  std::size_t equations = 0;
  for (auto _ : state) {
    auto solved = bench::prepare_and_solve(model, kernel);
    if (!solved) {
      state.SkipWithError(solved.error().c_str());
      return;
    }
    equations = *solved;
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
