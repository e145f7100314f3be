// The CHOLMOD wrapper reads K in place: only its upper triangle counts, stored as it is,
// and a refactorisation of the analysed pattern gives the very factor of a fresh one.

#include "solvers/sparse_factor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "assembly/sparse.hpp"

namespace corvalith::fem {
namespace {

// A g×g grid of five-point couplings with a small shift, its lower triangle the upper one
// changed in the last digits (as an assembly of rounded element matrices leaves it), and
// every fifth coupling stored as an explicit zero.
SparseMatrix rounded_grid(std::size_t g, double shift) {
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

// The same matrix without its lower triangle.
SparseMatrix upper_only(const SparseMatrix& k) {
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

// The same matrix with room after every column, its entries counted per column.
SparseMatrix with_gaps(const SparseMatrix& k) {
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

struct Factored {
  std::vector<double> diagonal;
  std::vector<double> solution;
};

Factored factored(const CholmodFactor& f) {
  std::vector<double> b(f.order());
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::cos(0.7 * static_cast<double>(i));
  const auto x = f.solve(b);
  EXPECT_TRUE(x);
  return {f.diagonal(), x ? *x : std::vector<double>{}};
}

Factored fresh(const SparseMatrix& k, SparseCholeskyKernel kernel) {
  auto f = cholmod_factorize(k, kernel);
  EXPECT_TRUE(f);
  return f ? factored(**f) : Factored{};
}

const SparseCholeskyKernel kKernels[] = {SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal};

std::string kernel_name(SparseCholeskyKernel kernel) {
  return kernel == SparseCholeskyKernel::Simplicial ? "simplicial" : "supernodal";
}

TEST(CholmodFactor, ReadsOnlyTheUpperTriangleOfKAsItIsStored) {
  const SparseMatrix k = rounded_grid(30, 0.01);
  for (const SparseCholeskyKernel kernel : kKernels) {
    SCOPED_TRACE(kernel_name(kernel));
    const Factored reference = fresh(upper_only(k), kernel);
    for (const SparseMatrix& stored : {k, with_gaps(k)}) {
      const Factored f = fresh(stored, kernel);
      EXPECT_EQ(f.diagonal, reference.diagonal);
      EXPECT_EQ(f.solution, reference.solution);
    }
  }
}

TEST(CholmodFactor, RefactorisationsOfTheAnalysedPatternGiveTheFreshFactorBitForBit) {
  // An iteration's sequence of one pattern; a spent factor lends its storage to the next.
  const std::vector<SparseMatrix> sequence{rounded_grid(30, 0.01), rounded_grid(30, 0.2), rounded_grid(30, 0.05)};
  for (const SparseCholeskyKernel kernel : kKernels) {
    SCOPED_TRACE(kernel_name(kernel));
    auto symbolic = cholmod_analyze_pattern(sequence.front(), kernel);
    ASSERT_TRUE(symbolic);
    std::unique_ptr<CholmodFactor> spent;
    for (const SparseMatrix& k : sequence) {
      auto f = cholmod_factorize_analysed(**symbolic, k, std::move(spent));
      ASSERT_TRUE(f);
      const Factored kept = factored(**f);
      const Factored reference = fresh(k, kernel);
      EXPECT_EQ(kept.diagonal, reference.diagonal);
      EXPECT_EQ(kept.solution, reference.solution);
      spent = std::move(*f);
    }
  }
}

TEST(CholmodFactor, RefactorisationRefusesAMatrixOfAnotherPattern) {
  auto symbolic = cholmod_analyze_pattern(rounded_grid(10, 0.01), SparseCholeskyKernel::Supernodal);
  ASSERT_TRUE(symbolic);
  const SparseMatrix other = upper_only(rounded_grid(10, 0.01));
  auto f = cholmod_factorize_analysed(**symbolic, other);
  ASSERT_FALSE(f);
  EXPECT_TRUE(std::holds_alternative<SolverError>(f.error()));
}

TEST(CholmodFactor, InertiaCountReadsKInPlace) {
  // Shifted below its smallest eigenvalues, the grid has negative ones: counted alike from
  // the full matrix and from its upper triangle.
  const SparseMatrix k = rounded_grid(12, -3.9);
  const auto full = negative_pivot_count(k);
  const auto upper = negative_pivot_count(upper_only(k));
  ASSERT_TRUE(full);
  ASSERT_TRUE(upper);
  EXPECT_EQ(*full, *upper);
  EXPECT_GT(*full, 0u);
}

TEST(CholmodFactor, InertiaCountIsTheSameInEveryOrdering) {
  // Sylvester's law: the count is the matrix's, whichever permutation eliminates it; the
  // one its own factor took, the natural one and its reverse.
  for (const double shift : {-3.95, -3.7, -2.0}) {
    SCOPED_TRACE(shift);
    const SparseMatrix k = rounded_grid(12, shift);
    const auto fresh = negative_pivot_count(k);
    ASSERT_TRUE(fresh);
    auto own = cholmod_factorize(rounded_grid(12, 1.0), SparseCholeskyKernel::Supernodal);
    ASSERT_TRUE(own);
    std::vector<std::size_t> natural(k.ncols);
    for (std::size_t j = 0; j < natural.size(); ++j) natural[j] = j;
    const std::vector<std::size_t> reverse(natural.rbegin(), natural.rend());
    for (const std::vector<std::size_t>& ordering : {(*own)->permutation(), natural, reverse}) {
      const auto given = negative_pivot_count(k, ordering);
      ASSERT_TRUE(given);
      EXPECT_EQ(*given, *fresh);
    }
  }
  // An ordering of another order is refused, not read past its end.
  EXPECT_FALSE(negative_pivot_count(rounded_grid(4, -3.9), std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace corvalith::fem
