// The CHOLMOD wrapper reads K in place: only its upper triangle counts, stored as it is,
// and a refactorisation of the analysed pattern gives the very factor of a fresh one.

#include "solvers/sparse_factor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "assembly/sparse.hpp"
#include "sparse_test_matrices.hpp"

namespace corvalith::fem {
namespace {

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
