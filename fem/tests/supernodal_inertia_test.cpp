// The inertia count on a factor's supernodes: the number of negative eigenvalues of matrices
// of the factor's pattern, the same as the simplicial count finds, or a failure at a zero pivot.

#include "solvers/supernodal_inertia.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "assembly/sparse.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "solvers/sparse_cholesky_internal.hpp"
#include "solvers/sparse_factor.hpp"
#include "sparse_test_matrices.hpp"

namespace corvalith::fem {
namespace {

// A g×g grid of nodes with `dofs` equations each, every node coupled within itself and to its
// four neighbours by full blocks, as the stiffness of a plane frame is: its factor has wide
// separators. Each diagonal entry exceeds the sum of its row's couplings, at most `coupling`
// each, by `margin`: with a small margin the eliminations reach far.
SparseMatrix node_grid(std::size_t g, std::size_t dofs, double coupling, double margin) {
  const std::size_t n = g * g * dofs;
  std::vector<Triplet> t;
  std::vector<double> row_sums(n, 0.0);
  std::size_t count = 0;
  const auto couple = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = 0; i < dofs; ++i) {
      for (std::size_t j = a == b ? i + 1 : 0; j < dofs; ++j) {
        const double v = -coupling * (0.6 + 0.4 * std::sin(1.0 + static_cast<double>(++count)));
        const std::size_t p = a * dofs + i;
        const std::size_t q = b * dofs + j;
        t.push_back({p, q, v});
        t.push_back({q, p, v});
        row_sums[p] += std::fabs(v);
        row_sums[q] += std::fabs(v);
      }
    }
  };
  for (std::size_t r = 0; r < g; ++r) {
    for (std::size_t c = 0; c < g; ++c) {
      const std::size_t node = r * g + c;
      couple(node, node);
      if (c + 1 < g) couple(node, node + 1);
      if (r + 1 < g) couple(node, node + g);
    }
  }
  for (std::size_t i = 0; i < n; ++i) t.push_back({i, i, row_sums[i] + margin});
  return matrix(n, n, t);
}

// The same pattern with every value negated.
SparseMatrix negated(SparseMatrix m) {
  for (double& v : m.values) v = -v;
  return m;
}

Eigen::MatrixXd dense(const SparseMatrix& m) {
  const DenseMatrix d = sparse_to_dense(m);
  return Eigen::Map<const Eigen::MatrixXd>(d.values.data(), static_cast<Eigen::Index>(d.nrows),
                                           static_cast<Eigen::Index>(d.ncols));
}

// A supernodal factor of the positive definite k, whose supernodes the counts eliminate on.
std::unique_ptr<CholmodFactor> supernodal_factor(const SparseMatrix& k) {
  auto f = cholmod_factorize(k, SparseCholeskyKernel::Supernodal);
  EXPECT_TRUE(f);
  return f ? std::move(*f) : nullptr;
}

// A + σ·B entry by entry, as the count forms it.
SparseMatrix shifted(const SparseMatrix& a, const SparseMatrix& b, double sigma) {
  SparseMatrix s = a;
  for (std::size_t q = 0; q < s.values.size(); ++q) s.values[q] = a.values[q] + sigma * b.values[q];
  return s;
}

std::int64_t widest_supernode(const SupernodeLayout& layout) {
  std::int64_t widest = 0;
  for (std::size_t s = 0; s + 1 < layout.first_columns.size(); ++s) {
    widest = std::max(widest, layout.first_columns[s + 1] - layout.first_columns[s]);
  }
  return widest;
}

TEST(SupernodalInertia, CountsThePencilsEigenvaluesBelowEachShift) {
  // K − σ·M has as many negative eigenvalues as K·x = μ·M·x has μ below σ: shifts between
  // neighbouring μ, and a relative 1e-6 either side of some, as the buckling check brackets.
  const SparseMatrix k = node_grid(14, 3, 1.0, 0.01);
  const SparseMatrix minus_m = negated(node_grid(14, 3, 0.01, 1.0));
  const auto factor = supernodal_factor(k);
  ASSERT_TRUE(factor);
  const std::optional<SupernodeLayout> layout = factor->supernodes();
  ASSERT_TRUE(layout);
  // Wide enough for the blocked elimination and the library's products to take part.
  ASSERT_GT(widest_supernode(*layout), 40);
  auto inertia = SupernodalInertia::plan(*layout, k);
  ASSERT_TRUE(inertia);

  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> pencil(dense(k), -dense(minus_m));
  const Eigen::VectorXd& mu = pencil.eigenvalues();
  const std::size_t n = k.ncols;
  std::vector<std::pair<double, std::size_t>> cases;
  for (std::size_t below : {std::size_t{0}, std::size_t{1}, std::size_t{7}, n / 3, n / 2, n - 1, n}) {
    const double shift = below == 0 ? 0.5 * mu(0)
                         : below == n
                             ? 2.0 * mu(static_cast<Eigen::Index>(n - 1))
                             : 0.5 * (mu(static_cast<Eigen::Index>(below - 1)) + mu(static_cast<Eigen::Index>(below)));
    cases.emplace_back(shift, below);
  }
  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, n / 2}) {
    const double value = mu(static_cast<Eigen::Index>(at));
    if (at > 0) {
      ASSERT_GT(value - mu(static_cast<Eigen::Index>(at - 1)), 1e-5 * value);
    }
    ASSERT_GT(mu(static_cast<Eigen::Index>(at + 1)) - value, 1e-5 * value);
    cases.emplace_back(value * (1.0 - 1e-6), at);
    cases.emplace_back(value * (1.0 + 1e-6), at + 1);
  }
  const std::vector<std::size_t> ordering = factor->permutation();
  for (const auto& [shift, below] : cases) {
    SCOPED_TRACE(shift);
    const auto count = inertia->negative_pivots(k.values, minus_m.values, shift);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, below);
    const auto simplicial = negative_pivot_count(shifted(k, minus_m, shift), ordering);
    ASSERT_TRUE(simplicial);
    EXPECT_EQ(*count, *simplicial);
  }
}

