// Laying out the block patterns from the elements' incidence, and summing element entries into them.

#include "constraints/block_pattern.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "assembly/sparse.hpp"
#include "huge_pages_internal.hpp"

namespace corvalith::fem {
namespace {

SparseMatrix empty_block(std::size_t nrows, std::size_t ncols) {
  SparseMatrix m;
  m.nrows = nrows;
  m.ncols = ncols;
  m.column_pointers.assign(ncols + 1, 0);
  return m;
}

// Sizes the row and value arrays of a block whose column_pointers hold each column's count.
void lay_out(SparseMatrix& m) {
  for (std::size_t j = 0; j < m.ncols; ++j) m.column_pointers[j + 1] += m.column_pointers[j];
  const std::size_t entries = m.column_pointers[m.ncols];
  reserve_huge(m.row_indices, entries);
  m.row_indices.resize(entries);
  reserve_huge(m.values, entries);
  m.values.assign(entries, -0.0);
}

}  // namespace

ElementIncidence element_incidence(std::span<const ElementEquations> elements, std::size_t n) {
  ElementIncidence at;
  at.start.assign(n + 1, 0);
  for (const ElementEquations& e : elements) {
    for (std::size_t i = 0; i < e.count; ++i) ++at.start[e.equations[i] + 1];
  }
  for (std::size_t j = 0; j < n; ++j) at.start[j + 1] += at.start[j];
  at.elements.resize(at.start[n]);
  std::vector<std::size_t> next(at.start.begin(), at.start.end() - 1);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    for (std::size_t i = 0; i < elements[e].count; ++i) at.elements[next[elements[e].equations[i]]++] = e;
  }
  return at;
}

StiffnessBlocks block_pattern(std::span<const ElementEquations> elements, const ElementIncidence& at,
                              const DofPartition& partition, std::span<const EquationPosition> positions) {
  const std::size_t n = positions.size();
  const std::size_t n_free = partition.free.size();
  const std::size_t n_constrained = partition.constrained.size();
  StiffnessBlocks blocks{empty_block(n_free, n_free), empty_block(n_free, n_constrained),
                         empty_block(n_constrained, n_free), empty_block(n_constrained, n_constrained)};
  // A node's equations usually meet the same elements, and then have the same rows.
  const auto same_elements = [&](std::size_t j) {
    return j > 0 && std::equal(at.elements.begin() + static_cast<std::ptrdiff_t>(at.start[j - 1]),
                               at.elements.begin() + static_cast<std::ptrdiff_t>(at.start[j]),
                               at.elements.begin() + static_cast<std::ptrdiff_t>(at.start[j]),
                               at.elements.begin() + static_cast<std::ptrdiff_t>(at.start[j + 1]));
  };
  // The column each equation was last taken into: the elements at a joint share most of their
  // equations, and each row is taken once.
  std::vector<std::size_t> taken(n, n);
  std::vector<std::size_t> rows;
  const auto gather_rows = [&](std::size_t j) {
    rows.clear();
    for (std::size_t k = at.start[j]; k < at.start[j + 1]; ++k) {
      const ElementEquations& e = elements[at.elements[k]];
      for (std::size_t i = 0; i < e.count; ++i) {
        const std::size_t r = e.equations[i];
        if (taken[r] == j) continue;
        taken[r] = j;
        rows.push_back(r);
      }
    }
  };
  // A free column's rows go to K_ff and K_cf, a constrained one's to K_fc and K_cc. The first
  // sweep counts them, the second writes them, so that the blocks take their exact room.
  const auto upper = [&](EquationPosition q) -> SparseMatrix& { return q.free ? blocks.k_ff : blocks.k_fc; };
  const auto lower = [&](EquationPosition q) -> SparseMatrix& { return q.free ? blocks.k_cf : blocks.k_cc; };
  std::size_t free_rows = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (!same_elements(j)) {
      gather_rows(j);
      free_rows = static_cast<std::size_t>(
          std::count_if(rows.begin(), rows.end(), [&](std::size_t r) { return positions[r].free; }));
    }
    const EquationPosition q = positions[j];
    upper(q).column_pointers[q.index + 1] = free_rows;
    lower(q).column_pointers[q.index + 1] = rows.size() - free_rows;
  }
  for (SparseMatrix* m : {&blocks.k_ff, &blocks.k_fc, &blocks.k_cf, &blocks.k_cc}) lay_out(*m);
  std::fill(taken.begin(), taken.end(), n);
  for (std::size_t j = 0; j < n; ++j) {
    if (!same_elements(j)) {
      gather_rows(j);
      std::sort(rows.begin(), rows.end());
    }
    // Free and constrained indices both ascend with the equation, so each block's rows stay sorted.
    const EquationPosition q = positions[j];
    std::size_t* up = upper(q).row_indices.data() + upper(q).column_pointers[q.index];
    std::size_t* low = lower(q).row_indices.data() + lower(q).column_pointers[q.index];
    for (const std::size_t r : rows) {
      const EquationPosition p = positions[r];
      *(p.free ? up++ : low++) = p.index;
    }
  }
  return blocks;
}

