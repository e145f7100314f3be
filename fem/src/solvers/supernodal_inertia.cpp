// A left-looking supernodal L·D·Lᵀ, kept only for the signs of D. Each supernode is a dense
// column block: the updates of its descendants are gathered into it, then it is factorised
// without pivoting.

#include "solvers/supernodal_inertia.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "assembly/sparse.hpp"
#include "huge_pages_internal.hpp"
#include "solvers/blas_workspace.hpp"
#include "solvers/ldlt_block.hpp"

namespace corvalith::fem {
namespace {

constexpr std::int64_t kNone = -1;

SolverError zero_pivot() {
  return SolverError{SolverError::SolverFailure{"the inertia count met a zero pivot"}};
}

// True when the layout is a partition of n columns into supernodes whose rows ascend,
// each starting with its own columns.
bool well_formed(const SupernodeLayout& layout, std::size_t n) {
  const auto& first = layout.first_columns;
  const auto& starts = layout.row_starts;
  if (first.empty() || starts.size() != first.size() || layout.permutation.size() != n) return false;
  const std::size_t supernodes = first.size() - 1;
  if (first[0] != 0 || first[supernodes] != static_cast<std::int64_t>(n) || starts[0] != 0 ||
      starts[supernodes] != static_cast<std::int64_t>(layout.rows.size())) {
    return false;
  }
  for (std::size_t s = 0; s < supernodes; ++s) {
    const std::int64_t columns = first[s + 1] - first[s];
    const std::int64_t rows = starts[s + 1] - starts[s];
    if (columns <= 0 || rows < columns) return false;
    for (std::int64_t i = 0; i < rows; ++i) {
      const std::int64_t row = layout.rows[static_cast<std::size_t>(starts[s] + i)];
      if (i < columns ? row != first[s] + i : row <= layout.rows[static_cast<std::size_t>(starts[s] + i - 1)]) {
        return false;
      }
      if (row >= static_cast<std::int64_t>(n)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SupernodalInertia> SupernodalInertia::plan(const SupernodeLayout& layout, const SparseMatrix& pattern) {
  const std::size_t n = pattern.ncols;
  if (pattern.nrows != n || !well_formed(layout, n)) return std::nullopt;
  SupernodalInertia inertia(layout.rows);
  const std::size_t count = layout.first_columns.size() - 1;

  std::vector<std::int64_t> inverse(n, kNone);
  for (std::size_t k = 0; k < n; ++k) {
    const std::int64_t equation = layout.permutation[k];
    if (equation < 0 || equation >= static_cast<std::int64_t>(n) ||
        inverse[static_cast<std::size_t>(equation)] != kNone) {
      return std::nullopt;
    }
    inverse[static_cast<std::size_t>(equation)] = static_cast<std::int64_t>(k);
  }
  inertia.supernodes_.resize(count);
  inertia.supernode_of_.resize(n);
  std::int64_t values = 0;
  for (std::size_t s = 0; s < count; ++s) {
    Supernode& node = inertia.supernodes_[s];
    node.first_column = layout.first_columns[s];
    node.columns = layout.first_columns[s + 1] - node.first_column;
    node.row_begin = layout.row_starts[s];
    node.rows = layout.row_starts[s + 1] - node.row_begin;
    node.value_begin = values;
    values += node.rows * node.columns;
    std::fill_n(inertia.supernode_of_.begin() + node.first_column, node.columns, static_cast<std::int64_t>(s));
  }
  inertia.value_count_ = values;
  inertia.stored_values_ = pattern.values.size();

  // Each upper entry of the pattern at its place in the permuted lower triangle: in the
  // supernode of its column, at its row, which is one of the supernode's own columns or is
  // found among the rows below them. Rows ascend, so a column's upper entries come first.
  reserve_huge(inertia.sources_, pattern.row_indices.size() / 2 + n);
  reserve_huge(inertia.targets_, pattern.row_indices.size() / 2 + n);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(pattern, j);
    for (std::size_t q = range.first; q < range.last && pattern.row_indices[q] <= j; ++q) {
      const std::int64_t a = inverse[pattern.row_indices[q]];
      const std::int64_t b = inverse[j];
      const std::int64_t column = std::min(a, b);
      const std::int64_t row = std::max(a, b);
      const Supernode& node =
          inertia.supernodes_[static_cast<std::size_t>(inertia.supernode_of_[static_cast<std::size_t>(column)])];
      std::int64_t local = row - node.first_column;
      if (local >= node.columns) {
        const auto below = layout.rows.begin() + node.row_begin + node.columns;
        const auto end = layout.rows.begin() + node.row_begin + node.rows;
        const auto found = std::lower_bound(below, end, row);
        if (found == end || *found != row) return std::nullopt;
        local = node.columns + (found - below);
      }
      inertia.sources_.push_back(q);
      inertia.targets_.push_back(node.value_begin + (column - node.first_column) * node.rows + local);
    }
  }
  return inertia;
}

core::Expected<std::size_t, SolverError> SupernodalInertia::negative_pivots(std::span<const double> a,
                                                                            std::span<const double> b, double sigma) {
  if (a.size() != stored_values_ || b.size() != stored_values_) {
    return core::unexpected(
        SolverError{SolverError::SolverFailure{"the inertia count's matrices are not of the planned pattern"}});
  }
  const std::size_t count = supernodes_.size();
  if (count == 0) return std::size_t{0};
  // Wide supernodes and large updates run on the BLAS library, whose buffer must be had first.
  if (!hold_blas_workspace()) throw std::bad_alloc();
  reserve_huge(values_, static_cast<std::size_t>(value_count_));
  values_.assign(static_cast<std::size_t>(value_count_), 0.0);
  // The sum as the shifted matrix would hold it, written straight to its place.
  for (std::size_t m = 0; m < sources_.size(); ++m) {
    values_[static_cast<std::size_t>(targets_[m])] = a[sources_[m]] + sigma * b[sources_[m]];
  }
  local_row_.resize(supernode_of_.size());
  head_.assign(count, kNone);
  next_.resize(count);
  position_.resize(count);

  std::size_t negative = 0;
  for (std::size_t s = 0; s < count; ++s) {
    const Supernode& node = supernodes_[s];
    for (std::int64_t i = 0; i < node.rows; ++i) local_row_[static_cast<std::size_t>(row(node.row_begin + i))] = i;
    for (std::int64_t d = head_[s]; d != kNone;) {
      const auto descendant = static_cast<std::size_t>(d);
      d = next_[descendant];
      wait_for_next(descendant, update(descendant, s));
    }
    if (!factor_block(values_.data() + node.value_begin, node.rows, node.columns, negative, weighted_)) {
      return core::unexpected(zero_pivot());
    }
    wait_for_next(s, node.row_begin + node.columns);
  }
  return negative;
}

void SupernodalInertia::wait_for_next(std::size_t d, std::int64_t position) {
  const Supernode& node = supernodes_[d];
  if (position == node.row_begin + node.rows) return;
  position_[d] = position;
  const auto target = static_cast<std::size_t>(supernode_of_[static_cast<std::size_t>(row(position))]);
  next_[d] = head_[target];
  head_[target] = static_cast<std::int64_t>(d);
}

std::int64_t SupernodalInertia::update(std::size_t d, std::size_t s) {
  const Supernode& from = supernodes_[d];
  const Supernode& to = supernodes_[s];
  const std::int64_t first = position_[d];
  const std::int64_t end = from.row_begin + from.rows;
  std::int64_t past = first;
  while (past < end && row(past) < to.first_column + to.columns) ++past;
  // d's rows from `first` on meet s: the first `width` of them are columns of s.
  const std::int64_t width = past - first;
  const std::int64_t height = end - first;
  const double* pivots = values_.data() + from.value_begin;
  const double* l = pivots + (first - from.row_begin);

  // The update is L₂·D·L₁ᵀ, L₁ the rows of d in the columns of s and L₂ all of d's rows from
  // `first`; only its lower trapezoid is wanted.
  product_.resize(static_cast<std::size_t>(height * width));
  double* c = product_.data();
  lower_update(height, width, from.columns, l, from.rows, pivots, from.rows + 1, c, weighted_);

  double* x = values_.data() + to.value_begin;
  const std::int64_t* rows = rows_.data() + first;
  const auto local = [&](std::int64_t i) { return local_row_[static_cast<std::size_t>(rows[i])]; };
  for (std::int64_t j = 0; j < width; ++j) {
    double* target = x + (rows[j] - to.first_column) * to.rows;
    const double* cj = c + j * height;
    // Both row lists ascend and d's are among those of s: d's rows from j on are consecutive
    // rows of s exactly when they span no more of them than they number.
    if (local(height - 1) - local(j) == height - 1 - j) {
      subtract_from(target + local(j), cj + j, height - j);
    } else {
      for (std::int64_t i = j; i < height; ++i) target[local(i)] -= cj[i];
    }
  }
  return past;
}

}  // namespace corvalith::fem
