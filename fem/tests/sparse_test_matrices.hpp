#pragma once
// Small sparse matrices for the tests of products and storage: bands whose entries
// have very different sizes, stored zeros of both signs and a column without its
// diagonal, mirrored exactly or one bit off.

#include <gtest/gtest.h>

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

}  // namespace corvalith::fem
