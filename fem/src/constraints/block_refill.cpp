#include "constraints/block_refill.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"

namespace corvalith::fem {
namespace {

constexpr std::uint32_t kSlotBlock = std::uint32_t{1} << 30;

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

  /// Adds v at (i, i) of K_ff.
  void add_free_diagonal(std::size_t i, double v) { add_at(0, i, i, v); }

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

template <class Sink>
core::Expected<void, FemError> assemble_into(std::span<const ElementRecord> records, const DofMap& map,
                                             const DofPartition& partition, Sink& sink) {
  if (partition.rotated.empty()) return assemble_element_stiffness(records, map, sink);
  RotatingSink rotating(partition, sink);
  return assemble_element_stiffness(records, map, rotating);
}

SparseMatrix empty_matrix(std::size_t nrows, std::size_t ncols) {
  SparseMatrix m;
  m.nrows = nrows;
  m.ncols = ncols;
  m.column_pointers.assign(1, 0);
  m.column_pointers.reserve(ncols + 1);
  return m;
}

}  // namespace

BlockRefill::BlockRefill(const DofMap& map, const DofPartition& partition)
    : map_(map), partition_(partition), positions_(equation_positions(partition)) {}

core::Expected<void, FemError> BlockRefill::build_pattern(std::span<const ElementRecord> records) {
  // Each element couples every pair of its equations, so a column holds the equations of
  // the elements at its equation: the pattern the triplets would make, without them.
  const std::size_t n = map_.size();
  std::vector<std::size_t> start(n + 1, 0);
  std::vector<ElementEquations>& equations = equations_;
  equations.clear();
  equations.reserve(records.size());
  std::size_t entry_count = 0;
  for (const ElementRecord& record : records) {
    auto found = element_equations(record, map_);
    if (!found) return core::unexpected(std::move(found).error());
    for (std::size_t i = 0; i < found->count; ++i) ++start[found->equations[i] + 1];
    entry_count += found->count * found->count;
    equations.push_back(*found);
  }
  for (std::size_t j = 0; j < n; ++j) start[j + 1] += start[j];
  std::vector<std::size_t> incident(start[n]);
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t e = 0; e < equations.size(); ++e) {
      for (std::size_t i = 0; i < equations[e].count; ++i) incident[next[equations[e].equations[i]]++] = e;
    }
  }
  const std::size_t n_free = partition_.free.size();
  const std::size_t n_constrained = partition_.constrained.size();
  blocks_ = StiffnessBlocks{empty_matrix(n_free, n_free), empty_matrix(n_free, n_constrained),
                            empty_matrix(n_constrained, n_free), empty_matrix(n_constrained, n_constrained)};
  // Every element entry at most once: room enough for any block, without growing.
  blocks_.k_ff.row_indices.reserve(entry_count);
  // Without inclined supports each entry's slot is noted as its column is laid out; a
  // slot holds a value index below 2^30 and its block above.
  const bool slotted = partition_.rotated.empty() && entry_count < kSlotBlock;
  std::vector<std::size_t> first_slot;
  std::vector<std::size_t> where;
  slots_.clear();
  if (slotted) {
    first_slot.reserve(equations.size());
    std::size_t next = 0;
    for (const ElementEquations& e : equations) {
      first_slot.push_back(next);
      next += e.count * e.count;
    }
    slots_.resize(next);
    where.resize(n);
  }
  std::vector<std::size_t> rows;
  // The column each equation was last taken into: the elements at a joint share most of their
  // equations, and only the distinct ones are then sorted.
  std::vector<std::size_t> taken(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    rows.clear();
    for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
      const ElementEquations& e = equations[incident[k]];
      for (std::size_t i = 0; i < e.count; ++i) {
        const std::size_t r = e.equations[i];
        if (taken[r] == j) continue;
        taken[r] = j;
        rows.push_back(r);
      }
    }
    std::sort(rows.begin(), rows.end());
    // Free and constrained indices both ascend with the equation, so the rows stay sorted.
    const EquationPosition q = positions_[j];
    SparseMatrix& upper = q.free ? blocks_.k_ff : blocks_.k_fc;
    SparseMatrix& lower = q.free ? blocks_.k_cf : blocks_.k_cc;
    for (const std::size_t r : rows) {
      const EquationPosition p = positions_[r];
      std::vector<std::size_t>& indices = (p.free ? upper : lower).row_indices;
      if (slotted) where[r] = indices.size();
      indices.push_back(p.index);
    }
    upper.column_pointers.push_back(upper.row_indices.size());
    lower.column_pointers.push_back(lower.row_indices.size());
    if (!slotted) continue;
    for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
      const std::size_t element = incident[k];
      const ElementEquations& e = equations[element];
      const auto column = static_cast<std::size_t>(
          std::find(e.equations.begin(), e.equations.begin() + static_cast<std::ptrdiff_t>(e.count), j) -
          e.equations.begin());
      for (std::size_t r = 0; r < e.count; ++r) {
        slots_[first_slot[element] + r * e.count + column] =
            static_cast<std::uint32_t>(block_of(positions_[e.equations[r]], q) * kSlotBlock + where[e.equations[r]]);
      }
    }
  }
  free_only_.assign(slotted ? equations.size() : 0, 0);
  for (std::size_t e = 0; e < free_only_.size(); ++e) {
    const auto first = slots_.begin() + static_cast<std::ptrdiff_t>(first_slot[e]);
    const auto last = first + static_cast<std::ptrdiff_t>(equations[e].count * equations[e].count);
    free_only_[e] = std::all_of(first, last, [](std::uint32_t slot) { return slot < kSlotBlock; }) ? 1 : 0;
  }
  for (SparseMatrix* m : {&blocks_.k_ff, &blocks_.k_fc, &blocks_.k_cf, &blocks_.k_cc}) {
    m->values.assign(m->row_indices.size(), -0.0);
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
  const std::array<double*, 4> values{blocks_.k_ff.values.data(), blocks_.k_fc.values.data(),
                                      blocks_.k_cf.values.data(), blocks_.k_cc.values.data()};
  // −0 is the exact identity of addition, so each sum starts as the first triplet would.
  for (SparseMatrix* m : {&blocks_.k_ff, &blocks_.k_fc, &blocks_.k_cf, &blocks_.k_cc}) {
    std::fill(m->values.begin(), m->values.end(), -0.0);
  }
  // The entries in the order the triplet assembly meets them, so every sum adds up alike.
  const std::uint32_t* slot = slots_.data();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t count = equations_[i].count * equations_[i].count;
    const std::array<double, 36> entries = element_entry_values(records[i], equations_[i]);
    // Most elements are clear of the supports: their slots are plain K_ff value indices.
    if (free_only_[i] != 0) {
      double* k_ff = values[0];
      for (std::size_t j = 0; j < count; ++j) k_ff[slot[j]] += entries[j];
      slot += count;
      continue;
    }
    for (std::size_t j = 0; j < count; ++j, ++slot) values[*slot / kSlotBlock][*slot % kSlotBlock] += entries[j];
  }
  StorageSink sink(positions_, blocks_);
  for (const PartitionSpring& spring : partition_.springs) {
    if (spring.equation >= positions_.size() || !positions_[spring.equation].free) continue;
    sink.add_free_diagonal(positions_[spring.equation].index, spring.stiffness);
  }
  return !sink.missed();
}

