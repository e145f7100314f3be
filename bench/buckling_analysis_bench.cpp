// Buckling (four modes) of generated B × B frames under floor and sway loads, as the
// buckling command runs it, beside the bare limit of the same subdivided frame:
// assembling K, ordering, factorising and one solve.
//
//   bench_buckling_analysis [benchmark flags]
//   bench_buckling_analysis --bare-once=B
//
// In process, `x_bare` sets the analysis, the first in its process, beside the fastest
// of three bare solves that follow it (warm: their memory was touched before). As whole
// commands, `corvalith-cli buckling --modes 4` runs beside the bare solve's first run in
// a fresh process of this program (the second form, which prints its seconds), in three
// interleaved pairs: both pay for first touching their memory, as a user's command does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bare_solve.hpp"
#include "child_process.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/refine.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "generated_frame.hpp"
#include "peak_memory.hpp"
#include "project_file.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;

core::Model square_frame(std::size_t size) {
  bench::GeneratedFrame frame = bench::generated_frame(size, size, {0.02, 4e-4, 0.015, 3e-4});
  bench::add_floor_and_sway_case(frame, 10e3, 5e3);
  return std::move(frame.model);
}

// The subdivided frame the buckling analysis factorises.
std::optional<core::Model> subdivided(const core::Model& frame) {
  auto refined = analysis::refine_model(frame, frame.analysis.second_order.member_subdivisions);
  if (!refined) return std::nullopt;
  return std::move(refined->model);
}

// The fastest of three bare solves of the subdivided frame, in seconds; none when it fails.
std::optional<double> bare_seconds(const core::Model& frame) {
  const auto model = subdivided(frame);
  if (!model) return std::nullopt;
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    if (!bench::prepare_and_solve(*model, fem::SparseCholeskyKernel::Auto)) return std::nullopt;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void BM_BucklingFourModes(benchmark::State& state) {
  const core::Model model = square_frame(static_cast<std::size_t>(state.range(0)));
  double first = 0.0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto result = analysis::analyze_buckling(model, analysis::ResultSourceKind::LoadCase, 1, 4);
    if (!result) {
      state.SkipWithError(analysis::fmt_analysis_error(result.error()).c_str());
      return;
    }
    first = result->modes.empty() ? 0.0 : result->modes.front().load_factor;
    benchmark::DoNotOptimize(result->modes.size());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["lambda1"] = first;
  state.counters["peak_MiB"] = bench::peak_resident_mib();
  if (const auto bare = bare_seconds(model)) state.counters["x_bare"] = seconds / *bare;
}
BENCHMARK(BM_BucklingFourModes)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareLimitSubdivided(benchmark::State& state) {
  const auto model = subdivided(square_frame(static_cast<std::size_t>(state.range(0))));
  if (!model) {
    state.SkipWithError("the frame cannot be subdivided");
    return;
  }
  std::size_t equations = 0;
  for (auto _ : state) {
    auto solved = bench::prepare_and_solve(*model, fem::SparseCholeskyKernel::Auto);
    if (!solved) {
      state.SkipWithError(solved.error().c_str());
      return;
    }
    equations = *solved;
  }
  state.counters["dofs"] = static_cast<double>(equations);
}
BENCHMARK(BM_BareLimitSubdivided)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// This program's own path, for the bare solves in fresh processes.
std::string& self_path() {
  static std::string path;
  return path;
}

void BM_WholeCommand(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const bench::ProjectFile project("buckling-bench", square_frame(size));
  if (!project.saved()) {
    state.SkipWithError("cannot write the generated project");
    return;
  }
  const std::string peak_file = project.scratch("peak.txt");
  const std::string seconds_file = project.scratch("bare.txt");
  const std::vector<std::string> command{CORVALITH_CLI_PATH, "buckling", project.path(), "--modes", "4"};
  const std::vector<std::string> bare{"/bin/sh", "-c", "exec \"$0\" --bare-once=" + std::to_string(size) + " > \"$1\"",
                                      self_path(), seconds_file};
  std::vector<double> commands;
  std::vector<double> bares;
  double peak = 0.0;
  for (auto _ : state) {
    for (int pair = 0; pair < 3; ++pair) {
      const bench::ChildRun run = bench::run_child(command, peak_file);
      const bench::ChildRun bare_run = bench::run_child(bare, peak_file);
      double bare_seconds = 0.0;
      std::ifstream(seconds_file) >> bare_seconds;
      if (run.status != 0 || bare_run.status != 0 || !(bare_seconds > 0.0)) {
        state.SkipWithError("the program failed");
        return;
      }
      commands.push_back(run.seconds);
      bares.push_back(bare_seconds);
      peak = std::max(peak, run.peak_mib);
    }
  }
  state.counters["command_s"] = bench::median(commands);
  state.counters["bare_cold_s"] = bench::median(bares);
  state.counters["x_bare_cold"] = bench::median(commands) / bench::median(bares);
  state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_WholeCommand)->ArgName("frame")->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--bare-once=")) {
      const auto model = subdivided(square_frame(std::stoul(arg.substr(12))));
      if (!model) return 1;
      const auto start = Clock::now();
      if (!bench::prepare_and_solve(*model, fem::SparseCholeskyKernel::Auto)) return 1;
      std::cout << std::chrono::duration<double>(Clock::now() - start).count() << '\n';
      return 0;
    }
    rest.push_back(argv[i]);
  }
  self_path() = std::filesystem::canonical("/proc/self/exe").string();
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
