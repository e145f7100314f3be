// The partitioned stiffness of an iteration whose element records keep their
// Dofs and releases and change only their values: the four compressed patterns
// are built once from the elements' equations, and every assembly adds its
// entries straight into their storage, summed in the order the triplet
// assembly sums them, so the values are those of constraint_blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "constraints/block_sink.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

/// Assembles the blocks of one record set after another over one map and partition.
class BlockRefill {
 public:
  /// Both must outlive the refill.
  BlockRefill(const DofMap& map, const DofPartition& partition);

  /// Assembles the records into blocks(), with the values constraint_blocks gives.
  core::Expected<void, FemError> assemble(std::span<const ElementRecord> records);

  /// The blocks of the last successful assembly.
  const StiffnessBlocks& blocks() const { return blocks_; }

  /// The equations of each record the pattern was last built from, in their order.
  std::span<const ElementEquations> equations() const { return equations_; }

  /// Puts back the values of the assembly before the last one, when both filled the same
  /// pattern, and lets go of the last one's; false, with nothing changed, otherwise.
  bool restore_previous();

 private:
  core::Expected<bool, FemError> refill(std::span<const ElementRecord> records);
  /// K_ff, K_fc, K_cf and K_cc, in the order of previous_values_.
  std::array<SparseMatrix*, 4> block_matrices();
  core::Expected<void, FemError> build_pattern(std::span<const ElementRecord> records);
  core::Expected<void, FemError> build_from_triplets(std::span<const ElementRecord> records);

  core::Expected<bool, FemError> refill_slots(std::span<const ElementRecord> records);

  /// True when the record has the Dofs and released rotations of its equations.
  bool same_equations(const ElementRecord& record, const ElementEquations& e) const;

  const DofMap& map_;
  const DofPartition& partition_;
  std::vector<EquationPosition> positions_;
  StiffnessBlocks blocks_;
  // Without inclined supports every entry has one place, found once; the records must keep their shapes.
  std::vector<ElementEquations> equations_;
  /// Per element entry, in assembly order: the value index, the block (0 K_ff … 3 K_cc) in the top two bits.
  std::vector<std::uint32_t> slots_;
  /// Per record of the pattern, 1 when all its slots are in K_ff.
  std::vector<std::uint8_t> free_only_;
  std::size_t entries_ = 0;  ///< element entries of the assembly the pattern was built for
  bool built_ = false;
  /// The values of the assembly before the last one (K_ff, K_fc, K_cf, K_cc), kept to put back.
  std::array<std::vector<double>, 4> previous_values_;
  bool previous_kept_ = false;
};

}  // namespace corvalith::fem
