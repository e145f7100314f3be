// Sparse matrices from triplets, their products with a vector, norms and dense forms.

#include "corvalith/fem/sparse_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "assembly/sparse.hpp"

namespace corvalith::fem {
namespace {

// Five triplets collapse to three entries: (0, 0) sums 2 + 3 = 5, and (1, 0) sums 1 − 1 = 0 yet
// keeps its slot, so the pattern depends on the positions given and not on their values.
TEST(SparseFromTriplets, SumsRepeatedPositionsAndKeepsStoredZeros) {
  const std::vector<Triplet> triplets{{1, 0, 1.0}, {0, 0, 2.0}, {2, 1, 4.0}, {0, 0, 3.0}, {1, 0, -1.0}};
  auto m = sparse_from_triplets(3, 2, triplets);
  ASSERT_TRUE(m);
  // Column 0 owns slots 0 and 1, column 1 owns slot 2; the last pointer is the entry count.
  EXPECT_EQ(m->column_pointers, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(m->row_indices, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(m->values, (std::vector<double>{5.0, 0.0, 4.0}));
  EXPECT_EQ(sparse_entry(*m, 0, 0), 5.0);
  EXPECT_EQ(sparse_entry(*m, 2, 1), 4.0);
  // Inside the matrix but absent from the pattern, unlike the stored zero at (1, 0).
  EXPECT_EQ(sparse_entry(*m, 2, 0), 0.0);
  // Outside the matrix reads as zero instead of running past the storage.
  EXPECT_EQ(sparse_entry(*m, 0, 2), 0.0);
  EXPECT_EQ(sparse_entry(*m, 3, 0), 0.0);
}

TEST(SparseFromTriplets, SumsEachPositionInListOrder) {
  // 1e16 + 1 rounds back to 1e16: the list order gives 0 at (2, 1), where 1e16 − 1e16 + 1 gives 1.
  // Rows arrive unsorted and columns interleaved, so both sorts have work to do.
  const std::vector<Triplet> triplets{{2, 1, 1e16}, {0, 1, 5.0},   {1, 0, 3.0}, {2, 1, 1.0}, {0, 0, 7.0},
                                      {1, 1, 2.0},  {2, 1, -1e16}, {0, 1, 1.0}, {2, 0, 4.0}, {1, 0, 1.0}};
  auto m = sparse_from_triplets(3, 2, triplets);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->column_pointers, (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_EQ(m->row_indices, (std::vector<std::size_t>{0, 1, 2, 0, 1, 2}));
  // Values run column by column with rows ascending: (1, 0) is 3 + 1 = 4, (0, 1) is 5 + 1 = 6, and
  // the rounded sum at (2, 1) stays as a stored 0.
  EXPECT_EQ(m->values, (std::vector<double>{7.0, 4.0, 4.0, 6.0, 2.0, 0.0}));
}

TEST(SparseFromTriplets, RefusesTheFirstEntryOutsideTheMatrix) {
  const std::vector<Triplet> triplets{{0, 0, 1.0}, {3, 0, 1.0}, {0, 5, 1.0}};
  auto m = sparse_from_triplets(3, 3, triplets);
  ASSERT_FALSE(m);
  // Row 3 equals the row count, so the bound is exclusive. (0, 5) is outside too, but the error
  // names the entry that comes earlier in the list.
  EXPECT_EQ(m.error(), FemError{FemError::SparseAssembly{"entry (3, 0) is outside the 3×3 matrix"}});
  EXPECT_EQ(fem_error_text(m.error()), "sparse matrix assembly failed: entry (3, 0) is outside the 3×3 matrix");
}

TEST(SparseMulVector, MultipliesAndChecksTheLength) {
  const std::vector<Triplet> triplets{{0, 0, 1.0}, {1, 2, 2.0}, {0, 1, -3.0}};
  auto m = sparse_from_triplets(2, 3, triplets);
  ASSERT_TRUE(m);
  auto y = sparse_mul_vector(*m, std::vector<double>{1.0, 2.0, 3.0});
  ASSERT_TRUE(y);
  // Row 0 gives 1·1 − 3·2 = −5, row 1 gives 2·3 = 6.
  EXPECT_EQ(*y, (std::vector<double>{-5.0, 6.0}));

  // Two elements match the rows but not the three columns, so a check against the wrong dimension
  // would let this through.
  auto bad = sparse_mul_vector(*m, std::vector<double>{1.0, 2.0});
  ASSERT_FALSE(bad);
  EXPECT_EQ(fem_error_text(bad.error()), "vector multiplied by a sparse matrix is 2, expected 3");
}

TEST(SparseMatrix, EmptyMatrixIsValid) {
  auto m = sparse_from_triplets(0, 0, {});
  ASSERT_TRUE(m);
  EXPECT_EQ(sparse_frobenius_norm(*m), 0.0);
  auto y = sparse_mul_vector(*m, std::vector<double>{});
  ASSERT_TRUE(y);
  EXPECT_TRUE(y->empty());
  EXPECT_TRUE(sparse_to_dense(*m).values.empty());
}

TEST(SparseMatrix, NormAndDenseForm) {
  const std::vector<Triplet> triplets{{0, 0, 3.0}, {1, 1, 4.0}, {1, 0, 0.0}};
  auto m = sparse_from_triplets(2, 2, triplets);
  ASSERT_TRUE(m);
  // √(9 + 16) is exactly 5; the stored zero adds nothing.
  EXPECT_EQ(sparse_frobenius_norm(*m), 5.0);
  const DenseMatrix d = sparse_to_dense(*m);
  // The zero at (1, 0) comes from a stored entry, the one at (0, 1) from a gap in the pattern.
  EXPECT_EQ(d.values, (std::vector<double>{3.0, 0.0, 0.0, 4.0}));
  EXPECT_EQ(d.at(1, 1), 4.0);
}

TEST(SparseMatrix, HonoursPerColumnCounts) {
  // Column 0 has room for two entries but holds one.
  SparseMatrix m{2, 2, {0, 2, 3}, {1, 1}, {0, 9, 1}, {2.0, 99.0, 5.0}};
  // The spare slot 1 holds row 9 and value 99, which no reader may touch: the column ends at its
  // start plus its count, not at the next column pointer.
  EXPECT_EQ(sparse_entry(m, 1, 0), 0.0);
  // Following the spare slot here would address row 9 of a two-element result.
  auto y = sparse_mul_vector(m, std::vector<double>{1.0, 1.0});
  ASSERT_TRUE(y);
  EXPECT_EQ(*y, (std::vector<double>{2.0, 5.0}));
  // 2² + 5² = 29; counting the spare 99 would make it 9830.
  EXPECT_EQ(sparse_frobenius_norm(m), std::sqrt(29.0));
}

}  // namespace
}  // namespace corvalith::fem
