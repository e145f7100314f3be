// Second-order analysis of a generated 60 × 60 frame under a light floor load and
// sway loads, beside the first-order analysis of the same frame, as the analyze
// command runs them.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <utility>

#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model.hpp"
#include "generated_frame.hpp"

namespace {

using namespace corvalith;

constexpr std::size_t kSize = 60;

core::Model lightly_loaded_frame() {
  bench::GeneratedFrame frame = bench::generated_frame(kSize, kSize, {0.02, 4e-4, 0.015, 3e-4});
  bench::add_floor_and_sway_case(frame, 2e3, 1e3);
  return std::move(frame.model);
}

void analyze(benchmark::State& state, bool second_order) {
  const core::Model model = lightly_loaded_frame();
  for (auto _ : state) {
    auto results = analysis::analyze_static(
        model, {1}, {}, second_order ? core::AnalysisOrder::SecondOrder : core::AnalysisOrder::FirstOrder);
    if (!results) {
      state.SkipWithError(analysis::fmt_analysis_error(results.error()).c_str());
      return;
    }
    benchmark::DoNotOptimize(results->results.size());
    // The accepted solve's index: the solves (and factorisations) of the iteration are one more.
    if (const auto found = results->results.find(1); found != results->results.end() && found->second.second_order) {
      state.counters["iterations"] = static_cast<double>(found->second.second_order->iterations);
    }
  }
  state.counters["members"] = static_cast<double>(model.members.size());
}

void BM_FirstOrder(benchmark::State& state) {
  analyze(state, false);
}
BENCHMARK(BM_FirstOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SecondOrder(benchmark::State& state) {
  analyze(state, true);
}
BENCHMARK(BM_SecondOrder)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
