// The half-stored matrix gives back the whole matrix and its products bit for bit.

#include "assembly/half_stored_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assembly/sparse.hpp"
#include "sparse_test_matrices.hpp"

namespace corvalith::fem {
namespace {

// A band whose values below the diagonal differ from their mirrors in the last bits, as an
// assembly of rotated elements leaves them.
SparseMatrix uneven_band(std::size_t n) {
  return band(n, 0x9e3779b97f4a7c15ULL, true);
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
  const SparseMatrix counted = with_column_counts(uneven_band(12));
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
