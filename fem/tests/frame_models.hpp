#pragma once
// Small structural models built through the model's edit operations, for the
// tests of the prepared problem, the recovery and the superposition.

#include <gtest/gtest.h>

#include <cstdint>

#include "corvalith/core/model.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::fem::testing {

inline constexpr double kE = 200e9;       // Pa
inline constexpr double kArea = 1e-2;     // m²
inline constexpr double kInertia = 1e-4;  // m⁴

/// A model with material 1 (steel-like, α = 1.2e-5) and section 1 (stated A and I).
inline core::Model base_model(double area = kArea, double inertia = kInertia) {
  core::Model model;
  core::Material material;
  material.id = 1;
  material.name = "steel";
  material.young_modulus = kE;
  material.poisson_ratio = 0.3;
  material.density = 7850.0;
  material.thermal_expansion = 1.2e-5;
  EXPECT_TRUE(core::insert_material(model, material));
  core::Section section;
  section.id = 1;
  section.name = "generic";
  section.shape = core::GenericShape{area, inertia};
  EXPECT_TRUE(core::insert_section(model, section));
  return model;
}

/// Adds a rectangular section (it has a depth and a shear area) under the given id.
inline void add_rectangle(core::Model& model, core::Id id, double width, double height) {
  core::Section section;
  section.id = id;
  section.name = "rectangle";
  section.shape = core::RectangularShape{width, height};
  EXPECT_TRUE(core::insert_section(model, section));
}

inline void add_node(core::Model& model, core::Id id, double x, double y) {
  core::Node node;
  node.id = id;
  node.x = x;
  node.y = y;
  EXPECT_TRUE(core::insert_node(model, node));
}

inline core::Member& add_member(core::Model& model, core::Id id, core::Id start, core::Id end,
                                core::MemberKind kind = core::MemberKind::Frame2d, core::Id section = 1) {
  core::Member member;
  member.id = id;
  member.member_type = kind;
  member.start_node = start;
  member.end_node = end;
  member.material_id = 1;
  member.section_id = section;
  EXPECT_TRUE(core::insert_member(model, member));
  return model.members.at(id);
}

inline void add_support(core::Model& model, core::Id node, bool ux, bool uy, bool rz, double angle = 0.0,
                        core::SupportSprings springs = {}) {
  core::Support support;
  support.ux = ux;
  support.uy = uy;
  support.rz = rz;
  support.angle = angle;
  support.springs = springs;
  core::put_support(model, node, support);
}

inline core::LoadCase& add_load_case(core::Model& model, core::Id id) {
  core::LoadCase load_case;
  load_case.id = id;
  load_case.name = "case";
  EXPECT_TRUE(core::insert_load_case(model, load_case));
  return model.load_cases.at(id);
}

inline void add_nodal_load(core::Model& model, core::Id id, core::Id load_case, core::Id node, double fx, double fy,
                           double mz) {
  EXPECT_TRUE(core::insert_nodal_load(model, core::NodalLoad{id, load_case, node, fx, fy, mz}));
}

inline void add_member_load(core::Model& model, core::Id id, core::Id load_case, core::Id member,
                            core::MemberLoadKind load, core::CoordinateSystem system = core::CoordinateSystem::Local) {
  EXPECT_TRUE(core::insert_member_load(model, core::MemberLoad{id, load_case, member, system, load}));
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
