// The prepared problem of one model revision: element records, degrees of
// freedom, their partition, the partitioned stiffness and the solver settings,
// with the stiffness of the free equations factorised once, on first use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::fem {

/// Filled exactly once, with the factorisation of K_ff or the error of its failure.
struct FactorizationCell {
  std::once_flag once;
  std::unique_ptr<LinearFactorization> factorization;
  std::optional<FemError> error;
  bool released = false;  ///< factorised, then freed once every solve was done
};

struct PreparedProblem {
  DofMap dof_map;
  std::vector<ElementRecord> elements;  ///< one per member, ascending member id
  DofPartition partition;
  StiffnessBlocks blocks;  ///< in the axes of inclined supports
  std::unique_ptr<LinearSolver> solver;
  std::uint64_t revision = 0;                ///< the model revision the problem was built from
  std::map<core::Id, CaseLoads> case_loads;  ///< the revision's loads by load case
  std::unique_ptr<FactorizationCell> factorization = std::make_unique<FactorizationCell>();
};

/// Builds the problem of the model's current revision; no factorisation yet.
core::Expected<PreparedProblem, FemError> prepare_problem(const core::Model& model);

/// Factorises K_ff if that has not been done yet; returns its error.
core::Expected<void, FemError> ensure_factorized(const PreparedProblem& problem);

/// Factorises K_ff if that has not been done yet, lending it K_ff's storage: until
/// release_factorization, K_ff is held in half the room inside the factorisation and the
/// problem's k_ff may be empty, so nothing but solves may run meanwhile. A failure is kept for
/// the first solve to report, with K_ff as it was.
void factorize_lending_stiffness(PreparedProblem& problem);

/// Frees a successful factorisation once every solve is done, so that what follows does not
/// share the peak with it, and puts back a K_ff it borrowed; ensure_factorized still succeeds,
/// a later solve fails.
void release_factorization(const PreparedProblem& problem);

/// A load case solved for its free displacements, its reactions and end forces not yet recovered.
struct SolvedLoadCase {
  core::Id load_case_id = 0;
  std::vector<ElementLoad> element_loads;
  SplitLoads split;
  std::vector<double> u_f;
};

/// Solves one load case of the model the problem was built from.
core::Expected<CaseSolution, FemError> solve_load_case(const PreparedProblem& problem, const core::Model& model,
                                                       core::Id load_case_id);

/// The first half of solve_load_case: the loads and the free displacements, through the factorisation.
core::Expected<SolvedLoadCase, FemError> solve_load_case_displacements(const PreparedProblem& problem,
                                                                       const core::Model& model, core::Id load_case_id);

/// The second half of solve_load_case: reactions and end forces from the stiffness, without the
/// factorisation, which may be gone by then.
core::Expected<CaseSolution, FemError> recover_load_case(const PreparedProblem& problem, SolvedLoadCase solved);

}  // namespace corvalith::fem
