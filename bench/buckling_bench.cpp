// Buckling (four modes) of a generated multi-storey, multi-bay frame with
// more than 20 000 degrees of freedom: the elastic and geometric stiffness
// with released DOFs as unknowns, one sparse factorisation and the Krylov
// eigen iteration.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>

#include "corvalith/core/model.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/fem/prepared_problem.hpp"

namespace {

using corvalith::core::Id;
using corvalith::core::Model;

constexpr std::size_t kBays = 21;
constexpr std::size_t kStoreys = 330;
constexpr double kBayWidth = 6.0;
constexpr double kStoreyHeight = 3.5;

Id node_id(std::size_t column, std::size_t level) { return static_cast<Id>(level * (kBays + 1) + column + 1); }

Model multi_storey_frame() {
  Model model;
  corvalith::core::Material steel;
  steel.id = 1;
  steel.name = "steel";
  steel.young_modulus = 210e9;
  steel.poisson_ratio = 0.3;
  steel.density = 7850.0;
  model.materials[1] = steel;
  corvalith::core::Section section;
  section.id = 1;
  section.name = "column";
  section.shape = corvalith::core::GenericShape{0.02, 5e-4};
  model.sections[1] = section;
  corvalith::core::LoadCase load_case;
  load_case.id = 1;
  load_case.name = "gravity";
  model.load_cases[1] = load_case;

  for (std::size_t level = 0; level <= kStoreys; ++level) {
    for (std::size_t column = 0; column <= kBays; ++column) {
      corvalith::core::Node node;
      node.id = node_id(column, level);
      node.x = kBayWidth * static_cast<double>(column);
      node.y = kStoreyHeight * static_cast<double>(level);
      model.nodes[node.id] = node;
    }
  }
  Id member = 1;
  const auto add_member = [&](Id start, Id end) {
    corvalith::core::Member m;
    m.id = member++;
    m.start_node = start;
    m.end_node = end;
    m.material_id = 1;
    m.section_id = 1;
    model.members[m.id] = m;
  };
  for (std::size_t level = 1; level <= kStoreys; ++level) {
    for (std::size_t column = 0; column <= kBays; ++column) add_member(node_id(column, level - 1), node_id(column, level));
    for (std::size_t column = 0; column < kBays; ++column) add_member(node_id(column, level), node_id(column + 1, level));
  }
  for (std::size_t column = 0; column <= kBays; ++column) {
    corvalith::core::Support fixed;
    fixed.ux = fixed.uy = fixed.rz = true;
    model.supports[node_id(column, 0)] = fixed;
  }
  Id load = 1;
  for (std::size_t column = 0; column <= kBays; ++column) {
    model.nodal_loads[load] = corvalith::core::NodalLoad{load, 1, node_id(column, kStoreys), 0.0, -1e5, 0.0};
    ++load;
  }
  return model;
}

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
    first = solution->eigenpairs.empty() ? 0.0 : solution->eigenpairs.front().critical_factor;
    benchmark::DoNotOptimize(solution);
  }
  state.counters["dofs"] = static_cast<double>(problem->dof_map.size());
  state.counters["lambda1"] = first;
}
BENCHMARK(BM_LinearBuckling)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
