#include "constraints/block_refill.hpp"

#include <algorithm>
#include <utility>

#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"

namespace corvalith::fem {
namespace {

// Adds every entry at the next noted slot of its block; counts the entries so that a changed sequence shows.
class SlotSink final : public EntrySink {
 public:
  SlotSink(std::span<const EquationPosition> positions, const std::array<std::vector<std::size_t>, 4>& slots,
           StiffnessBlocks& blocks)
      : positions_(positions),
        slots_(slots),
        values_{blocks.k_ff.values.data(), blocks.k_fc.values.data(), blocks.k_cf.values.data(),
                blocks.k_cc.values.data()} {}

  void add(std::size_t a, std::size_t b, double v) override { add_at(block_of(positions_[a], positions_[b]), v); }

  /// Adds v at the next slot of K_ff, where the springs follow the elements.
  void add_free(double v) { add_at(0, v); }

  /// True when every block took exactly its noted number of entries.
  bool complete() const {
    for (std::size_t block = 0; block < 4; ++block) {
      if (next_[block] != slots_[block].size()) return false;
    }
    return true;
  }

 private:
  void add_at(std::size_t block, double v) {
    const std::size_t next = next_[block]++;
    if (next < slots_[block].size()) values_[block][slots_[block][next]] += v;
  }

  std::span<const EquationPosition> positions_;
  const std::array<std::vector<std::size_t>, 4>& slots_;
  std::array<double*, 4> values_;
  std::array<std::size_t, 4> next_{};
};

template <class Sink>
core::Expected<void, FemError> assemble_into(std::span<const ElementRecord> records, const DofMap& map,
                                             const DofPartition& partition, Sink& sink) {
  if (partition.rotated.empty()) return assemble_element_stiffness(records, map, sink);
  RotatingSink rotating(partition, sink);
  return assemble_element_stiffness(records, map, rotating);
}

}  // namespace

BlockRefill::BlockRefill(const DofMap& map, const DofPartition& partition)
    : map_(map), partition_(partition), positions_(equation_positions(partition)) {
  for (const PartitionSpring& spring : partition.springs) {
    if (spring.equation < positions_.size() && positions_[spring.equation].free) springs_.push_back(spring.stiffness);
  }
}

core::Expected<void, FemError> BlockRefill::build(std::span<const ElementRecord> records) {
  built_ = false;
  if (partition_.size() != map_.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"partition size", map_.size(), partition_.size()}});
  }
  DirectSink direct(partition_);
  direct.reserve_free(element_entry_bound(records) + partition_.springs.size());
  if (auto assembled = assemble_into(records, map_, partition_, direct); !assembled) {
    return core::unexpected(std::move(assembled).error());
  }
  direct.add_springs(partition_);
  auto blocks = direct.build(&slots_);
  if (!blocks) return core::unexpected(std::move(blocks).error());
  blocks_ = std::move(*blocks);
  built_ = true;
  return {};
}

core::Expected<void, FemError> BlockRefill::assemble(std::span<const ElementRecord> records) {
  if (!built_) return build(records);
  // −0 is the exact identity of addition, so each sum starts as the first triplet would.
  for (SparseMatrix* m : {&blocks_.k_ff, &blocks_.k_fc, &blocks_.k_cf, &blocks_.k_cc}) {
    std::fill(m->values.begin(), m->values.end(), -0.0);
  }
  SlotSink sink(positions_, slots_, blocks_);
  if (auto assembled = assemble_into(records, map_, partition_, sink); !assembled) {
    built_ = false;
    return core::unexpected(std::move(assembled).error());
  }
  for (const double stiffness : springs_) sink.add_free(stiffness);
  // Records of another topology than the first: assemble them afresh.
  if (!sink.complete()) return build(records);
  return {};
}

}  // namespace corvalith::fem