core::Expected<void, FemError> BlockRefill::build_from_triplets(std::span<const ElementRecord> records) {
  auto blocks = constraint_blocks(records, map_, partition_);
  if (!blocks) return core::unexpected(std::move(blocks).error());
  blocks_ = std::move(*blocks);
  return {};
}

core::Expected<bool, FemError> BlockRefill::refill(std::span<const ElementRecord> records) {
  if (!slots_.empty()) return refill_slots(records);
  // −0 is the exact identity of addition, so each sum starts as the first triplet would.
  for (SparseMatrix* m : {&blocks_.k_ff, &blocks_.k_fc, &blocks_.k_cf, &blocks_.k_cc}) {
    std::fill(m->values.begin(), m->values.end(), -0.0);
  }
  StorageSink sink(positions_, blocks_);
  if (auto assembled = assemble_into(records, map_, partition_, sink); !assembled) {
    return core::unexpected(std::move(assembled).error());
  }
  for (const PartitionSpring& spring : partition_.springs) {
    if (spring.equation >= positions_.size() || !positions_[spring.equation].free) continue;
    sink.add_free_diagonal(positions_[spring.equation].index, spring.stiffness);
  }
  // Fewer entries than the pattern was built for would leave stored zeros the triplets lack.
  if (entries_ == 0) entries_ = sink.count();
  return !sink.missed() && sink.count() == entries_;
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
    if (auto pattern = build_pattern(records); !pattern) return core::unexpected(std::move(pattern).error());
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
