// The recovery of reactions and end forces from the free displacements, and its residual.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/recovery.hpp"
#include "corvalith/fem/recovery_plan.hpp"

namespace corvalith::fem {

/// The local fixed-end forces of the record at an index when they are known already, else null;
/// only for a frame without releases, whose displacements then need no load functions either.
using KnownFixedEndForces = std::function<const std::array<double, 6>*(std::size_t)>;

/// Builds the solution from the free displacements u_f; takes over the element loads. The residual's
/// denominator is at least residual_lower_bound (see relative_algebraic_residual). A plan made for these
/// records and this map saves working out its facts again; one made for others is not read. The end
/// forces are written into the storage of room, whose entries are dropped.
core::Expected<CaseSolution, FemError> recover_reactions(
    const DofMap& map, std::span<const ElementRecord> records, std::vector<ElementLoad> element_loads,
    const DofPartition& partition, const StiffnessBlocks& blocks, const SplitLoads& loads, std::span<const double> u_f,
    double residual_lower_bound = 0.0, const KnownFixedEndForces& known = {}, const RecoveryPlan* plan = nullptr,
    std::vector<ElementEndForces> room = {});

/// ‖K_ff·u_f − (F_f − K_fc·u_c)‖ / max(s, ‖F_f − K_fc·u_c‖ + ‖K_ff‖·‖u_f‖).
core::Expected<double, FemError> relative_algebraic_residual(const StiffnessBlocks& blocks, const SplitLoads& loads,
                                                             std::span<const double> u_f, double lower_bound);

/// The same residual with ‖K_ff‖ given, and whether K_ff is mirrored (sparse_is_mirrored).
core::Expected<double, FemError> relative_algebraic_residual(const StiffnessBlocks& blocks, const SplitLoads& loads,
                                                             std::span<const double> u_f, double lower_bound,
                                                             double kff_norm, bool kff_mirrored = false);

/// The mean axial force (tension positive) of an element in a solution.
core::Expected<double, FemError> mean_axial_force(const ElementRecord& record, const CaseSolution& solution,
                                                  const MemberLoadGroups& loads);

/// The same from the element's own end forces in that solution.
core::Expected<double, FemError> mean_axial_force(const ElementRecord& record, const ElementEndForces& forces,
                                                  const MemberLoadGroups& loads);

/// The record with its axial force replaced.
core::Expected<ElementRecord, FemError> with_axial_force(const ElementRecord& record, double force);

}  // namespace corvalith::fem