TEST(SupernodalInertia, CountsADenseMatrixOfKnownInertia) {
  // Q·diag(λ)·Qᵀ with λ_i = i − 60.5: one supernode holds all of it, eliminated panel by panel.
  const Eigen::Index n = 150;
  Eigen::MatrixXd seed(n, n);
  for (Eigen::Index j = 0; j < n; ++j) {
    for (Eigen::Index i = 0; i < n; ++i) seed(i, j) = std::sin(static_cast<double>(i * n + j + 1));
  }
  const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(seed).householderQ();
  Eigen::VectorXd lambda(n);
  for (Eigen::Index i = 0; i < n; ++i) lambda(i) = static_cast<double>(i) - 60.5;
  const Eigen::MatrixXd a = q * lambda.asDiagonal() * q.transpose();
  std::vector<Triplet> entries;
  std::vector<Triplet> definite;
  std::vector<Triplet> minus_identity;
  for (Eigen::Index j = 0; j < n; ++j) {
    for (Eigen::Index i = 0; i < n; ++i) {
      const auto r = static_cast<std::size_t>(i);
      const auto c = static_cast<std::size_t>(j);
      entries.push_back({r, c, a(i, j)});
      definite.push_back({r, c, i == j ? 1000.0 : a(i, j)});
      minus_identity.push_back({r, c, i == j ? -1.0 : 0.0});
    }
  }
  const auto size = static_cast<std::size_t>(n);
  const SparseMatrix k = matrix(size, size, entries);
  const SparseMatrix b = matrix(size, size, minus_identity);
  const auto factor = supernodal_factor(matrix(size, size, definite));
  ASSERT_TRUE(factor);
  auto inertia = SupernodalInertia::plan(*factor->supernodes(), k);
  ASSERT_TRUE(inertia);
  // A − σ·I has the λ_i below σ as its negative eigenvalues.
  const std::pair<double, std::size_t> cases[] = {{-100.0, 0}, {-60.0, 1}, {0.0, 61}, {10.0, 71}, {100.0, 150}};
  for (const auto& [sigma, below] : cases) {
    const auto count = inertia->negative_pivots(k.values, b.values, sigma);
    ASSERT_TRUE(count) << sigma;
    EXPECT_EQ(*count, below) << sigma;
  }
}

// The same matrix with every value below the diagonal not a number.
SparseMatrix without_lower_values(SparseMatrix m) {
  for (std::size_t j = 0; j < m.ncols; ++j) {
    const ColumnRange r = sparse_column(m, j);
    for (std::size_t q = r.first; q < r.last; ++q) {
      if (m.row_indices[q] > j) m.values[q] = std::numeric_limits<double>::quiet_NaN();
    }
  }
  return m;
}

TEST(SupernodalInertia, ReadsOnlyTheUpperTriangleAsItIsStored) {
  // The grid's lower triangle differs from its upper one in the last digits, the gapped storage
  // holds 1e300 between columns, and a lower triangle of NaN would spoil any pivot it reached:
  // every form counts as the upper triangle alone, and as the simplicial count of the matrix.
  const SparseMatrix definite = rounded_grid(20, 0.01);
  const auto factor = supernodal_factor(definite);
  ASSERT_TRUE(factor);
  const SupernodeLayout layout = *factor->supernodes();
  const std::vector<std::size_t> ordering = factor->permutation();
  for (const double shift : {-3.95, -3.7, -2.0, 0.5}) {
    SCOPED_TRACE(shift);
    const SparseMatrix k = rounded_grid(20, shift);
    const auto reference = negative_pivot_count(k, ordering);
    ASSERT_TRUE(reference);
    EXPECT_EQ(*reference > 0, shift < 0.0);
    for (const SparseMatrix& stored : {k, upper_only(k), with_gaps(k), without_lower_values(k)}) {
      auto inertia = SupernodalInertia::plan(layout, stored);
      ASSERT_TRUE(inertia);
      const std::vector<double> zero(stored.values.size(), 0.0);
      const auto count = inertia->negative_pivots(stored.values, zero, 1.0);
      ASSERT_TRUE(count);
      EXPECT_EQ(*count, *reference);
    }
  }
}

