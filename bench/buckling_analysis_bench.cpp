// Buckling (four modes) of generated B × B frames under floor and sway loads, as the
// buckling command runs it, beside the bare limit of the same subdivided frame:
// assembling K, ordering, factorising and one solve. `x_bare` is the ratio of the two.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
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

// The fastest of three bare solves of the subdivided frame, in seconds; none when it fails.
std::optional<double> bare_seconds(const core::Model& frame) {
  auto refined = analysis::refine_model(frame, frame.analysis.second_order.member_subdivisions);
  if (!refined) return std::nullopt;
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::prepare_and_solve(refined->model, fem::SparseCholeskyKernel::Auto)) return std::nullopt;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_BucklingFourModes(benchmark::State& state) {
  const core::Model model = square_frame(static_cast<std::size_t>(state.range(0)));
  double first = 0.0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = analysis::analyze_buckling(model, analysis::ResultSourceKind::LoadCase, 1, 4);
    if (!result) {
      state.SkipWithError(analysis::fmt_analysis_error(result.error()).c_str());
      return;
    }
    first = result->modes.empty() ? 0.0 : result->modes.front().load_factor;
    benchmark::DoNotOptimize(result->modes.size());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["lambda1"] = first;
  state.counters["peak_MiB"] = bench::peak_resident_mib();
  // The measure for the smaller frame: the run beside the bare solve of the same model.
  if (const auto bare = bare_seconds(model)) state.counters["x_bare"] = seconds / *bare;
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
