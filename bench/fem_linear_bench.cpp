// First-order solve of a large generated plane frame: prepare the problem,
// factorise K_ff and solve one load case, with each sparse Cholesky kernel.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "corvalith/core/model.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "solvers/sparse_factor.hpp"

namespace {

using namespace corvalith;

// A multi-bay, multi-storey frame fixed at its base, with a horizontal load at every
// storey and a uniform load on every beam: (bays + 1)·(storeys + 1)·3 equations.
core::Model generated_frame(int bays, int storeys) {
  core::Model model;
  core::Material steel;
  steel.id = 1;
  steel.name = "steel";
  steel.young_modulus = 210e9;
  steel.poisson_ratio = 0.3;
  steel.density = 7850.0;
  (void)core::insert_material(model, steel);
  core::Section section;
  section.id = 1;
  section.name = "generic";
  section.shape = core::GenericShape{5e-3, 8e-5};
  (void)core::insert_section(model, section);
  const auto node_id = [&](int column, int level) { return static_cast<core::Id>(level * (bays + 1) + column + 1); };
  for (int level = 0; level <= storeys; ++level) {
    for (int column = 0; column <= bays; ++column) {
      core::Node node;
      node.id = node_id(column, level);
      node.x = 6.0 * column;
      node.y = 3.5 * level;
      (void)core::insert_node(model, node);
    }
  }
  for (int column = 0; column <= bays; ++column) {
    core::Support fixed;
    fixed.ux = fixed.uy = fixed.rz = true;
    core::put_support(model, node_id(column, 0), fixed);
  }
  core::LoadCase load_case;
  load_case.id = 1;
  load_case.name = "wind and floor";
  (void)core::insert_load_case(model, load_case);
  core::Id member = 1;
  for (int level = 1; level <= storeys; ++level) {
    for (int column = 0; column <= bays; ++column) {
      core::Member m;
      m.id = member++;
      m.start_node = node_id(column, level - 1);
      m.end_node = node_id(column, level);
      m.material_id = 1;
      m.section_id = 1;
      (void)core::insert_member(model, m);
    }
    for (int column = 0; column < bays; ++column) {
      core::Member m;
      m.id = member++;
      m.start_node = node_id(column, level);
      m.end_node = node_id(column + 1, level);
      m.material_id = 1;
      m.section_id = 1;
      (void)core::insert_member(model, m);
      (void)core::insert_member_load(
          model, core::MemberLoad{m.id, 1, m.id, core::CoordinateSystem::Global, core::UniformLoad{0.0, -12e3}});
    }
    (void)core::insert_nodal_load(model, core::NodalLoad{static_cast<core::Id>(level), 1, node_id(0, level), 5e3, 0.0, 0.0});
  }
  return model;
}

void prepare_factorize_solve(benchmark::State& state) {
  const auto kernel = static_cast<fem::SparseCholeskyKernel>(state.range(0));
  const core::Model model = generated_frame(100, 340);
  std::size_t equations = 0;
  for (auto _ : state) {
    auto problem = fem::prepare_problem(model);
    if (!problem) {
      state.SkipWithError(fem::fem_error_text(problem.error()).c_str());
      return;
    }
    problem->solver = std::make_unique<fem::SparseCholeskySolver>(1e-10, 1e-20, 1e-10, 1e-10, 1500, kernel);
    auto solution = fem::solve_load_case(*problem, model, 1);
    if (!solution) {
      state.SkipWithError(fem::fem_error_text(solution.error()).c_str());
      return;
    }
    equations = problem->dof_map.size();
    benchmark::DoNotOptimize(solution->displacements.data());
  }
  // The factor size, measured once outside the timed loop.
  const auto problem = fem::prepare_problem(model);
  const auto factor = fem::cholmod_factorize(problem->blocks.k_ff, kernel);
  state.counters["dofs"] = static_cast<double>(equations);
  state.counters["free_equations"] = static_cast<double>(problem->partition.free.size());
  if (factor) {
    state.counters["factor_entries"] = static_cast<double>((*factor)->value_count());
    state.counters["supernodal"] = (*factor)->supernodal() ? 1.0 : 0.0;
  }
  state.SetLabel(std::string(fem::sparse_cholesky_kernel_text(kernel)));
}

BENCHMARK(prepare_factorize_solve)
    ->Arg(static_cast<int>(fem::SparseCholeskyKernel::Simplicial))
    ->Arg(static_cast<int>(fem::SparseCholeskyKernel::Supernodal))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