TEST(SupernodalInertia, AZeroOrNonFinitePivotFailsTheCountAndTheNextCountStillHolds) {
  // Blocks [[2, 2], [2, 2]] along the diagonal: whichever equation of a block goes first, the
  // other's pivot is 2 − 2·2/2 = 0 exactly. A non-finite shift makes every pivot non-finite.
  const std::size_t n = 40;
  std::vector<Triplet> singular;
  std::vector<Triplet> definite;
  for (std::size_t i = 0; i < n; i += 2) {
    for (const auto& [r, c] : {std::pair{i, i}, std::pair{i + 1, i + 1}, std::pair{i, i + 1}, std::pair{i + 1, i}}) {
      singular.push_back({r, c, 2.0});
      definite.push_back({r, c, r == c ? 3.0 : 2.0});
    }
  }
  const SparseMatrix k = matrix(n, n, singular);
  const SparseMatrix b = matrix(n, n, definite);
  const auto factor = supernodal_factor(b);
  ASSERT_TRUE(factor);
  auto inertia = SupernodalInertia::plan(*factor->supernodes(), k);
  ASSERT_TRUE(inertia);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (const double sigma : {0.0, nan, infinity}) {
    SCOPED_TRACE(sigma);
    const auto count = inertia->negative_pivots(k.values, b.values, sigma);
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error(), (SolverError{SolverError::SolverFailure{"the inertia count met a zero pivot"}}));
    // K − B = blocks [[−1, 0], [0, −1]]: all negative, whatever the failed count left behind.
    const auto next = inertia->negative_pivots(k.values, b.values, -1.0);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, n);
  }
}

TEST(SupernodalInertia, RefusesAPatternTheLayoutDoesNotHold) {
  // A tridiagonal factor holds no coupling of the first equation with the last, and none of a
  // matrix of another order.
  const std::size_t n = 30;
  std::vector<Triplet> band;
  for (std::size_t i = 0; i < n; ++i) {
    band.push_back({i, i, 4.0});
    if (i + 1 < n) {
      band.push_back({i, i + 1, -1.0});
      band.push_back({i + 1, i, -1.0});
    }
  }
  const SparseMatrix k = matrix(n, n, band);
  const auto factor = supernodal_factor(k);
  ASSERT_TRUE(factor);
  const SupernodeLayout layout = *factor->supernodes();
  EXPECT_TRUE(SupernodalInertia::plan(layout, k));
  std::vector<Triplet> closed = band;
  closed.push_back({0, n - 1, -1.0});
  closed.push_back({n - 1, 0, -1.0});
  EXPECT_FALSE(SupernodalInertia::plan(layout, matrix(n, n, closed)));
  band.push_back({n, n, 4.0});
  EXPECT_FALSE(SupernodalInertia::plan(layout, matrix(n + 1, n + 1, band)));
  // Values of another pattern are refused, not read past their end.
  auto inertia = SupernodalInertia::plan(layout, k);
  ASSERT_TRUE(inertia);
  const std::vector<double> short_values(k.values.size() - 1, 1.0);
  EXPECT_FALSE(inertia->negative_pivots(k.values, short_values, 1.0));
  EXPECT_FALSE(inertia->negative_pivots(short_values, k.values, 1.0));
}

TEST(SupernodalInertia, OnlyASupernodalFactorStillHeldLendsItsSupernodes) {
  const SparseMatrix k = node_grid(6, 3, 1.0, 0.01);
  const auto solver = [](SparseCholeskyKernel kernel) {
    return SparseCholeskySolver(1e-10, 1e-20, 1e-10, 1e-10, 1500, kernel);
  };
  auto supernodal = solver(SparseCholeskyKernel::Supernodal).factorize(k);
  auto simplicial = solver(SparseCholeskyKernel::Simplicial).factorize(k);
  ASSERT_TRUE(supernodal && simplicial);
  const std::optional<SupernodeLayout> layout = elimination_supernodes(**supernodal);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->permutation.size(), k.ncols);
  EXPECT_EQ(layout->first_columns.back(), static_cast<std::int64_t>(k.ncols));
  EXPECT_FALSE(elimination_supernodes(**simplicial));
  (*supernodal)->give_back();
  EXPECT_FALSE(elimination_supernodes(**supernodal));
}

}  // namespace
}  // namespace corvalith::fem
