// Halving a matrix of mirrored pattern, restoring it whole, and its product with a vector.

#include "assembly/half_stored_matrix.hpp"

#include "assembly/sparse.hpp"

namespace corvalith::fem {

std::optional<HalfStoredMatrix> half_stored(const SparseMatrix& k) {
  if (k.nrows != k.ncols || !k.column_counts.empty()) return std::nullopt;
  const std::size_t n = k.ncols;
  HalfStoredMatrix h;
  h.full_entries = k.values.size();
  SparseMatrix& upper = h.upper;
  upper.nrows = n;
  upper.ncols = n;
  upper.column_pointers.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t count = 0;
    for (std::size_t q = k.column_pointers[j]; q < k.column_pointers[j + 1]; ++q) count += k.row_indices[q] <= j;
    upper.column_pointers[j + 1] = upper.column_pointers[j] + count;
  }
  const std::size_t entries = upper.column_pointers[n];
  upper.row_indices.reserve(entries);
  upper.values.reserve(entries);
  h.mirrored.resize(entries);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t q = k.column_pointers[j]; q < k.column_pointers[j + 1]; ++q) {
      if (k.row_indices[q] > j) continue;
      if (k.row_indices[q] == j) h.mirrored[upper.values.size()] = k.values[q];
      upper.row_indices.push_back(k.row_indices[q]);
      upper.values.push_back(k.values[q]);
    }
  }
  // Column by column, the entries below the diagonal meet their mirrors in each upper
  // column in ascending row order, so one cursor per column pairs them and checks the pattern.
  std::vector<std::size_t> next(upper.column_pointers.begin(), upper.column_pointers.end() - 1);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t q = k.column_pointers[j]; q < k.column_pointers[j + 1]; ++q) {
      const std::size_t i = k.row_indices[q];
      if (i <= j) continue;
      const std::size_t at = next[i]++;
      if (at >= upper.column_pointers[i + 1] || upper.row_indices[at] != j) return std::nullopt;
      h.mirrored[at] = k.values[q];
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t end = upper.column_pointers[j + 1];
    const bool diagonal_left = next[j] + 1 == end && upper.row_indices[next[j]] == j;
    if (next[j] != end && !diagonal_left) return std::nullopt;
  }
  return h;
}

SparseMatrix whole_matrix(const HalfStoredMatrix& h) {
  const SparseMatrix& upper = h.upper;
  const std::size_t n = upper.ncols;
  // Column j of the whole matrix: upper column j, then row j of the strict upper triangle.
  std::vector<std::size_t> below(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t q = upper.column_pointers[j]; q < upper.column_pointers[j + 1]; ++q) {
      if (upper.row_indices[q] < j) ++below[upper.row_indices[q]];
    }
  }
  SparseMatrix k;
  k.nrows = n;
  k.ncols = n;
  k.column_pointers.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    k.column_pointers[j + 1] =
        k.column_pointers[j] + (upper.column_pointers[j + 1] - upper.column_pointers[j]) + below[j];
  }
  k.row_indices.resize(k.column_pointers[n]);
  k.values.resize(k.column_pointers[n]);
  std::vector<std::size_t>& next = below;
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t at = k.column_pointers[j];
    for (std::size_t q = upper.column_pointers[j]; q < upper.column_pointers[j + 1]; ++q, ++at) {
      k.row_indices[at] = upper.row_indices[q];
      k.values[at] = upper.values[q];
    }
    next[j] = at;
  }
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t q = upper.column_pointers[j]; q < upper.column_pointers[j + 1]; ++q) {
      const std::size_t i = upper.row_indices[q];
      if (i >= j) continue;
      const std::size_t at = next[i]++;
      k.row_indices[at] = j;
      k.values[at] = h.mirrored[q];
    }
  }
  return k;
}

std::vector<double> half_stored_mul_vector(const HalfStoredMatrix& h, std::span<const double> x) {
  const SparseMatrix& upper = h.upper;
  std::vector<double> y(upper.nrows, 0.0);
  // The whole matrix's product adds, to each y_i, its row's terms in ascending column order.
  // Row j's terms left of the diagonal are the mirrors of upper column j, so they and the
  // diagonal are added at column j; its terms right of the diagonal lie in later upper columns
  // and are added when those come.
  for (std::size_t j = 0; j < upper.ncols; ++j) {
    const std::size_t first = upper.column_pointers[j];
    const std::size_t last = upper.column_pointers[j + 1];
    for (std::size_t q = first; q < last; ++q) {
      const std::size_t i = upper.row_indices[q];
      y[j] += (i < j ? h.mirrored[q] : upper.values[q]) * x[i];
    }
    for (std::size_t q = first; q < last; ++q) {
      const std::size_t i = upper.row_indices[q];
      if (i < j) y[i] += upper.values[q] * x[j];
    }
  }
  return y;
}

}  // namespace corvalith::fem
