// The uncondensed formulation: every released end degree of freedom of a frame
// element becomes a free unknown of its own, numbered after the DOF map's
// equations, so that elastic and geometric stiffness share one set of unknowns.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "constraints/block_sink.hpp"
#include "constraints/congruence.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/inline_vector.hpp"
#include "corvalith/fem/sparse_matrix.hpp"
#include "elements/frame_element_internal.hpp"

namespace corvalith::fem {

/// One released end degree of freedom: the element's index and its local DOF (0 to 5).
struct ReleasedDof {
  std::size_t element = 0;
  std::size_t local = 0;
  friend bool operator==(const ReleasedDof&, const ReleasedDof&) = default;
};

struct ReleasedDofPartition {
  DofPartition partition;             ///< extended by one free equation per released DOF
  std::vector<ReleasedDof> released;  ///< entry m is the unknown nodal_equations + m
  std::size_t nodal_equations = 0;    ///< the number of equations of the DOF map
};

/// The local end displacements of an element as B times the unknowns it touches.
struct ElementExtendedMap {
  ExtendedMapMatrix b;                      ///< one row per local DOF, one column per unknown
  InlineVector<std::size_t, 12> equations;  ///< the unknowns' equation numbers, column by column
};

/// Numbers the released end DOFs after the map's equations.
core::Expected<ReleasedDofPartition, FemError> released_dof_partition(std::span<const ElementRecord> records,
                                                                      const DofMap& map, const DofPartition& partition);

/// The map from an element's extended unknowns to its local end displacements.
core::Expected<ElementExtendedMap, FemError> element_extended_map(const ReleasedDofPartition& released,
                                                                  const ElementRecord& record,
                                                                  std::size_t element_index, const DofMap& map);

/// The maps of every record, in record order.
core::Expected<std::vector<ElementExtendedMap>, FemError> element_extended_maps(const ReleasedDofPartition& released,
                                                                                std::span<const ElementRecord> records,
                                                                                const DofMap& map);

/// The elastic stiffness over the extended unknowns, with or without the support springs;
/// `maps`, when given, are the records' maps, made once for several assemblies.
core::Expected<StiffnessBlocks, FemError> hinge_constraint_blocks(const ReleasedDofPartition& released,
                                                                  bool with_springs,
                                                                  std::span<const ElementRecord> records,
                                                                  const DofMap& map,
                                                                  std::span<const ElementExtendedMap> maps = {});

/// The geometric stiffness of the given axial forces (one per record, tension positive).
core::Expected<StiffnessBlocks, FemError> constraint_blocks_with_axial_forces(const ReleasedDofPartition& released,
                                                                              bool with_springs,
                                                                              std::span<const ElementRecord> records,
                                                                              const DofMap& map,
                                                                              std::span<const double> axial_forces);

/// Checks the axial forces (count, finiteness) and returns their geometric stiffness without
/// springs; `maps` as for hinge_constraint_blocks.
core::Expected<StiffnessBlocks, FemError> check_axial_forces(const ReleasedDofPartition& released,
                                                             std::span<const ElementRecord> records, const DofMap& map,
                                                             std::span<const double> axial_forces,
                                                             std::span<const ElementExtendedMap> maps = {});

/// The six local end displacements of one element from a vector of the extended system.
core::Expected<Vector6, FemError> extended_element_displacements(const ReleasedDofPartition& released,
                                                                 std::span<const ElementRecord> records,
                                                                 std::size_t element_index, const DofMap& map,
                                                                 std::span<const double> x);

/// The K_ff block of check_axial_forces, equal to it bit for bit, summed straight into the
/// positions of `pattern` (K_ff of the same partition) instead of sorted from triplets; none
/// when the partition has released DOFs or inclined supports, or the positions differ. The
/// forces' errors as there.
core::Expected<std::optional<SparseMatrix>, FemError> geometric_stiffness_in_pattern(
    const ReleasedDofPartition& released, std::span<const ElementRecord> records, const DofMap& map,
    std::span<const double> axial_forces, const SparseMatrix& pattern);

/// The global-to-local rotation of an element's end DOFs: 6×6 for a frame, 4×4 for a truss.
LocalMatrix element_rotation(const ElementRecord& record);

/// mapped_element_displacements of an element without released DOFs, whose map is its rotation
/// (element_rotation) over its own equations (element_equations), bit for bit.
Vector6 rotated_element_displacements(const ElementRecord& record, const LocalMatrix& rotation,
                                      const ElementEquations& equations, std::span<const double> x);

/// The six local end displacements of an element from its map and a vector of the extended system,
/// which must hold every equation of the map.
Vector6 mapped_element_displacements(const ElementExtendedMap& element_map, const ElementRecord& record,
                                     std::span<const double> x);

}  // namespace corvalith::fem
