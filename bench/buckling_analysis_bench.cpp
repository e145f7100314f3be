// Buckling (four modes) of generated B × B frames under floor and sway loads, as the
// buckling command runs it, beside the bare limit of the same subdivided frame:
// assembling K, ordering, factorising and one solve.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <utility>

#include "bare_solve.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/refine.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "generated_frame.hpp"
#include "peak_memory.hpp"

namespace {

using namespace corvalith;

core::Model square_frame(std::size_t size) {
  bench::GeneratedFrame frame = bench::generated_frame(size, size, {0.02, 4e-4, 0.015, 3e-4});
  bench::add_floor_and_sway_case(frame, 10e3, 5e3);
  return std::move(frame.model);
}

void BM_BucklingFourModes(benchmark::State& state) {
  const core::Model model = square_frame(static_cast<std::size_t>(state.range(0)));
  double first = 0.0;
  for (auto _ : state) {
    auto result = analysis::analyze_buckling(model, analysis::ResultSourceKind::LoadCase, 1, 4);
    if (!result) {
      state.SkipWithError(analysis::fmt_analysis_error(result.error()).c_str());
      return;
    }
    first = result->modes.empty() ? 0.0 : result->modes.front().load_factor;
    benchmark::DoNotOptimize(result->modes.size());
  }
  state.counters["lambda1"] = first;
  state.counters["peak_MiB"] = bench::peak_resident_mib();
}
BENCHMARK(BM_BucklingFourModes)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareLimitSubdivided(benchmark::State& state) {
  const core::Model frame = square_frame(static_cast<std::size_t>(state.range(0)));
  auto refined = analysis::refine_model(frame, frame.analysis.second_order.member_subdivisions);
  if (!refined) {
    state.SkipWithError("the frame cannot be subdivided");
    return;
  }
  const core::Model& model = refined->model;
  std::size_t equations = 0;
  for (auto _ : state) {
    auto solved = bench::prepare_and_solve(model, fem::SparseCholeskyKernel::Auto);
    if (!solved) {
      state.SkipWithError(solved.error().c_str());
      return;
    }
    equations = *solved;
  }
  state.counters["dofs"] = static_cast<double>(equations);
}
BENCHMARK(BM_BareLimitSubdivided)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
