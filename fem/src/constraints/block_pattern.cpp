#include "constraints/block_pattern.hpp"

#include <algorithm>
#include <vector>

#include "assembly/sparse.hpp"
#include "corvalith/core/huge_pages.hpp"

namespace corvalith::fem {
namespace {

SparseMatrix empty_block(std::size_t nrows, std::size_t ncols) {
  SparseMatrix m;
  m.nrows = nrows;
  m.ncols = ncols;
  m.column_pointers.assign(ncols + 1, 0);
  return m;
}

// The elements at each equation, in element order, as offsets into one list.
struct Incidence {
  std::vector<std::size_t> start;
  std::vector<std::size_t> elements;
};

Incidence incidence(std::span<const ElementEquations> elements, std::size_t n) {
  Incidence at;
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

// Sizes the row and value arrays of a block whose column_pointers hold each column's count.
void lay_out(SparseMatrix& m) {
  for (std::size_t j = 0; j < m.ncols; ++j) m.column_pointers[j + 1] += m.column_pointers[j];
  const std::size_t entries = m.column_pointers[m.ncols];
  core::reserve_huge(m.row_indices, entries);
  m.row_indices.resize(entries);
  core::reserve_huge(m.values, entries);
  m.values.assign(entries, -0.0);
}

}  // namespace

StiffnessBlocks block_pattern(std::span<const ElementEquations> elements, const DofPartition& partition,
                              std::span<const EquationPosition> positions) {
  const std::size_t n = positions.size();
  const std::size_t n_free = partition.free.size();
  const std::size_t n_constrained = partition.constrained.size();
  StiffnessBlocks blocks{empty_block(n_free, n_free), empty_block(n_free, n_constrained),
                         empty_block(n_constrained, n_free), empty_block(n_constrained, n_constrained)};
  const Incidence at = incidence(elements, n);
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

bool element_entry_places(const StiffnessBlocks& blocks, std::span<const EquationPosition> positions,
                          std::span<const std::size_t> equations, EntryPlaces& places) {
  const std::size_t count = equations.size();
  if (count > 12) return false;
  // The equations in ascending order: a column stores its rows so, and a cursor per block
  // then walks the column once.
  std::array<std::size_t, 12> order{};
  std::array<EquationPosition, 12> at{};
  for (std::size_t i = 0; i < count; ++i) {
    at[i] = positions[equations[i]];
    std::size_t k = i;
    for (; k > 0 && equations[order[k - 1]] > equations[i]; --k) order[k] = order[k - 1];
    order[k] = i;
  }
  const std::array<const SparseMatrix*, 4> matrices{&blocks.k_ff, &blocks.k_fc, &blocks.k_cf, &blocks.k_cc};
  for (std::size_t c = 0; c < count; ++c) {
    const EquationPosition q = at[c];
    // Index 0 holds the rows of free equations, 1 those of constrained ones.
    const std::array<const SparseMatrix*, 2> columns{matrices[q.free ? 0 : 1], matrices[q.free ? 2 : 3]};
    std::array<ColumnRange, 2> ranges{sparse_column(*columns[0], q.index), sparse_column(*columns[1], q.index)};
    for (std::size_t o = 0; o < count; ++o) {
      const std::size_t r = order[o];
      const EquationPosition p = at[r];
      const std::size_t side = p.free ? 0 : 1;
      const std::size_t* stored = columns[side]->row_indices.data();
      ColumnRange& range = ranges[side];
      while (range.first < range.last && stored[range.first] < p.index) ++range.first;
      if (range.first == range.last || stored[range.first] != p.index) return false;
      places.block[r * count + c] = static_cast<std::uint8_t>(block_of(p, q));
      places.index[r * count + c] = range.first;
    }
  }
  return true;
}

}  // namespace corvalith::fem
