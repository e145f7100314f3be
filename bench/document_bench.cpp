// The cost of the program around the solve, whole process: `analyze --summary`,
// `analyze --output F` and `validate` of a generated square frame, each beside
// the bare limit (assemble K, order, factorise and solve once, in process).
//
//   bench_documents [--frame=N] [--before=PATH_TO_AN_OLDER_CLI] [benchmark flags]
//   bench_documents --frame=N --write-project=PATH
//   bench_documents --frame=N --bare-once
//
// The frame is N bays × N storeys (default 60). With --before, every command is
// also run with the older program, so that both are measured in one run. The
// second form only writes the project file, for runs under /usr/bin/time; the
// third prints the seconds of one bare solve in a fresh process, which pays for
// first touching its memory as a command does (the `bare_cold` row, for
// information: the ratios are to the warm median).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bare_solve.hpp"
#include "child_process.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "corvalith/io/project_saver.hpp"
#include "generated_frame.hpp"
#include "project_file.hpp"

namespace {

using namespace corvalith;
using Clock = std::chrono::steady_clock;

struct Setup {
  std::size_t frame = 60;
  std::unique_ptr<bench::ProjectFile> file;  ///< the frame as a project, in its scratch folder
  std::string self;
  core::Model model;
};

Setup& setup() {
  static Setup instance;
  return instance;
}

using bench::median;

// The bare limit on the same frame, the median of three runs, measured once.
double bare_seconds() {
  static const double seconds = [] {
    const core::Model& model = setup().model;
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
      const auto start = Clock::now();
      if (!bench::prepare_and_solve(model, fem::SparseCholeskyKernel::Supernodal)) std::abort();
      runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return median(runs);
  }();
  return seconds;
}

using bench::ChildRun;

// Runs the program with standard output thrown away; its wall time and peak resident size.
ChildRun run_child(const std::vector<std::string>& program) {
  return bench::run_child(program, setup().file->scratch("peak.txt"));
}

// The bare limit's first run in a fresh process of this program.
void bare_cold(benchmark::State& state) {
  const std::string seconds_file = setup().file->scratch("bare.txt");
  const std::vector<std::string> program{
      "/bin/sh", "-c", "exec \"$0\" --frame=" + std::to_string(setup().frame) + " --bare-once > \"$1\"", setup().self,
      seconds_file};
  for (auto _ : state) {
    const ChildRun run = run_child(program);
    double seconds = 0.0;
    std::ifstream(seconds_file) >> seconds;
    if (run.status != 0 || !(seconds > 0.0)) {
      state.SkipWithError("the bare run failed");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["ratio_to_warm"] = seconds / bare_seconds();
  }
}

void bare_limit(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(bare_seconds());
  state.counters["dofs"] = static_cast<double>(setup().model.nodes.size() * 3);
}

enum class Command { Summary, Output, Validate };

// One command of one program, three runs; the counters are medians (peak: the largest).
void command(benchmark::State& state, const std::string& cli, Command which) {
  const Setup& s = setup();
  const std::string output = s.file->scratch("document.json");
  std::vector<std::string> arguments{cli};
  switch (which) {
    case Command::Summary:
      arguments.insert(arguments.end(), {"analyze", s.file->path(), "--summary"});
      break;
    case Command::Output:
      arguments.insert(arguments.end(), {"analyze", s.file->path(), "--output", output});
      break;
    case Command::Validate:
      arguments.insert(arguments.end(), {"validate", s.file->path()});
      break;
  }
  std::vector<double> times;
  double peak = 0.0;
  for (auto _ : state) {
    const ChildRun run = run_child(arguments);
    if (run.status != 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    times.push_back(run.seconds);
    peak = std::max(peak, run.peak_mib);
  }
  const double file_mib = static_cast<double>(std::filesystem::file_size(s.file->path())) / (1024.0 * 1024.0);
  state.counters["median_s"] = median(times);
  state.counters["peak_MiB"] = peak;
  if (which == Command::Validate) {
    state.counters["file_MiB"] = file_mib;
    state.counters["peak_goal_MiB"] = 3.0 * file_mib + 60e6 / (1024.0 * 1024.0);
  } else {
    state.counters["ratio_to_bare"] = median(times) / bare_seconds();
  }
  if (which == Command::Output) {
    state.counters["document_MiB"] = static_cast<double>(std::filesystem::file_size(output)) / (1024.0 * 1024.0);
    std::filesystem::remove(output);
  }
}

// Each command with each program in turn, so that the two stand side by side.
void register_commands(const std::vector<std::pair<std::string, std::string>>& programs) {
  const std::pair<const char*, Command> rows[] = {
      {"analyze_summary", Command::Summary}, {"analyze_output", Command::Output}, {"validate", Command::Validate}};
  for (const auto& [name, which] : rows) {
    for (const auto& [label, cli] : programs) {
      benchmark::RegisterBenchmark((std::string(name) + "/" + label).c_str(),
                                   [cli = cli, which = which](benchmark::State& state) { command(state, cli, which); })
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Setup& s = setup();
  std::string before;
  std::string write_only;
  bool bare_once = false;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--frame=")) {
      s.frame = std::stoul(arg.substr(8));
    } else if (arg.starts_with("--before=")) {
      before = arg.substr(9);
    } else if (arg == "--bare-once") {
      bare_once = true;
    } else if (arg.starts_with("--write-project=")) {
      write_only = arg.substr(16);
    } else {
      rest.push_back(argv[i]);
    }
  }
  io::Project project;
  project.project.name = "generated frame";
  project.model = bench::loaded_frame(s.frame, s.frame);
  if (!write_only.empty()) return io::save_project(write_only, project) ? 0 : 1;
  if (bare_once) {
    const auto start = Clock::now();
    if (!bench::prepare_and_solve(project.model, fem::SparseCholeskyKernel::Supernodal)) return 1;
    std::cout << std::chrono::duration<double>(Clock::now() - start).count() << '\n';
    return 0;
  }
  s.self = std::filesystem::canonical("/proc/self/exe").string();
  s.file = std::make_unique<bench::ProjectFile>("document-bench", project.model);
  if (!s.file->saved()) {
    std::cerr << "cannot write the generated project\n";
    return 1;
  }
  s.model = std::move(project.model);

  benchmark::RegisterBenchmark("bare_limit", bare_limit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("bare_cold", bare_cold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  std::vector<std::pair<std::string, std::string>> programs{{"current", CORVALITH_CLI_PATH}};
  if (!before.empty()) programs.emplace_back("before", before);
  register_commands(programs);

  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  s.file.reset();
  return 0;
}
