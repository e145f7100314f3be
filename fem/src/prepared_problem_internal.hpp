// The cached factorisation of a prepared problem and the load vectors of one of its cases.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "assembly/global_loads.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::fem {

/// The factorisation of K_ff, made on first use; a failure is kept and returned every time.
core::Expected<const LinearFactorization*, FemError> cached_factorization(const PreparedProblem& problem);

/// A load case's loads over the whole numbering and split over the partition.
struct CaseLoadVectors {
  GlobalLoads global;
  SplitLoads split;
};

/// Assembles one case's loads of the problem's model and splits them as the solve does.
core::Expected<CaseLoadVectors, FemError> case_load_vectors(const PreparedProblem& problem, const core::Model& model,
                                                            core::Id load_case_id);

/// The finite-element error of a solver failure of the free system, naming its Dofs.
FemError solver_error_to_fem_error(const SolverError& error, const DofMap& map, const DofPartition& partition);

}  // namespace corvalith::fem
