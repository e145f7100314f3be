// Small structural models built through the model's edit operations, for the
// tests of the prepared problem, the recovery and the superposition.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "corvalith/core/model.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/testing/model_builder.hpp"

namespace corvalith::fem::testing {

using corvalith::testing::add_member;
using corvalith::testing::add_nodal_load;
using corvalith::testing::add_node;
using corvalith::testing::add_support;
using corvalith::testing::kArea;
using corvalith::testing::kE;
using corvalith::testing::kInertia;

/// A model with material 1 (steel-like, α = 1.2e-5) and section 1 (stated A and I).
inline core::Model base_model(double area = kArea, double inertia = kInertia) {
  return corvalith::testing::steel_model(area, inertia);
}

/// Adds a rectangular section (it has a depth and a shear area) under the given id.
inline void add_rectangle(core::Model& model, core::Id id, double width, double height) {
  corvalith::testing::must(
      core::insert_section(model, corvalith::testing::rectangular_section(id, "rectangle", width, height)));
}

/// Adds load case `id` named "case".
inline core::LoadCase& add_load_case(core::Model& model, core::Id id) {
  return corvalith::testing::add_load_case(model, id, "case");
}

/// Adds a member load, by default in the member's local axes.
inline void add_member_load(core::Model& model, core::Id id, core::Id load_case, core::Id member,
                            core::MemberLoadKind load, core::CoordinateSystem system = core::CoordinateSystem::Local) {
  corvalith::testing::add_member_load(model, id, load_case, member, std::move(load), system);
}

}  // namespace corvalith::fem::testing

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "corvalith/fem/prepared_problem.hpp"

namespace corvalith::fem::testing {

/// The displacement of one degree of freedom in a solution (NaN when it has none).
inline double displacement(const CaseSolution& solution, core::Id node, DofComponent component) {
  const auto e = solution.dof_map.equation({node, component});
  return e ? solution.displacements[*e] : std::nan("");
}

/// The summed reaction on one degree of freedom (0 when there is none).
inline double reaction(const CaseSolution& solution, core::Id node, DofComponent component) {
  double sum = 0.0;
  for (const Reaction& r : solution.reactions) {
    if (r.dof == Dof{node, component}) sum += r.value;
  }
  return sum;
}

/// The end forces of a member in a solution.
inline const ElementEndForces& end_forces(const CaseSolution& solution, core::Id member) {
  for (const ElementEndForces& f : solution.member_end_forces) {
    if (f.member == member) return f;
  }
  ADD_FAILURE() << "no end forces of member " << member;
  return solution.member_end_forces.front();
}

/// Prepares and solves one load case; fails the test on an error.
inline CaseSolution solve(const core::Model& model, core::Id load_case) {
  auto problem = prepare_problem(model);
  EXPECT_TRUE(problem) << (problem ? "" : fem_error_text(problem.error()));
  if (!problem) return {};
  auto solution = solve_load_case(*problem, model, load_case);
  EXPECT_TRUE(solution) << (solution ? "" : fem_error_text(solution.error()));
  return solution ? std::move(*solution) : CaseSolution{};
}

/// Wraps a solver and counts its factorisations.
class CountingSolver final : public LinearSolver {
 public:
  CountingSolver(std::unique_ptr<LinearSolver> inner, int& count) : inner_(std::move(inner)), count_(count) {}
  std::string description() const override { return inner_->description(); }
  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize(const SparseMatrix& k) const override {
    ++count_;
    return inner_->factorize(k);
  }

 private:
  std::unique_ptr<LinearSolver> inner_;
  int& count_;
};

}  // namespace corvalith::fem::testing
