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

// A band whose entries equal their mirrors, with values of very different size, stored zeros
// of both signs and a column without its diagonal; `skew` moves the lower triangle by one bit.
SparseMatrix band(std::size_t n, std::uint64_t seed, bool skew = false) {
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

SparseMatrix with_column_counts(SparseMatrix m) {
  m.column_counts.resize(m.ncols);
  for (std::size_t j = 0; j < m.ncols; ++j) m.column_counts[j] = m.column_pointers[j + 1] - m.column_pointers[j];
  return m;
}

// Columns one after another, with entries that cancel so that the order of the sums shows.
std::vector<double> columns_of(std::size_t n, std::size_t count) {
  std::vector<double> x(n * count);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = i % 3 == 0 ? 1.0 : std::cos(static_cast<double>(i) * 0.7);
  return x;
}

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
  ASSERT_TRUE(sparse_is_mirrored(order));
  auto ones = sparse_mul_columns(order, std::vector<double>{1.0, 1.0, 1.0}, true);
  ASSERT_TRUE(ones);
  EXPECT_EQ((*ones)[0], 0.0);

  const SparseMatrix skewed = band(40, 2, true);
  for (const SparseMatrix* m : {&order, &skewed}) {
    for (std::size_t count : {1, 2, 3, 4, 5, 7, 9}) {
      SCOPED_TRACE(testing::Message() << m->ncols << " rows, " << count << " columns");
      const std::vector<double> x = columns_of(m->ncols, count);
      for (bool mirrored : {false, true}) {
        if (mirrored && !sparse_is_mirrored(*m)) continue;
        auto y = sparse_mul_columns(*m, x, mirrored);
        ASSERT_TRUE(y);
        expect_bits(*y, one_by_one(*m, x));
      }
    }
  }
  const SparseMatrix mirrored = with_column_counts(band(40, 3));
  const std::vector<double> x = columns_of(40, 6);
  auto y = sparse_mul_columns(mirrored, x, true);
  ASSERT_TRUE(y);
  expect_bits(*y, one_by_one(mirrored, x));
}

TEST(SparseMulColumns, RefusesAnIncompleteColumn) {
  const SparseMatrix m = band(10, 1);
  EXPECT_FALSE(sparse_mul_columns(m, std::vector<double>(15, 1.0), true));
  EXPECT_FALSE(sparse_mul_columns(matrix(0, 0, {}), std::vector<double>(1, 1.0), false));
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
    for (bool mirrored : {false, true}) {
      if (mirrored && skew) continue;
      auto both = sparse_mul_vector_pair(a, b, x, mirrored);
      ASSERT_TRUE(both);
      expect_bits(both->first, one_by_one(a, x));
      expect_bits(both->second, one_by_one(b, x));
    }
  }
  EXPECT_FALSE(sparse_same_pattern(band(50, 4), band(49, 4)));
  EXPECT_FALSE(sparse_mul_vector_pair(band(5, 1), band(5, 2), std::vector<double>(4, 1.0), false));
}

}  // namespace
}  // namespace corvalith::fem
