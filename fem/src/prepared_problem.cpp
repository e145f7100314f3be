// Preparing a problem, factorising its K_ff once on demand, and solving and recovering a load case.

#include "corvalith/fem/prepared_problem.hpp"

#include <utility>

#include "assembly/case_loads_internal.hpp"
#include "assembly/global_loads.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "prepared_problem_internal.hpp"
#include "recovery_internal.hpp"
#include "recovery_plan_internal.hpp"

namespace corvalith::fem {

// Turns a model into parts that its load cases share, then solves single cases against them.
// Preparation runs from elements to the numbering of unknowns, the split into free and constrained
// ones and the stiffness blocks, each step reading those before it. K_ff is factorised later,
// once, into a cell that the solves share. A solve builds the case's loads and right-hand side and
// uses that cell; recovery then completes the solution from the free displacements.
core::Expected<PreparedProblem, FemError> prepare_problem(const core::Model& model) {
  CORVALITH_TRY(elements, element_properties(model));
  PreparedProblem problem;
  problem.elements = std::move(elements);
  problem.dof_map = build_dof_map(problem.elements);
  problem.partition = partition_dofs(model, problem.dof_map);
  CORVALITH_TRY(blocks, constraint_blocks(problem.elements, problem.dof_map, problem.partition));
  problem.blocks = std::move(blocks);
  problem.solver = std::make_unique<SparseCholeskySolver>(default_sparse_cholesky_solver());
  // Solves compare this with the model they are given, since the elements, blocks and grouped
  // loads kept here describe the model only at this revision.
  problem.revision = model.revision;
  problem.case_loads = loads_by_case(model);
  return problem;
}

namespace {

// Fills the cell once with what the factorisation step gives.
template <class Factorize>
void fill_factorization_cell(const PreparedProblem& problem, Factorize&& factorize) {
  // The first caller runs the factorisation while others arriving meanwhile wait. A failure is
  // stored, not thrown, so it counts as the one run and is not tried again; an exception leaving
  // factorize would keep the flag unset and let a later call try.
  FactorizationCell& cell = *problem.factorization;
  std::call_once(cell.once, [&] {
    auto factorization = factorize();
    if (factorization) {
      cell.factorization = std::move(*factorization);
    } else {
      cell.error = solver_error_to_fem_error(factorization.error(), problem.dof_map, problem.partition);
    }
  });
}

}  // namespace

// The cell keeps ownership, so the pointer is valid only until release_factorization. The released
// state is tested before the error, because a released cell holds no error to dereference.
core::Expected<const LinearFactorization*, FemError> cached_factorization(const PreparedProblem& problem) {
  // The problem keeps K_ff until the factorisation is gone: no second copy beside the factor.
  fill_factorization_cell(problem, [&] { return problem.solver->factorize_in_place(problem.blocks.k_ff); });
  FactorizationCell& cell = *problem.factorization;
  if (cell.factorization) return static_cast<const LinearFactorization*>(cell.factorization.get());
  if (cell.released) {
    return core::unexpected(FemError{FemError::NumericalFailure{
        SolverError{SolverError::SolverFailure{"the factorisation was released before this solve"}}, std::nullopt}});
  }
  return core::unexpected(*cell.error);
}

// Success after a release says only that the factorisation was once made; a later solve still gets
// the error from cached_factorization.
core::Expected<void, FemError> ensure_factorized(const PreparedProblem& problem) {
  if (problem.factorization->released) return {};
  CORVALITH_TRY_VOID(cached_factorization(problem));
  return {};
}

// Gives no result: a failure stays in the cell and comes back from the next cached_factorization.
// On a filled cell this does nothing.
void factorize_lending_stiffness(PreparedProblem& problem) {
  fill_factorization_cell(problem, [&] { return problem.solver->factorize_lending(problem.blocks.k_ff); });
}

// Without a factor nothing changes, and the cell is not marked released. give_back needs the live
// object, so it precedes reset. The once flag stays set, so nothing factorises again afterwards.
void release_factorization(const PreparedProblem& problem) {
  FactorizationCell& cell = *problem.factorization;
  if (!cell.factorization) return;
  cell.factorization->give_back();
  cell.factorization.reset();
  cell.released = true;
}

core::Expected<SolvedLoadCase, FemError> solve_load_case_displacements(const PreparedProblem& problem,
                                                                       const core::Model& model,
                                                                       core::Id load_case_id) {
  if (model.revision != problem.revision) {
    return core::unexpected(FemError{FemError::ModelChanged{problem.revision, model.revision}});
  }
  // Loads and right-hand side come before the factorisation, so a case that fails in them does not
  // pay for it.
  CORVALITH_TRY(loads, case_load_vectors(problem, model, load_case_id));
  // Prescribed displacements move to the right-hand side, F_f − K_fc u_c: with F_f = 10, K_fc = −4
  // and u_c = 0.5 it is 12.
  CORVALITH_TRY(rhs, f_minus_kfc_uc(problem.blocks, loads.split.f_f, loads.split.u_c));
  CORVALITH_TRY(factorization, cached_factorization(problem));
  auto u_f = factorization->solve(rhs);
  if (!u_f) return core::unexpected(solver_error_to_fem_error(u_f.error(), problem.dof_map, problem.partition));
  return SolvedLoadCase{load_case_id, std::move(loads.global.element_loads), std::move(loads.split), std::move(*u_f)};
}

core::Expected<CaseLoadVectors, FemError> case_load_vectors(const PreparedProblem& problem, const core::Model& model,
                                                            core::Id load_case_id) {
  CORVALITH_TRY(loads, assemble_global_loads(model, load_case_id, case_loads_in(problem.case_loads, load_case_id),
                                             problem.elements, problem.dof_map));
  CORVALITH_TRY(u_c, partition_load_case(problem.partition, model, load_case_id, problem.dof_map));
  CORVALITH_TRY(split, split_load_vector(loads.f, problem.partition, std::move(u_c)));
  return CaseLoadVectors{std::move(loads), std::move(split)};
}

core::Expected<CaseSolution, FemError> recover_load_case(const PreparedProblem& problem, SolvedLoadCase solved) {
  return recover_planned_load_case(problem, std::move(solved), nullptr);
}

core::Expected<CaseSolution, FemError> solve_load_case(const PreparedProblem& problem, const core::Model& model,
                                                       core::Id load_case_id) {
  CORVALITH_TRY(solved, solve_load_case_displacements(problem, model, load_case_id));
  return recover_load_case(problem, std::move(solved));
}

FemError solver_error_to_fem_error(const SolverError& error, const DofMap& map, const DofPartition& partition) {
  // The solver counts equations within K_ff, so partition.free translates them: with free = {0, 3,
  // 4}, equation 1 is unknown 3 of the map. A position outside either range gives no Dof.
  const auto dof_of = [&](std::size_t equation) -> std::optional<Dof> {
    if (equation < partition.free.size() && partition.free[equation] < map.size()) {
      return map.dof_at(partition.free[equation]);
    }
    return std::nullopt;
  };
  return std::visit(
      [&](const auto& kind) -> FemError {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, SolverError::Singular>) {
          std::vector<Dof> dofs;
          // Equations without a Dof are left out, so the list can be shorter than the diagnosis,
          // or empty.
          for (const std::size_t e : kind.diagnosis.equations) {
            if (const auto dof = dof_of(e)) dofs.push_back(*dof);
          }
          return FemError{
              FemError::SingularStiffness{std::move(dofs), kind.diagnosis.message, kind.diagnosis.localized}};
        } else if constexpr (std::is_same_v<K, SolverError::NonFiniteMatrixEntry> ||
                             std::is_same_v<K, SolverError::AsymmetricMatrix>) {
          return FemError{FemError::NumericalFailure{error, dof_of(kind.row)}};
        } else if constexpr (std::is_same_v<K, SolverError::NonFiniteRhsEntry> ||
                             std::is_same_v<K, SolverError::NonFiniteSolutionEntry>) {
          return FemError{FemError::NumericalFailure{error, dof_of(kind.equation)}};
        } else {
          return FemError{FemError::NumericalFailure{error, std::nullopt}};
        }
      },
      error.kind);
}

}  // namespace corvalith::fem
