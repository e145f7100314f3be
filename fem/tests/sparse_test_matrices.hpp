// Small sparse matrices for the tests of products, storage and factorisations: bands
// whose entries have very different sizes, stored zeros of both signs and a column
// without its diagonal, mirrored exactly or one bit off; a matrix stored in other forms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assembly/sparse.hpp"

namespace corvalith::fem {

/// The matrix of the triplets; a failed assembly fails the test.
inline SparseMatrix matrix(std::size_t rows, std::size_t columns, const std::vector<Triplet>& triplets) {
  auto m = sparse_from_triplets(rows, columns, triplets);
  EXPECT_TRUE(m);
  return *m;
}

/// A band whose entries equal their mirrors, with values of very different size, stored zeros
/// of both signs and a column without its diagonal; `skew` moves the lower triangle by one bit.
inline SparseMatrix band(std::size_t n, std::uint64_t seed, bool skew = false) {
  std::vector<Triplet> t;
  std::uint64_t state = seed;
  const auto draw = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
  };
  for (std::size_t j = 0; j < n; ++j) {
    if (j != 5) t.push_back({j, j, 10.0 + draw()});
    for (std::size_t d : {1, 3, 7}) {
      if (j + d >= n) continue;
      double v = draw() * std::pow(10.0, static_cast<double>(j % 17));
      if ((j + d) % 11 == 0) v = (j % 2 == 0) ? 0.0 : -0.0;
      t.push_back({j, j + d, v});
      t.push_back({j + d, j, skew ? std::nextafter(v, 2.0 * v + 1.0) : v});
    }
  }
  return matrix(n, n, t);
}

/// The same entries, told by column counts.
inline SparseMatrix with_column_counts(SparseMatrix m) {
  m.column_counts.resize(m.ncols);
  for (std::size_t j = 0; j < m.ncols; ++j) m.column_counts[j] = m.column_pointers[j + 1] - m.column_pointers[j];
  return m;
}

/// The same matrix without its lower triangle.
inline SparseMatrix upper_only(const SparseMatrix& k) {
  SparseMatrix u;
  u.nrows = k.nrows;
  u.ncols = k.ncols;
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const ColumnRange r = sparse_column(k, j);
    for (std::size_t q = r.first; q < r.last; ++q) {
      if (k.row_indices[q] > j) continue;
      u.row_indices.push_back(k.row_indices[q]);
      u.values.push_back(k.values[q]);
    }
    u.column_pointers.push_back(u.row_indices.size());
  }
  return u;
}

/// The same matrix with room after every column, its entries counted per column.
inline SparseMatrix with_gaps(const SparseMatrix& k) {
  SparseMatrix m;
  m.nrows = k.nrows;
  m.ncols = k.ncols;
  m.column_pointers.clear();
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const ColumnRange r = sparse_column(k, j);
    m.column_pointers.push_back(m.row_indices.size());
    m.column_counts.push_back(r.last - r.first);
    for (std::size_t q = r.first; q < r.last; ++q) {
      m.row_indices.push_back(k.row_indices[q]);
      m.values.push_back(k.values[q]);
    }
    m.row_indices.push_back(0);
    m.values.push_back(1e300);
  }
  m.column_pointers.push_back(m.row_indices.size());
  return m;
}

/// A g×g grid of five-point couplings with a small shift, its lower triangle the upper one
/// changed in the last digits (as an assembly of rounded element matrices leaves it), and
/// every fifth coupling stored as an explicit zero.
inline SparseMatrix rounded_grid(std::size_t g, double shift) {
  std::vector<Triplet> t;
  const auto id = [g](std::size_t r, std::size_t c) { return r * g + c; };
  std::size_t count = 0;
  const auto couple = [&](std::size_t a, std::size_t b) {
    const double v = ++count % 5 == 0 ? 0.0 : -1.0 - 1e-3 * std::sin(static_cast<double>(count));
    t.push_back({std::min(a, b), std::max(a, b), v});
    t.push_back({std::max(a, b), std::min(a, b), v * (1.0 + 1e-14)});
  };
  for (std::size_t r = 0; r < g; ++r) {
    for (std::size_t c = 0; c < g; ++c) {
      t.push_back({id(r, c), id(r, c), 4.0 + shift + 1e-3 * std::cos(static_cast<double>(r * g + c))});
      if (c + 1 < g) couple(id(r, c), id(r, c + 1));
      if (r + 1 < g) couple(id(r, c), id(r + 1, c));
    }
  }
  auto m = sparse_from_triplets(g * g, g * g, t);
  EXPECT_TRUE(m);
  return *m;
}

}  // namespace corvalith::fem
