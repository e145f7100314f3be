// Refilling the kept block patterns of an iteration, or building them afresh when the equations change.

#include "constraints/block_refill.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "assembly/sparse.hpp"
#include "constraints/block_pattern.hpp"
#include "constraints/blocks.hpp"

namespace corvalith::fem {
namespace {

// Adds every entry into the stored position of its block; notes an entry the pattern lacks.
class StorageSink final : public EntrySink {
 public:
  StorageSink(std::span<const EquationPosition> positions, StiffnessBlocks& blocks)
      : positions_(positions), blocks_{&blocks.k_ff, &blocks.k_fc, &blocks.k_cf, &blocks.k_cc} {}

  void add(std::size_t a, std::size_t b, double v) override {
    const EquationPosition p = positions_[a];
    const EquationPosition q = positions_[b];
    add_at(block_of(p, q), p.index, q.index, v);
    ++count_;
  }

  /// The number of element entries taken.
  std::size_t count() const { return count_; }

  /// True when some entry had no stored position.
  bool missed() const { return missed_; }

 private:
  void add_at(std::size_t block, std::size_t row, std::size_t column, double v) {
    SparseMatrix& m = *blocks_[block];
    const ColumnRange range = sparse_column(m, column);
    const auto first = m.row_indices.begin() + static_cast<std::ptrdiff_t>(range.first);
    const auto last = m.row_indices.begin() + static_cast<std::ptrdiff_t>(range.last);
    const auto it = std::lower_bound(first, last, row);
    if (it == last || *it != row) {
      missed_ = true;
      return;
    }
    m.values[static_cast<std::size_t>(it - m.row_indices.begin())] += v;
  }

  std::span<const EquationPosition> positions_;
  std::array<SparseMatrix*, 4> blocks_;
  bool missed_ = false;
  std::size_t count_ = 0;
};

// −0 is the exact identity of addition, so each sum starts as the first triplet would.
void clear_values(StiffnessBlocks& blocks) {
  for (SparseMatrix* m : {&blocks.k_ff, &blocks.k_fc, &blocks.k_cf, &blocks.k_cc}) {
    std::fill(m->values.begin(), m->values.end(), -0.0);
  }
}

template <class Sink>
core::Expected<void, FemError> assemble_into(std::span<const ElementRecord> records, const DofMap& map,
                                             const DofPartition& partition, Sink& sink) {
  if (partition.rotated.empty()) return assemble_element_stiffness(records, map, sink);
  RotatingSink rotating(partition, sink);
  return assemble_element_stiffness(records, map, rotating);
}

}  // namespace

BlockRefill::BlockRefill(const DofMap& map, const DofPartition& partition)
    : map_(map), partition_(partition), positions_(equation_positions(partition)) {}

core::Expected<void, FemError> BlockRefill::build_pattern(std::span<const ElementRecord> records) {
  CORVALITH_TRY(equations, records_equations(records, map_));
  equations_ = std::move(equations);
  const ElementIncidence incidence = element_incidence(equations_, positions_.size());
  blocks_ = block_pattern(equations_, incidence, partition_, positions_);
  // Without inclined supports each entry has one place, noted once.
  slots_.clear();
  free_only_.clear();
  if (!partition_.rotated.empty()) return {};
  auto slots = entry_slots(block_pointers(blocks_), partition_, positions_, equations_, incidence);
  // Without them, the searches of the sink serve.
  if (!slots) return {};
  slots_ = std::move(*slots);
  free_only_.reserve(equations_.size());
  const std::uint32_t* slot = slots_.data();
  for (const ElementEquations& e : equations_) {
    const std::uint32_t* last = slot + e.count * e.count;
    free_only_.push_back(std::all_of(slot, last, [](std::uint32_t s) { return s < kSlotBlock; }) ? 1 : 0);
    slot = last;
  }
  return {};
}

bool BlockRefill::same_equations(const ElementRecord& record, const ElementEquations& e) const {
  const auto same = [&](std::size_t j, std::size_t local, const Dof& dof) {
    return j < e.count && e.local[j] == local && e.equations[j] < map_.dofs.size() && map_.dofs[e.equations[j]] == dof;
  };
  std::size_t j = 0;
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    for (std::size_t i = 0; i < 6; ++i) {
      if ((i == 2 || i == 5) && frame->element.releases[i]) continue;
      if (!same(j, i, frame->dofs[i])) return false;
      ++j;
    }
    return j == e.count;
  }
  const auto& truss = std::get<TrussRecord>(record);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!same(j, i, truss.dofs[i])) return false;
    ++j;
  }
  return j == e.count;
}

core::Expected<bool, FemError> BlockRefill::refill_slots(std::span<const ElementRecord> records) {
  if (records.size() != equations_.size()) return false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!same_equations(records[i], equations_[i])) return false;
  }
  clear_values(blocks_);
  return sum_at_slots(records, equations_, slots_, free_only_, partition_, positions_, blocks_);
}

core::Expected<void, FemError> BlockRefill::build_from_triplets(std::span<const ElementRecord> records) {
  CORVALITH_TRY(blocks, constraint_blocks(records, map_, partition_));
  blocks_ = std::move(blocks);
  return {};
}

core::Expected<bool, FemError> BlockRefill::refill(std::span<const ElementRecord> records) {
  if (!slots_.empty()) return refill_slots(records);
  clear_values(blocks_);
  StorageSink sink(positions_, blocks_);
  CORVALITH_TRY_VOID(assemble_into(records, map_, partition_, sink));
  const bool springs_stored = add_free_springs(partition_, positions_, blocks_.k_ff);
  // Fewer entries than the pattern was built for would leave stored zeros the triplets lack.
  if (entries_ == 0) entries_ = sink.count();
  return !sink.missed() && springs_stored && sink.count() == entries_;
}

core::Expected<void, FemError> BlockRefill::assemble(std::span<const ElementRecord> records) {
  if (partition_.size() != map_.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"partition size", map_.size(), partition_.size()}});
  }
  // The values of a complete assembly of the pattern stay aside, and their old buffer takes
  // the new ones: a refill writes every value, so nothing of the buffer's past shows.
  const std::array<SparseMatrix*, 4> matrices = block_matrices();
  previous_kept_ = built_;
  if (built_) {
    for (std::size_t b = 0; b < matrices.size(); ++b) {
      std::swap(matrices[b]->values, previous_values_[b]);
      matrices[b]->values.resize(matrices[b]->row_indices.size());
    }
  }
  if (!built_) {
    CORVALITH_TRY_VOID(build_pattern(records));
    built_ = true;
    entries_ = 0;
  }
  auto filled = refill(records);
  if (!filled) {
    built_ = false;
    previous_kept_ = false;
    return core::unexpected(std::move(filled).error());
  }
  if (*filled) return {};
  // An entry outside the pattern: records of other Dofs than the first ones.
  built_ = false;
  previous_kept_ = false;
  return build_from_triplets(records);
}

bool BlockRefill::restore_previous() {
  if (!previous_kept_ || !built_) return false;
  const std::array<SparseMatrix*, 4> matrices = block_matrices();
  for (std::size_t b = 0; b < matrices.size(); ++b) std::swap(matrices[b]->values, previous_values_[b]);
  previous_kept_ = false;
  return true;
}

std::array<SparseMatrix*, 4> BlockRefill::block_matrices() {
  return {&blocks_.k_ff, &blocks_.k_fc, &blocks_.k_cf, &blocks_.k_cc};
}

}  // namespace corvalith::fem
