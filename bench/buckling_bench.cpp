// Buckling (four modes) of a generated multi-storey, multi-bay frame with
// more than 20 000 degrees of freedom: the elastic and geometric stiffness
// with released DOFs as unknowns, one sparse factorisation and the Krylov
// eigen iteration.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "corvalith/core/model.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "generated_frame.hpp"

namespace {

using corvalith::core::Id;
using corvalith::core::Model;

// 21 bays stand between 22 column lines, so the 330 levels above the base hold 22 × 330 = 7 260
// nodes, or 21 780 displacements at three a node.
constexpr std::size_t kBays = 21;
constexpr std::size_t kStoreys = 330;

/// Every column top carries 100 kN downwards.
Model multi_storey_frame() {
  corvalith::bench::GeneratedFrame frame = corvalith::bench::generated_frame(kBays, kStoreys, {0.02, 5e-4, 0.02, 5e-4});
  Model& model = frame.model;
  corvalith::core::LoadCase load_case;
  load_case.id = 1;
  load_case.name = "gravity";
  model.load_cases[1] = load_case;
  Id load = 1;
  // The bound is inclusive because there is one more column line than bays; the loads get ids 1 to
  // 22, each matching its map key.
  for (std::size_t column = 0; column <= kBays; ++column) {
    model.nodal_loads[load] = corvalith::core::NodalLoad{load, 1, frame.node_id(column, kStoreys), 0.0, -1e5, 0.0};
    ++load;
  }
  // `model` is a reference into the local `frame`, so without the move the return would copy the
  // whole model.
  return std::move(model);
}

// Preparation and the reference solve run before the timed loop, so the reported time covers the
// `linear_buckling` call alone.
void BM_LinearBuckling(benchmark::State& state) {
  const Model model = multi_storey_frame();
  auto problem = corvalith::fem::prepare_problem(model);
  if (!problem) {
    state.SkipWithError(corvalith::fem::fem_error_text(problem.error()).c_str());
    return;
  }
  auto reference = corvalith::fem::solve_load_case(*problem, model, 1);
  if (!reference) {
    state.SkipWithError(corvalith::fem::fem_error_text(reference.error()).c_str());
    return;
  }
  double first = 0.0;
  for (auto _ : state) {
    auto solution = corvalith::fem::linear_buckling(*problem, *reference, 4);
    if (!solution) {
      state.SkipWithError(corvalith::fem::fem_error_text(solution.error()).c_str());
      return;
    }
    // Zero marks a search that found no eigenpair; otherwise the factor scales the reference
    // loads, so 5 would mean 500 kN on each column top.
    first = solution->eigenpairs.empty() ? 0.0 : solution->eigenpairs.front().critical_factor;
    benchmark::DoNotOptimize(solution);
  }
  state.counters["dofs"] = static_cast<double>(problem->dof_map.size());
  state.counters["lambda1"] = first;
}
BENCHMARK(BM_LinearBuckling)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
