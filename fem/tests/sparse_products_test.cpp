// Mirror tests and column products of sparse matrices, each with the bits of its own product.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "assembly/sparse.hpp"
#include "sparse_test_matrices.hpp"

namespace corvalith::fem {
namespace {

// Columns one after another, with entries that cancel so that the order of the sums shows.
std::vector<double> columns_of(std::size_t n, std::size_t count) {
  // Column c fills x[c·n] to x[c·n + n − 1], the layout in which the column products take their
  // input and give their result.
  std::vector<double> x(n * count);
  // The index runs on across the columns, so with n = 40 the ones stand in rows 0, 3, 6 of the
  // first column and in rows 2, 5, 8 of the second: a product that mixed up its columns would
  // show. The cosines bring both signs.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = i % 3 == 0 ? 1.0 : std::cos(static_cast<double>(i) * 0.7);
  return x;
}

// EXPECT_EQ takes +0 and −0 as equal, hence the separate look at the sign bit. A NaN equals
// nothing, itself included, so expected values must be numbers. A difference in size ends only
// this helper, before an index could pass the end of the shorter vector.
void expect_bits(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::signbit(got[i]), std::signbit(want[i])) << i;
    EXPECT_EQ(got[i], want[i]) << i;
  }
}

// The product of each column on its own, as every product must give it.
std::vector<double> one_by_one(const SparseMatrix& m, const std::vector<double>& x) {
  std::vector<double> y;
  // x must hold whole columns of m.ncols values, and ncols may be zero only when x is empty, as
  // the step would otherwise never move on. The result has m.nrows values per column, in the order
  // of the columns.
  for (std::size_t first = 0; first < x.size(); first += m.ncols) {
    auto column = sparse_mul_vector(m, std::span<const double>(x).subspan(first, m.ncols));
    EXPECT_TRUE(column);
    y.insert(y.end(), column->begin(), column->end());
  }
  return y;
}

