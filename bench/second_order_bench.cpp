// Second-order analysis of a generated 60 × 60 frame under a light floor load and
// sway loads, beside the first-order analysis of the same frame: in process, as
// the analyze command runs them, and as whole commands of the built program
// (reading the project, analysing, printing the summary or writing the document).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model.hpp"
#include "generated_frame.hpp"
#include "project_file.hpp"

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

// Both theories as whole commands, in three interleaved pairs so that both see the
// same machine; range 0 prints the summary, range 1 writes the full document.
void BM_WholeCommand(benchmark::State& state) {
  static const bench::ProjectFile project("second-order-bench", lightly_loaded_frame());
  if (!project.saved()) {
    state.SkipWithError("cannot write the generated project");
    return;
  }
  const bool document = state.range(0) == 1;
  const auto command = [&](const char* theory) {
    std::vector<std::string> program{CORVALITH_CLI_PATH, "analyze", project.path(), "--theory", theory};
    if (document) {
      program.insert(program.end(), {"--output", project.scratch("document.json")});
    } else {
      program.emplace_back("--summary");
    }
    return bench::run_child(program, project.scratch("peak.txt"));
  };
  std::vector<double> first;
  std::vector<double> second;
  for (auto _ : state) {
    for (int pair = 0; pair < 3; ++pair) {
      const bench::ChildRun a = command("first-order");
      const bench::ChildRun b = command("second-order");
      if (a.status != 0 || b.status != 0) {
        state.SkipWithError("the program failed");
        return;
      }
      first.push_back(a.seconds);
      second.push_back(b.seconds);
    }
  }
  state.counters["first_order_s"] = bench::median(first);
  state.counters["second_order_s"] = bench::median(second);
  state.counters["ratio"] = bench::median(second) / bench::median(first);
}
BENCHMARK(BM_WholeCommand)->ArgName("document")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
