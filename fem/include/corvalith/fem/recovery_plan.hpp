// What recovering a solution reads from the element records, the DOF map and
// K_ff alone: the same for every load case and combination of a problem, so it
// is worked out once for all of them.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::fem {

/// What the recovery of one element record's end forces needs beyond the case's own values.
struct RecordRecovery {
  static constexpr std::size_t kNoEquation = std::numeric_limits<std::size_t>::max();
  /// The equations of the record's end DOFs in local order; kNoEquation where the map lacks the DOF
  /// or the record reads none (a released rotation, the last two places of a truss).
  std::array<std::size_t, 6> equations{};
  /// A frame's local end forces with no member loads; only where unloaded_known is set.
  std::array<double, 6> unloaded_end_forces{};
  /// Set for a frame without releases, whose displacements then need no load functions either.
  bool unloaded_known = false;
  /// A frame's local stiffness by its five entries, EA/L and the bending terms a, b, d, c: the matrix
  /// itself would make the plan four times as large. Only where unloaded_known is set.
  std::array<double, 5> stiffness{};
};

/// The record facts of a problem, in record order, and the Frobenius norm of its K_ff.
struct RecoveryPlan {
  std::vector<RecordRecovery> records;
  std::size_t equation_count = 0;  ///< the size of the DOF map it was made with
  double kff_norm = 0.0;
  /// K_ff stores every entry's mirror with an equal value, so that the residual's product may sum
  /// each of its entries along a column, with the same bits.
  bool kff_mirrored = false;
};

/// The plan of the problem as it is: K_ff must be present (not lent to a factorisation).
RecoveryPlan recovery_plan(const PreparedProblem& problem);

/// recover_load_case with the problem's plan: the same solution, without working out the record facts again;
/// its end forces are written into the storage of room, a list a solution before no longer needs.
core::Expected<CaseSolution, FemError> recover_load_case(const PreparedProblem& problem, SolvedLoadCase solved,
                                                         const RecoveryPlan& plan,
                                                         std::vector<ElementEndForces> room = {});

}  // namespace corvalith::fem
