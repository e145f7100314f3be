// Static analyses of generated plane frames: first order for a frame of more
// than 50 000 members with ten load cases and ten combinations (one
// factorisation, ten solves, ten superpositions and every member result), in
// process and as the whole `analyze --summary` command of the built program,
// first order for a small frame with tens of thousands of load cases, and
// second order for a ten-storey, ten-bay frame under a combination with sway
// imperfection.
//
//   bench_analysis [--before=PATH_TO_AN_OLDER_CLI] [benchmark flags]
//
// With --before, the whole command also runs with the older program, in
// interleaved pairs, so that both are measured in one sitting.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model.hpp"
#include "generated_frame.hpp"
#include "peak_memory.hpp"
#include "project_file.hpp"

namespace {

using corvalith::core::Id;
using corvalith::core::Model;

/// A fixed-base frame of `storeys` × `bays` with ten load cases and ten combinations.
Model frame(std::size_t storeys, std::size_t bays) {
  namespace core = corvalith::core;
  corvalith::bench::GeneratedFrame generated =
      corvalith::bench::generated_frame(bays, storeys, {0.02, 4e-4, 0.015, 3e-4});
  Model& model = generated.model;
  const std::vector<Id>& beams = generated.beams;
  const auto node_id = [&](std::size_t column, std::size_t level) { return generated.node_id(column, level); };
  Id nodal = 1;
  Id member_load = 1;
  for (Id c = 1; c <= 10; ++c) {
    core::LoadCase lc;
    lc.id = c;
    lc.name = "case " + std::to_string(c);
    lc.include_self_weight = c == 1;
    model.load_cases[c] = lc;
    if (c % 2 == 0) {
      for (const Id beam : beams) {
        model.member_loads[member_load] = core::MemberLoad{member_load, c, beam, core::CoordinateSystem::Global,
                                                           core::UniformLoad{0.0, -1000.0 * static_cast<double>(c)}};
        ++member_load;
      }
    } else {
      for (std::size_t level = 1; level <= storeys; ++level) {
        model.nodal_loads[nodal] =
            core::NodalLoad{nodal, c, node_id(0, level), 2000.0 * static_cast<double>(c), 0.0, 0.0};
        ++nodal;
      }
    }
  }
  for (Id k = 1; k <= 10; ++k) {
    core::LoadCombination combination;
    combination.id = k;
    combination.name = "combination " + std::to_string(k);
    combination.factors = {{k, 1.35}, {k % 10 + 1, 1.5}};
    model.load_combinations[k] = combination;
  }
  return std::move(model);
}

std::vector<Id> ids(Id count) {
  std::vector<Id> all;
  for (Id i = 1; i <= count; ++i) all.push_back(i);
  return all;
}

void fail(const corvalith::analysis::AnalysisError& error) {
  std::cerr << corvalith::analysis::fmt_analysis_error(error) << '\n';
  std::abort();
}

void BM_FirstOrderLargeFrame(benchmark::State& state) {
  const Model model = frame(100, 250);  // 25 100 columns and 25 000 beams
  state.counters["members"] = static_cast<double>(model.members.size());
  const std::vector<Id> cases = ids(10);
  for (auto _ : state) {
    const auto results =
        corvalith::analysis::analyze_static(model, cases, cases, corvalith::core::AnalysisOrder::FirstOrder);
    if (!results) fail(results.error());
    benchmark::DoNotOptimize(results->combination_results.size());
  }
  state.counters["peak_MiB"] = corvalith::bench::peak_resident_mib();
}
BENCHMARK(BM_FirstOrderLargeFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The older program to run beside the built one, if any.
std::string& before_cli() {
  static std::string path;
  return path;
}

// The same frame as a project file, analysed by the built program in three runs: reading the file,
// validating, analysing and writing the summary, in a process of its own with the command's own
// heap settings.
void BM_WholeCommandLargeFrame(benchmark::State& state) {
  static const corvalith::bench::ProjectFile project("analysis-bench", frame(100, 250));
  if (!project.saved()) {
    state.SkipWithError("cannot write the generated project");
    return;
  }
  std::vector<std::string> programs{CORVALITH_CLI_PATH};
  if (!before_cli().empty()) programs.push_back(before_cli());
  std::vector<std::vector<double>> seconds(programs.size());
  std::vector<std::vector<double>> peaks(programs.size());
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      for (std::size_t p = 0; p < programs.size(); ++p) {
        const corvalith::bench::ChildRun r = corvalith::bench::run_child(
            {programs[p], "analyze", project.path(), "--summary"}, project.scratch("peak.txt"));
        if (r.status != 0) {
          state.SkipWithError("the program failed");
          return;
        }
        seconds[p].push_back(r.seconds);
        peaks[p].push_back(r.peak_mib);
      }
    }
  }
  state.counters["command_s"] = corvalith::bench::median(seconds[0]);
  state.counters["peak_MiB"] = corvalith::bench::median(peaks[0]);
  if (programs.size() > 1) {
    state.counters["before_command_s"] = corvalith::bench::median(seconds[1]);
    state.counters["before_peak_MiB"] = corvalith::bench::median(peaks[1]);
  }
}
BENCHMARK(BM_WholeCommandLargeFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// A one-bay portal with one load case per nodal load and member load: the cost of
// each case should not grow with the number of cases.
void BM_ManyLoadCases(benchmark::State& state) {
  namespace core = corvalith::core;
  const auto count = static_cast<Id>(state.range(0));
  corvalith::bench::GeneratedFrame generated = corvalith::bench::generated_frame(1, 1, {0.02, 4e-4, 0.015, 3e-4});
  Model& model = generated.model;
  for (Id c = 1; c <= count; ++c) {
    core::LoadCase lc;
    lc.id = c;
    lc.name = "case " + std::to_string(c);
    model.load_cases[c] = lc;
    const double scale = 1.0 + static_cast<double>(c % 7);
    model.nodal_loads[c] = core::NodalLoad{c, c, generated.node_id(0, 1), 1000.0 * scale, 0.0, 0.0};
    model.member_loads[c] = core::MemberLoad{c, c, generated.beams.front(), core::CoordinateSystem::Global,
                                             core::UniformLoad{0.0, -500.0 * scale}};
  }
  const std::vector<Id> cases = ids(count);
  for (auto _ : state) {
    const auto results =
        corvalith::analysis::analyze_static(model, cases, {}, corvalith::core::AnalysisOrder::FirstOrder);
    if (!results) fail(results.error());
    benchmark::DoNotOptimize(results->results.size());
  }
  state.counters["cases"] = static_cast<double>(count);
  state.counters["per_case"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyLoadCases)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SecondOrderTenByTen(benchmark::State& state) {
  Model model = frame(10, 10);
  model.analysis.order = corvalith::core::AnalysisOrder::SecondOrder;
  model.load_combinations[1].sway_imperfection = 0.005;
  state.counters["members"] = static_cast<double>(model.members.size());
  for (auto _ : state) {
    const auto results =
        corvalith::analysis::analyze_static(model, {}, {1}, corvalith::core::AnalysisOrder::SecondOrder);
    if (!results) fail(results.error());
    benchmark::DoNotOptimize(results->combination_results.size());
  }
}
BENCHMARK(BM_SecondOrderTenByTen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--before=")) {
      before_cli() = arg.substr(9);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
