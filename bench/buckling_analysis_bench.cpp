// Buckling (four modes) of generated B × B frames under floor and sway loads, as the
// buckling command runs it, beside the bare limit of the same subdivided frame:
// assembling K, ordering, factorising and one solve.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <variant>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/prepared_problem.hpp"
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

// The frame with every member split into equal parts, as the buckling analysis splits it:
// new nodes along each member, and each beam's uniform load on each of its parts.
core::Model subdivided(const core::Model& model, std::uint32_t parts) {
  core::Model split = model;
  split.members.clear();
  split.member_loads.clear();
  std::map<core::Id, double> beam_load;
  for (const auto& [id, load] : model.member_loads)
    beam_load[load.member_id] = std::get<core::UniformLoad>(load.load).qy;
  core::Id node = model.nodes.rbegin()->first;
  core::Id member = 0;
  core::Id load = 0;
  for (const auto& [id, original] : model.members) {
    const core::Node& a = model.nodes.at(original.start_node);
    const core::Node& b = model.nodes.at(original.end_node);
    core::Id previous = original.start_node;
    for (std::uint32_t k = 1; k <= parts; ++k) {
      core::Id next = original.end_node;
      if (k < parts) {
        const double t = static_cast<double>(k) / static_cast<double>(parts);
        split.nodes[++node] = core::Node{node, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), std::nullopt, {}};
        next = node;
      }
      core::Member part = original;
      part.id = ++member;
      part.start_node = previous;
      part.end_node = next;
      split.members[part.id] = part;
      if (const auto q = beam_load.find(id); q != beam_load.end()) {
        ++load;
        split.member_loads[load] =
            core::MemberLoad{load, 1, part.id, core::CoordinateSystem::Global, core::UniformLoad{0.0, q->second}};
      }
      previous = next;
    }
  }
  return split;
}

void BM_BareLimitSubdivided(benchmark::State& state) {
  const core::Model frame = square_frame(static_cast<std::size_t>(state.range(0)));
  const core::Model model = subdivided(frame, frame.analysis.second_order.member_subdivisions);
  std::size_t equations = 0;
  for (auto _ : state) {
    auto problem = fem::prepare_problem(model);
    if (!problem) {
      state.SkipWithError(fem::fem_error_text(problem.error()).c_str());
      return;
    }
    auto solution = fem::solve_load_case(*problem, model, 1);
    if (!solution) {
      state.SkipWithError(fem::fem_error_text(solution.error()).c_str());
      return;
    }
    equations = problem->dof_map.size();
    benchmark::DoNotOptimize(solution->displacements.data());
  }
  state.counters["dofs"] = static_cast<double>(equations);
}
BENCHMARK(BM_BareLimitSubdivided)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