TEST(SparseIsMirrored, AcceptsOnlyEqualMirrorsInASymmetricPattern) {
  struct Case {
    const char* name;
    SparseMatrix m;
    bool mirrored;
  };
  // In the 3×3 cases exactly one entry lacks its mirror: in the last of them (0, 1) and (0, 2) are
  // matched, but (1, 2) has no (2, 1). The NaN pair fails although its positions match, because
  // NaN is not equal to NaN.
  const std::vector<Case> cases{
      {"band", band(40, 1), true},
      {"band with column counts", with_column_counts(band(40, 1)), true},
      {"empty", matrix(0, 0, {}), true},
      {"lower triangle a bit off", band(40, 1, true), false},
      {"not square", matrix(2, 3, {{0, 0, 1.0}}), false},
      {"below without its mirror", matrix(3, 3, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 0, 0.5}}), false},
      {"above without its mirror", matrix(3, 3, {{0, 0, 1.0}, {1, 1, 1.0}, {0, 2, 0.5}}), false},
      {"mirrors of other entries", matrix(3, 3, {{0, 1, 1.0}, {2, 0, 1.0}, {1, 0, 1.0}, {0, 2, 1.0}, {1, 2, 1.0}}),
       false},
      {"not a number", matrix(2, 2, {{0, 0, 1.0}, {0, 1, std::nan("")}, {1, 0, std::nan("")}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(sparse_is_mirrored(c.m), c.mirrored) << c.name;
}

TEST(SparseMulColumns, GivesEachColumnTheBitsOfItsOwnProduct) {
  // Row 0 sums to 0 in column order, (1e16 + 1) - 1e16, and to 1 when the big terms come first.
  const SparseMatrix order =
      matrix(3, 3, {{0, 0, 1e16}, {0, 1, 1.0}, {0, 2, -1e16}, {1, 0, 1.0}, {1, 1, 1.0}, {2, 0, -1e16}, {2, 2, 1.0}});
  // The flag passed below is the caller's word that the matrix is mirrored, so it is checked
  // first.
  ASSERT_TRUE(sparse_is_mirrored(order));
  auto ones = sparse_mul_columns(order, std::vector<double>{1.0, 1.0, 1.0}, true);
  ASSERT_TRUE(ones);
  // Doubles near 1e16 lie 2 apart, so 1e16 + 1 rounds back to 1e16 and the sum in column order
  // ends at 0. Any other value means that the terms were added in another order.
  EXPECT_EQ((*ones)[0], 0.0);

  const SparseMatrix skewed = band(40, 2, true);
  for (const SparseMatrix* m : {&order, &skewed}) {
    // Were columns taken in groups of four, 5 would leave one over, 7 three, and 9 one after two
    // full groups; 1 to 3 would fill no group.
    for (std::size_t count : {1, 2, 3, 4, 5, 7, 9}) {
      SCOPED_TRACE(testing::Message() << m->ncols << " rows, " << count << " columns");
      const std::vector<double> x = columns_of(m->ncols, count);
      for (bool mirrored : {false, true}) {
        // The skewed band runs with the flag off only: its lower triangle differs from the upper
        // one, so a product that read one for the other would rightly give other bits.
        if (mirrored && !sparse_is_mirrored(*m)) continue;
        auto y = sparse_mul_columns(*m, x, mirrored);
        ASSERT_TRUE(y);
        expect_bits(*y, one_by_one(*m, x));
      }
    }
  }
  // Here the ends of the columns are told by counts as well as by the pointers, and the mirrored
  // product has to give the same bits from that form.
  const SparseMatrix mirrored = with_column_counts(band(40, 3));
  const std::vector<double> x = columns_of(40, 6);
  auto y = sparse_mul_columns(mirrored, x, true);
  ASSERT_TRUE(y);
  expect_bits(*y, one_by_one(mirrored, x));
}

// A product known to be +0 everywhere is one: signed zeros, negative entries and column counts
// give nothing else; a value that is not zero, or an entry that is not finite, is no such product.
TEST(SparseProductIsZero, KnowsOnlyProductsThatAreZeroEverywhere) {
  // Entries of both signs make zeros of both signs: with x = {−0, 0}, row 0 gives −2·−0 = +0 and
  // row 1 gives 3·−0 = −0, which added to a sum begun at +0 leaves +0.
  const SparseMatrix negative = matrix(3, 2, {{0, 0, -2.0}, {1, 0, 3.0}, {2, 1, -1.0}});
  struct Case {
    const char* name;
    SparseMatrix m;
    std::vector<double> x;
    bool zero;
  };
  // Infinity times zero and NaN times zero are both NaN, so a zero vector alone does not make a
  // zero product. A vector of the wrong length answers false and is no error.
  const std::vector<Case> cases{
      {"zeros of both signs", negative, {-0.0, 0.0}, true},
      {"negative zeros", with_column_counts(band(10, 2, true)), std::vector<double>(10, -0.0), true},
      {"no columns", matrix(4, 0, {}), {}, true},
      {"a value", negative, {0.0, 1e-300}, false},
      {"a length that does not fit", negative, {0.0}, false},
      {"an infinite entry",
       matrix(2, 2, {{0, 0, 1.0}, {1, 1, -std::numeric_limits<double>::infinity()}}),
       {0.0, 0.0},
       false},
      {"not a number", matrix(2, 2, {{1, 0, std::nan("")}}), {0.0, -0.0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sparse_product_is_zero(c.m, c.x), c.zero) << c.name;
    // A claim of zero is held against the real product, sign bits included.
    if (!c.zero) continue;
    auto y = sparse_mul_vector(c.m, c.x);
    ASSERT_TRUE(y) << c.name;
    expect_bits(*y, std::vector<double>(c.m.nrows, 0.0));
  }
}

TEST(SparseMulColumns, RefusesAnIncompleteColumn) {
  const SparseMatrix m = band(10, 1);
  // 15 values are one column of 10 and half of another.
  EXPECT_FALSE(sparse_mul_columns(m, std::vector<double>(15, 1.0), true));
  // With no rows in a column no number of columns holds one value, and the length cannot be tested
  // by a remainder, since dividing by zero is undefined.
  EXPECT_FALSE(sparse_mul_columns(matrix(0, 0, {}), std::vector<double>(1, 1.0), false));
  // No values are zero whole columns: a valid product with an empty result.
  auto none = sparse_mul_columns(m, std::vector<double>{}, true);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(SparseMulVectorPair, GivesBothProductsTheirOwnBits) {
  // One pattern, other values: the seeds differ, the positions do not.
  for (bool skew : {false, true}) {
    const SparseMatrix a = band(50, 4, skew);
    const SparseMatrix b = band(50, 5, skew);
    ASSERT_TRUE(sparse_same_pattern(a, b));
    const std::vector<double> x = columns_of(50, 1);
    // The flag permits a shared walk over the pattern but is not required: matrices of equal
    // pattern must give the same bits with it off.
    for (bool same_pattern : {true, false}) {
      for (bool mirrored : {false, true}) {
        if (mirrored && skew) continue;
        auto both = sparse_mul_vector_pair(a, b, x, same_pattern, mirrored);
        ASSERT_TRUE(both);
        expect_bits(both->first, one_by_one(a, x));
        expect_bits(both->second, one_by_one(b, x));
      }
    }
  }
  // Two patterns: the products are taken one after the other.
  std::vector<Triplet> diagonal;
  for (std::size_t j = 0; j < 50; ++j) diagonal.push_back({j, j, 1.0 + static_cast<double>(j)});
  const SparseMatrix a = band(50, 4);
  const SparseMatrix d = matrix(50, 50, diagonal);
  ASSERT_FALSE(sparse_same_pattern(a, d));
  const std::vector<double> x = columns_of(50, 1);
  // Band and diagonal are each mirrored, so that flag may be set although the patterns differ.
  auto both = sparse_mul_vector_pair(a, d, x, false, true);
  ASSERT_TRUE(both);
  expect_bits(both->first, one_by_one(a, x));
  expect_bits(both->second, one_by_one(d, x));
  EXPECT_FALSE(sparse_same_pattern(band(50, 4), band(49, 4)));
  EXPECT_FALSE(sparse_mul_vector_pair(band(5, 1), band(5, 2), std::vector<double>(4, 1.0), true, false));
  // The vector fits the first matrix but not the second, which has 4 columns.
  EXPECT_FALSE(sparse_mul_vector_pair(band(5, 1), band(4, 2), std::vector<double>(5, 1.0), false, false));
}

TEST(SparseMulColumnsPair, EachColumnHasTheBitsOfItsOwnPair) {
  // Columns side by side or held apart: every one gives both products the bits of a pair of its own.
  for (bool skew : {false, true}) {
    const SparseMatrix a = band(40, 4, skew);
    const SparseMatrix b = band(40, 5, skew);
    for (std::size_t count : {0, 1, 2, 3, 4, 5, 7, 9}) {
      const std::vector<double> x = columns_of(40, count);
      std::vector<std::span<const double>> apart;
      // The spans look into x, which must stay alive and unresized while they are used.
      for (std::size_t q = 0; q < count; ++q) apart.push_back(std::span<const double>(x).subspan(q * 40, 40));
      for (bool same_pattern : {true, false}) {
        for (bool mirrored : {false, true}) {
          if (mirrored && skew) continue;
          SCOPED_TRACE(testing::Message() << count << " columns, skew " << skew << ", same pattern " << same_pattern
                                          << ", mirrored " << mirrored);
          auto together = sparse_mul_columns_pair(a, b, x, same_pattern, mirrored);
          auto held_apart = sparse_mul_vectors_pair(a, b, apart, same_pattern, mirrored);
          ASSERT_TRUE(together && held_apart);
          std::vector<double> first;
          std::vector<double> second;
          for (std::size_t q = 0; q < count; ++q) {
            // The reference takes the same flags as the calls under test.
            auto one = sparse_mul_vector_pair(a, b, apart[q], same_pattern, mirrored);
            ASSERT_TRUE(one);
            first.insert(first.end(), one->first.begin(), one->first.end());
            second.insert(second.end(), one->second.begin(), one->second.end());
          }
          // Pointers let one loop check both results without copying them.
          for (const auto* both : {&*together, &*held_apart}) {
            expect_bits(both->first, first);
            expect_bits(both->second, second);
          }
        }
      }
    }
  }
  const std::vector<double> short_column(4, 1.0);
  const std::vector<std::span<const double>> apart{std::span<const double>(short_column)};
  // 7 values are one column of 5 and 2 left over.
  EXPECT_FALSE(sparse_mul_columns_pair(band(5, 1), band(5, 2), std::vector<double>(7, 1.0), true, false));
  EXPECT_FALSE(sparse_mul_vectors_pair(band(5, 1), band(5, 2), apart, true, false));
}

}  // namespace
}  // namespace corvalith::fem
