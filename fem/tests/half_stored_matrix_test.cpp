#include "assembly/half_stored_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "assembly/sparse.hpp"

namespace corvalith::fem {
namespace {

SparseMatrix matrix(std::size_t rows, std::size_t columns, const std::vector<Triplet>& triplets) {
  auto m = sparse_from_triplets(rows, columns, triplets);
  EXPECT_TRUE(m);
  return *m;
}

// A band of symmetric pattern whose values below the diagonal differ from their mirrors in the
// last bits, as an assembly of rotated elements leaves them, with stored zeros and a column
// without its diagonal.
SparseMatrix uneven_band(std::size_t n) {
  std::vector<Triplet> t;
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  const auto draw = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
  };
  for (std::size_t j = 0; j < n; ++j) {
    if (j != 5) t.push_back({j, j, 10.0 + draw()});
    for (std::size_t d : {1, 3, 7}) {
      if (j + d >= n) continue;
      const double v = (j + d) % 11 == 0 ? 0.0 : draw() * std::pow(10.0, static_cast<double>(j % 17));
      t.push_back({j, j + d, v});
      t.push_back({j + d, j, std::nextafter(v, 2.0 * v + 1.0)});
    }
  }
  return matrix(n, n, t);
}

TEST(HalfStoredMatrix, GivesBackTheWholeMatrixAndItsProductsBitForBit) {
  // Row 0 sums to 0 in column order, (1e16 + 1) - 1e16, and to 1 in any order that adds the
  // big terms first: the product must keep the whole matrix's order, not only its terms.
  const SparseMatrix order =
      matrix(3, 3, {{0, 0, 1e16}, {0, 1, 1.0}, {0, 2, -1e16}, {1, 0, 1e16}, {1, 1, 1.0}, {2, 0, -1e16}, {2, 2, 1.0}});
  const SparseMatrix empty = matrix(0, 0, {});
  for (const SparseMatrix& k : {order, uneven_band(60), uneven_band(1), empty}) {
    SCOPED_TRACE(k.ncols);
    const auto half = half_stored(k);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->full_entries, k.values.size());
    EXPECT_LT(half->upper.row_indices.size(), k.row_indices.size() + 1);
    EXPECT_EQ(whole_matrix(*half), k);
    std::vector<double> x(k.ncols);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = i % 3 == 0 ? 1.0 : std::cos(static_cast<double>(i));
    const auto whole = sparse_mul_vector(k, x);
    ASSERT_TRUE(whole);
    const std::vector<double> halved = half_stored_mul_vector(*half, x);
    ASSERT_EQ(halved.size(), whole->size());
    for (std::size_t i = 0; i < halved.size(); ++i) {
      EXPECT_EQ(std::signbit(halved[i]), std::signbit((*whole)[i])) << i;
      EXPECT_EQ(halved[i], (*whole)[i]) << i;
    }
  }
  EXPECT_EQ(half_stored_mul_vector(*half_stored(order), std::vector<double>{1.0, 1.0, 1.0})[0], 0.0);
}

TEST(HalfStoredMatrix, RefusesWhatItCannotKeepWhole) {
  const SparseMatrix band = uneven_band(12);
  SparseMatrix counted = band;
  counted.column_counts.resize(band.ncols);
  for (std::size_t j = 0; j < band.ncols; ++j)
    counted.column_counts[j] = band.column_pointers[j + 1] - band.column_pointers[j];
  const std::vector<SparseMatrix> refused{
      matrix(2, 3, {{0, 0, 1.0}}),
      counted,
      matrix(3, 3, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}, {2, 0, 0.5}}),  // below without its mirror
      matrix(3, 3, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}, {0, 2, 0.5}}),  // above without its mirror
      matrix(3, 3, {{0, 1, 1.0}, {2, 0, 1.0}, {1, 0, 1.0}, {0, 2, 1.0}, {1, 2, 1.0}}),
  };
  for (std::size_t c = 0; c < refused.size(); ++c) EXPECT_FALSE(half_stored(refused[c])) << c;
}

}  // namespace
}  // namespace corvalith::fem