BlockPointers block_pointers(const StiffnessBlocks& blocks) {
  return {&blocks.k_ff, &blocks.k_fc, &blocks.k_cf, &blocks.k_cc};
}

std::optional<std::vector<std::uint32_t>> entry_slots(const BlockPointers& blocks, const DofPartition& partition,
                                                      std::span<const EquationPosition> positions,
                                                      std::span<const ElementEquations> elements,
                                                      const ElementIncidence& incidence) {
  const std::size_t n = positions.size();
  std::vector<std::size_t> first_slot(elements.size() + 1, 0);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    first_slot[e + 1] = first_slot[e] + elements[e].count * elements[e].count;
  }
  // No value index of a block reaches its entry count.
  if (first_slot.back() >= kSlotBlock) return std::nullopt;
  std::vector<std::uint32_t> slots;
  reserve_huge(slots, first_slot.back());
  slots.resize(first_slot.back());
  // Column by column: the place of each row of the column, then every entry of the elements at
  // the column's equation taken from there. A row's place counts for the column it was noted in.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> noted_in(n, kNone);
  std::vector<std::uint32_t> place(n);
  for (std::size_t j = 0; j < n; ++j) {
    const EquationPosition q = positions[j];
    // Index 0 holds the rows of free equations, 1 those of constrained ones.
    const std::array<const SparseMatrix*, 2> columns{blocks[q.free ? 0 : 1], blocks[q.free ? 2 : 3]};
    const std::array<const std::vector<std::size_t>*, 2> equations{&partition.free, &partition.constrained};
    for (std::size_t side = 0; side < 2; ++side) {
      if (columns[side] == nullptr) continue;
      const auto block = static_cast<std::uint32_t>(2 * side + (q.free ? 0 : 1));
      const ColumnRange range = sparse_column(*columns[side], q.index);
      const std::vector<std::size_t>& rows = columns[side]->row_indices;
      for (std::size_t k = range.first; k < range.last; ++k) {
        const std::size_t row = (*equations[side])[rows[k]];
        noted_in[row] = j;
        place[row] = block * kSlotBlock + static_cast<std::uint32_t>(k);
      }
    }
    for (std::size_t k = incidence.start[j]; k < incidence.start[j + 1]; ++k) {
      const std::size_t e = incidence.elements[k];
      // An element at an equation twice is listed twice in a row.
      if (k > incidence.start[j] && incidence.elements[k - 1] == e) return std::nullopt;
      const ElementEquations& element = elements[e];
      const auto c = static_cast<std::size_t>(
          std::find(element.equations.begin(), element.equations.begin() + static_cast<std::ptrdiff_t>(element.count),
                    j) -
          element.equations.begin());
      std::uint32_t* out = slots.data() + first_slot[e] + c;
      for (std::size_t r = 0; r < element.count; ++r, out += element.count) {
        const std::size_t row = element.equations[r];
        if (noted_in[row] == j) {
          *out = place[row];
          continue;
        }
        // Not stored: right only in a block left out.
        const EquationPosition p = positions[row];
        if (columns[p.free ? 0 : 1] != nullptr) return std::nullopt;
        *out = static_cast<std::uint32_t>(block_of(p, q)) * kSlotBlock;
      }
    }
  }
  return slots;
}

bool add_free_springs(const DofPartition& partition, std::span<const EquationPosition> positions, SparseMatrix& k_ff) {
  for (const PartitionSpring& spring : partition.springs) {
    if (spring.equation >= positions.size() || !positions[spring.equation].free) continue;
    const std::size_t i = positions[spring.equation].index;
    const ColumnRange range = sparse_column(k_ff, i);
    const auto first = k_ff.row_indices.begin() + static_cast<std::ptrdiff_t>(range.first);
    const auto last = k_ff.row_indices.begin() + static_cast<std::ptrdiff_t>(range.last);
    const auto at = std::lower_bound(first, last, i);
    if (at == last || *at != i) return false;
    k_ff.values[static_cast<std::size_t>(at - k_ff.row_indices.begin())] += spring.stiffness;
  }
  return true;
}

bool sum_at_slots(std::span<const ElementRecord> records, std::span<const ElementEquations> equations,
                  std::span<const std::uint32_t> slots, std::span<const std::uint8_t> free_only,
                  const DofPartition& partition, std::span<const EquationPosition> positions, StiffnessBlocks& blocks) {
  const std::array<double*, 4> values{blocks.k_ff.values.data(), blocks.k_fc.values.data(), blocks.k_cf.values.data(),
                                      blocks.k_cc.values.data()};
  const std::uint32_t* slot = slots.data();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t count = equations[i].count * equations[i].count;
    const std::array<double, 36> entries = element_entry_values(records[i], equations[i]);
    // Most elements are clear of the supports: their slots are plain K_ff value indices.
    if (i < free_only.size() && free_only[i] != 0) {
      double* k_ff = values[0];
      for (std::size_t j = 0; j < count; ++j) k_ff[slot[j]] += entries[j];
      slot += count;
      continue;
    }
    for (std::size_t j = 0; j < count; ++j, ++slot) values[*slot / kSlotBlock][*slot % kSlotBlock] += entries[j];
  }
  return add_free_springs(partition, positions, blocks.k_ff);
}

}  // namespace corvalith::fem
