#pragma once
// The partitioned stiffness of an iteration whose element records keep their
// topology and change only their values: the first assembly builds the four
// compressed matrices and notes the storage slot of every entry it adds, every
// later one only refills the values through those slots.

#include <array>
#include <cstddef>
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

  /// Assembles the records into blocks(), with the values constraint_blocks gives, summed in the same order.
  core::Expected<void, FemError> assemble(std::span<const ElementRecord> records);

  /// The blocks of the last successful assembly.
  const StiffnessBlocks& blocks() const { return blocks_; }

 private:
  core::Expected<void, FemError> build(std::span<const ElementRecord> records);

  const DofMap& map_;
  const DofPartition& partition_;
  std::vector<EquationPosition> positions_;
  StiffnessBlocks blocks_;
  /// Per block, the storage position of each entry in the order the assembly adds them.
  std::array<std::vector<std::size_t>, 4> slots_;
  /// The stiffness of every spring on a free equation, added after the elements.
  std::vector<double> springs_;
  bool built_ = false;
};

}  // namespace corvalith::fem
