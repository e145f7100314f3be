// The buckling eigen search against dense solutions of small pencils, repeatable to the bit.

#include "buckling/eigen.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "assembly/sparse.hpp"
#include "buckling/pencil_search.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "solvers/sparse_cholesky_internal.hpp"

namespace corvalith::fem {
namespace {

SparseMatrix matrix(std::size_t n, const std::vector<Triplet>& triplets) {
  auto m = sparse_from_triplets(n, n, triplets);
  EXPECT_TRUE(m);
  return *m;
}

std::unique_ptr<LinearFactorization> factor(const SparseMatrix& k,
                                            SparseCholeskyKernel kernel = SparseCholeskyKernel::Auto) {
  auto f = SparseCholeskySolver(1e-10, 1e-20, 1e-10, 1e-10, 1500, kernel).factorize(k);
  EXPECT_TRUE(f);
  return std::move(*f);
}

// A string of n interior points under tension: K_e = tridiag(−1, 2, −1), K_g = −I.
struct Pencil {
  SparseMatrix k_e;
  SparseMatrix k_g;
};

Pencil string_pencil(std::size_t n) {
  std::vector<Triplet> e;
  std::vector<Triplet> g;
  for (std::size_t i = 0; i < n; ++i) {
    e.push_back({i, i, 2.0});
    g.push_back({i, i, -1.0});
    if (i + 1 < n) {
      e.push_back({i, i + 1, -1.0});
      e.push_back({i + 1, i, -1.0});
    }
  }
  return {matrix(n, e), matrix(n, g)};
}

Eigen::MatrixXd dense(const SparseMatrix& m) {
  const DenseMatrix d = sparse_to_dense(m);
  return Eigen::Map<const Eigen::MatrixXd>(d.values.data(), static_cast<Eigen::Index>(d.nrows),
                                           static_cast<Eigen::Index>(d.ncols));
}

// The reference: all θ of −K_g·x = θ·K_e·x, descending.
std::vector<double> dense_thetas(const Pencil& p) {
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(-dense(p.k_g), dense(p.k_e));
  std::vector<double> thetas(solver.eigenvalues().data(), solver.eigenvalues().data() + solver.eigenvalues().size());
  std::sort(thetas.rbegin(), thetas.rend());
  return thetas;
}

double k_norm_squared(const SparseMatrix& k, const std::vector<double>& x) {
  auto kx = sparse_mul_vector(k, x);
  double s = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * (*kx)[i];
  return s;
}

void expect_pairs_match_dense(const Pencil& p, std::size_t modes, std::size_t expected_count) {
  auto f = factor(p.k_e);
  auto pairs = buckling_eigenpairs(p.k_e, p.k_g, *f, modes);
  ASSERT_TRUE(pairs) << fem_error_text(pairs.error());
  ASSERT_EQ(pairs->size(), expected_count);
  const std::vector<double> reference = dense_thetas(p);
  const Eigen::MatrixXd ke = dense(p.k_e);
  const Eigen::MatrixXd kg = dense(p.k_g);
  for (std::size_t i = 0; i < pairs->size(); ++i) {
    const EigenPair& pair = (*pairs)[i];
    EXPECT_NEAR(pair.value, reference[i], 1e-9 * reference[0]) << i;
    EXPECT_NEAR(k_norm_squared(p.k_e, pair.vector), 1.0, 1e-12);
    const Eigen::Map<const Eigen::VectorXd> x(pair.vector.data(), static_cast<Eigen::Index>(pair.vector.size()));
    EXPECT_LT((-kg * x - pair.value * ke * x).norm(), 1e-7 * pair.value * (ke * x).norm()) << i;
  }
}

TEST(BucklingEigenpairs, StringMatchesTheDenseSolver) {
  for (std::size_t modes : {1, 2, 4}) expect_pairs_match_dense(string_pencil(40), modes, modes);
}

TEST(BucklingEigenpairs, DiagonalPencil) {
  std::vector<Triplet> e;
  std::vector<Triplet> g;
  for (std::size_t i = 0; i < 12; ++i) {
    e.push_back({i, i, 1.0 + static_cast<double>(i)});
    g.push_back({i, i, -static_cast<double>((i * 7) % 12 + 1)});
  }
  expect_pairs_match_dense({matrix(12, e), matrix(12, g)}, 3, 3);
}

TEST(BucklingEigenpairs, MoreModesThanTheSystemHas) {
  expect_pairs_match_dense(string_pencil(2), 5, 2);
}

TEST(BucklingEigenpairs, OnlyPositiveEigenvaluesAreReturned) {
  // Two compressed equations, the rest in tension or unloaded: two positive θ only.
  std::vector<Triplet> e;
  std::vector<Triplet> g;
  for (std::size_t i = 0; i < 30; ++i) {
    e.push_back({i, i, 2.0});
    if (i + 1 < 30) {
      e.push_back({i, i + 1, -1.0});
      e.push_back({i + 1, i, -1.0});
    }
    const double n = i == 3 ? -2.0 : i == 17 ? -1.0 : i % 2 == 0 ? 0.5 : 0.0;
    g.push_back({i, i, n});
  }
  const Pencil p{matrix(30, e), matrix(30, g)};
  auto f = factor(p.k_e);
  auto pairs = buckling_eigenpairs(p.k_e, p.k_g, *f, 5);
  ASSERT_TRUE(pairs) << fem_error_text(pairs.error());
  const std::vector<double> reference = dense_thetas(p);
  ASSERT_EQ(pairs->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_GT((*pairs)[i].value, 0.0);
    EXPECT_NEAR((*pairs)[i].value, reference[i], 1e-9 * reference[0]);
  }
}

TEST(BucklingEigenpairs, NothingToFind) {
  const Pencil p = string_pencil(5);
  auto f = factor(p.k_e);
  const SparseMatrix zero_g = matrix(5, {{0, 0, 0.0}, {2, 2, 0.0}});
  const SparseMatrix tension = matrix(5, {{0, 0, 1.0}, {1, 1, 2.0}});
  auto empty_f = factor(matrix(0, {}));
  struct Case {
    const char* name;
    const SparseMatrix& k_e;
    const SparseMatrix& k_g;
    const LinearFactorization& f;
    std::size_t modes;
  };
  const SparseMatrix empty = matrix(0, {});
  const std::vector<Case> cases{
      {"no modes asked", p.k_e, p.k_g, *f, 0},
      {"empty system", empty, empty, *empty_f, 3},
      {"zero geometric stiffness", p.k_e, zero_g, *f, 3},
      {"only tension", p.k_e, tension, *f, 3},
  };
  for (const Case& c : cases) {
    auto pairs = buckling_eigenpairs(c.k_e, c.k_g, c.f, c.modes);
    ASSERT_TRUE(pairs) << c.name;
    EXPECT_TRUE(pairs->empty()) << c.name;
  }
}

// The same pairs bit for bit: values and vectors.
void expect_same_bits(const std::vector<EigenPair>& first, const std::vector<EigenPair>& second) {
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    const EigenPair& a = first[i];
    const EigenPair& b = second[i];
    EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof(double)), 0);  // NOLINT(bugprone-suspicious-memory-comparison)
    ASSERT_EQ(a.vector.size(), b.vector.size());
    EXPECT_EQ(std::memcmp(a.vector.data(), b.vector.data(), a.vector.size() * sizeof(double)), 0);
  }
}

TEST(BucklingEigenpairs, BitForBitReproducible) {
  const Pencil p = string_pencil(60);
  auto f = factor(p.k_e);
  auto first = buckling_eigenpairs(p.k_e, p.k_g, *f, 3);
  auto second = buckling_eigenpairs(p.k_e, p.k_g, *f, 3);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Bit for bit on purpose: the same seed must give the very same numbers.
  expect_same_bits(*first, *second);
}

TEST(BucklingEigenpairs, SolvesGatedInTheSearchsOwnProductGiveTheSamePairsAndFailures) {
  // A factorisation in place leaves the gate of the search's solves to the product with K_e
  // the search takes anyway; a copying one gates each solve itself. Both must agree bit for
  // bit, and a gate that refuses every solve must end both searches with the same failure.
  const Pencil p = string_pencil(60);
  for (const double tolerance : {1e-10, 0.0}) {
    const SparseCholeskySolver solver(1e-10, 1e-20, 1e-10, tolerance, 1500, SparseCholeskyKernel::Auto);
    auto copying = solver.factorize(p.k_e);
    auto in_place = solver.factorize_in_place(p.k_e);
    ASSERT_TRUE(copying && in_place);
    auto own = buckling_eigenpairs(p.k_e, p.k_g, **copying, 3);
    auto shared = buckling_eigenpairs(p.k_e, p.k_g, **in_place, 3);
    ASSERT_EQ(static_cast<bool>(own), tolerance > 0.0);
    ASSERT_EQ(static_cast<bool>(shared), tolerance > 0.0);
    if (!own) {
      EXPECT_EQ(own.error(), shared.error());
      continue;
    }
    expect_same_bits(*own, *shared);
  }
}

TEST(BucklingEigenpairs, OneStartVectorFindsWhatAFullBlockFinds) {
  // Distinct factors: a search grown from one vector and one grown from a block of the wanted
  // width converge to the same pairs, within the stop's accuracy.
  Pencil p = string_pencil(120);
  std::vector<Triplet> g;
  for (std::size_t i = 0; i < 120; ++i) g.push_back({i, i, -(1.0 + 0.01 * static_cast<double>(i % 7))});
  p.k_g = matrix(120, g);
  auto f = factor(p.k_e);
  for (std::size_t wanted : {1, 4, 12}) {
    auto single = krylov_search(p.k_e, p.k_g, *f, wanted, 400, 1);
    auto block = krylov_search(p.k_e, p.k_g, *f, wanted, 400, std::max<std::size_t>(wanted, 3));
    ASSERT_TRUE(single && block) << wanted;
    ASSERT_FALSE(single->gave_up || block->gave_up) << wanted;
    ASSERT_EQ(single->pairs.size(), wanted);
    ASSERT_EQ(block->pairs.size(), wanted);
    for (std::size_t k = 0; k < wanted; ++k) {
      const RitzPair& a = single->pairs[k];
      const RitzPair& b = block->pairs[k];
      EXPECT_NEAR(a.value, b.value, 1e-9 * b.value) << wanted << " " << k;
      double same = 0.0, opposite = 0.0;
      for (std::size_t i = 0; i < a.vector.size(); ++i) {
        same = std::max(same, std::fabs(a.vector[i] - b.vector[i]));
        opposite = std::max(opposite, std::fabs(a.vector[i] + b.vector[i]));
      }
      EXPECT_LT(std::min(same, opposite), 1e-7) << wanted << " " << k;
    }
  }
}

TEST(BucklingEigenpairs, DoubleFactorsAreAllFound) {
  // Two identical strings side by side: every factor is double. A search grown from one
  // vector sees one of each pair; the count refuses that and the block searches find both.
  const std::size_t half = 30;
  std::vector<Triplet> e;
  std::vector<Triplet> g;
  std::vector<Triplet> g_in_e;
  for (std::size_t copy = 0; copy < 2; ++copy) {
    for (std::size_t i = 0; i < half; ++i) {
      const std::size_t at = copy * half + i;
      e.push_back({at, at, 2.0});
      g.push_back({at, at, -(1.0 + 0.05 * static_cast<double>(i))});
      g_in_e.push_back(g.back());
      if (i + 1 < half) {
        e.push_back({at, at + 1, -1.0});
        e.push_back({at + 1, at, -1.0});
        g_in_e.push_back({at, at + 1, 0.0});
        g_in_e.push_back({at + 1, at, 0.0});
      }
    }
  }
  const Pencil p{matrix(2 * half, e), matrix(2 * half, g)};
  // The same K_g stored in K_e's positions, as an assembly leaves it.
  const SparseMatrix k_g_in_e = matrix(2 * half, g_in_e);
  ASSERT_TRUE(sparse_same_pattern(p.k_e, k_g_in_e));
  const std::vector<double> reference = dense_thetas(p);
  // The counts eliminate simplicially, or on the supernodes of a supernodal K_e factor when
  // K_g is in K_e's positions.
  for (const SparseCholeskyKernel kernel : {SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    auto f = factor(p.k_e, kernel);
    for (const SparseMatrix* k_g : {&p.k_g, &k_g_in_e}) {
      for (std::size_t modes : {1, 2, 4, 5}) {
        auto pairs = buckling_eigenpairs(p.k_e, *k_g, *f, modes);
        ASSERT_TRUE(pairs) << fem_error_text(pairs.error());
        ASSERT_EQ(pairs->size(), modes);
        for (std::size_t i = 0; i < modes; ++i) EXPECT_NEAR((*pairs)[i].value, reference[i], 1e-9 * reference[0]) << i;
      }
    }
  }
}

TEST(RitzPairs, SeveralColumnsGiveThePairsOfEachColumnAlone) {
  const Pencil p = string_pencil(30);
  auto f = factor(p.k_e);
  const std::size_t n = 30;
  const std::vector<double> theta{2.0, 0.5, 0.125};
  std::vector<double> x, kx, gx;
  for (std::size_t k = 0; k < theta.size(); ++k) {
    std::vector<double> column(n);
    for (std::size_t i = 0; i < n; ++i) column[i] = std::sin(static_cast<double>((k + 1) * (i + 1)) * 0.1);
    const auto ke = *sparse_mul_vector(p.k_e, column);
    auto kg = *sparse_mul_vector(p.k_g, column);
    for (double& v : kg) v = -v;
    x.insert(x.end(), column.begin(), column.end());
    kx.insert(kx.end(), ke.begin(), ke.end());
    gx.insert(gx.end(), kg.begin(), kg.end());
  }
  auto together = ritz_pairs(x, kx, gx, theta, *f);
  ASSERT_TRUE(together) << fem_error_text(together.error());
  ASSERT_EQ(together->size(), theta.size());
  for (std::size_t k = 0; k < theta.size(); ++k) {
    const auto column = [&](const std::vector<double>& v) {
      return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(k * n),
                                 v.begin() + static_cast<std::ptrdiff_t>((k + 1) * n));
    };
    auto alone = ritz_pair(column(x), column(kx), column(gx), theta[k], *f);
    ASSERT_TRUE(alone);
    const RitzPair& a = (*together)[k];
    // The normalisation is the same arithmetic; the solve of several columns may round otherwise.
    EXPECT_EQ(a.vector, alone->vector) << k;
    EXPECT_EQ(a.value, alone->value) << k;
    EXPECT_NEAR(a.residual, alone->residual, 1e-12 * alone->residual) << k;
    ASSERT_EQ(a.image.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(a.image[i], alone->image[i], 1e-13) << k;
  }
}

TEST(BucklingEigenpairs, SolverFailureEndsTheCall) {
  // A geometric stiffness of the wrong order cannot be multiplied: the call fails instead of guessing.
  const Pencil p = string_pencil(4);
  auto f = factor(p.k_e);
  const SparseMatrix wrong = matrix(3, {{0, 0, -1.0}});
  auto pairs = buckling_eigenpairs(p.k_e, wrong, *f, 1);
  ASSERT_FALSE(pairs);
  EXPECT_TRUE(std::holds_alternative<FemError::DimensionMismatch>(pairs.error().kind));
}

TEST(BucklingEigenpairs, LargeSystemWithFewPositivePairsStops) {
  // Far more equations than the subspace may hold, one compressed equation: one pair.
  Pencil p = string_pencil(800);
  p.k_g = matrix(800, {{400, 400, -1.0}});
  auto f = factor(p.k_e);
  auto pairs = buckling_eigenpairs(p.k_e, p.k_g, *f, 3);
  ASSERT_TRUE(pairs) << fem_error_text(pairs.error());
  ASSERT_EQ(pairs->size(), 1u);
  // θ = (K_e⁻¹) at the compressed equation, 401·400/801 for the string.
  EXPECT_NEAR((*pairs)[0].value, 401.0 * 400.0 / 801.0, 1e-9);
}

TEST(BucklingEigenpairs, UnconvergedIterationStopsAtTheSubspaceBound) {
  // Forty eigenvalues within 1e-6 of the largest, the rest spread below: the Ritz residuals
  // of the cluster fall far too slowly for a subspace of bounded size, and the system is
  // too large for the dense last resort.
  const std::size_t n = 300;
  std::vector<Triplet> e;
  std::vector<Triplet> g;
  for (std::size_t i = 0; i < n; ++i) {
    e.push_back({i, i, 1.0});
    const double x = static_cast<double>(i);
    g.push_back({i, i, i < 40 ? -(1.0 - 1e-8 * x) : -0.5 * x / static_cast<double>(n)});
  }
  const SparseMatrix k_e = matrix(n, e);
  const SparseMatrix k_g = matrix(n, g);
  auto f = factor(k_e);
  auto pairs = buckling_eigenpairs(k_e, k_g, *f, 3, EigenSearchLimits{40, 100});
  ASSERT_FALSE(pairs);
  EXPECT_EQ(fem_error_text(pairs.error()),
            "numerical failure: sparse solver failure: the buckling eigen solver did not converge within a "
            "subspace of 60 vectors");
}

}  // namespace
}  // namespace corvalith::fem

namespace corvalith::fem {
namespace {

// A K_g with this diagonal and a symmetric coupling between equations `offset` apart.
SparseMatrix coupled_k_g(std::size_t n, double (*diagonal)(std::size_t), std::size_t offset, double coupling) {
  std::vector<Triplet> g;
  for (std::size_t i = 0; i < n; ++i) {
    g.push_back({i, i, diagonal(i)});
    if (i + offset < n) {
      g.push_back({i, i + offset, coupling});
      g.push_back({i + offset, i, coupling});
    }
  }
  return matrix(n, g);
}

// The positive critical factors 1/θ of the pencil, ascending, from the dense decomposition.
std::vector<double> critical_factors(const Pencil& p) {
  std::vector<double> factors;
  for (double theta : dense_thetas(p)) {
    if (theta > 0.0) factors.push_back(1.0 / theta);
  }
  std::sort(factors.begin(), factors.end());
  return factors;
}

TEST(SturmCount, CountsTheCriticalFactorsBelowEachShift) {
  // K_g couples equations two apart, which K_e's pattern does not hold, and K_e couples
  // neighbours, which K_g's does not: the shifted matrix needs entries from both.
  const std::size_t n = 30;
  Pencil p = string_pencil(n);
  p.k_g = coupled_k_g(
      n, [](std::size_t i) { return i % 3 == 0 ? 0.5 : -1.0; }, 2, -0.2);
  const std::vector<double> factors = critical_factors(p);
  ASSERT_GE(factors.size(), 6u);
  for (std::size_t below : {0, 1, 2, 5}) {
    const double shift = below == 0 ? 0.5 * factors[0] : 0.5 * (factors[below - 1] + factors[below]);
    auto count = factors_below(p.k_e, p.k_g, shift);
    ASSERT_TRUE(count) << fem_error_text(count.error());
    EXPECT_EQ(*count, below) << shift;
  }
  auto beyond = factors_below(p.k_e, p.k_g, 2.0 * factors.back());
  ASSERT_TRUE(beyond);
  EXPECT_EQ(*beyond, factors.size());
}

TEST(SturmCount, KElasticOrderingCountsAsAFreshOne) {
  // K_g in K_e's positions takes K_e's factor's ordering; in other positions a fresh one.
  // Either way each count is the one a fresh ordering gives.
  const std::size_t n = 40;
  Pencil shared = string_pencil(n);
  shared.k_g = coupled_k_g(
      n, [](std::size_t i) { return i % 4 == 0 ? 0.3 : -1.0; }, 1, 0.1);
  ASSERT_TRUE(sparse_same_pattern(shared.k_e, shared.k_g));
  Pencil apart = string_pencil(n);
  for (const Pencil* p : {&shared, &apart}) {
    const std::vector<std::size_t> ordering = elimination_order(*factor(p->k_e));
    ASSERT_EQ(ordering.size(), n);
    const std::vector<double> factors = critical_factors(*p);
    ASSERT_GE(factors.size(), 4u);
    for (std::size_t below : {0, 1, 3}) {
      const double shift = below == 0 ? 0.5 * factors[0] : 0.5 * (factors[below - 1] + factors[below]);
      auto given = factors_below(p->k_e, p->k_g, shift, ordering);
      auto own = factors_below(p->k_e, p->k_g, shift);
      ASSERT_TRUE(given) << fem_error_text(given.error());
      ASSERT_TRUE(own) << fem_error_text(own.error());
      EXPECT_EQ(*given, below) << shift;
      EXPECT_EQ(*own, below) << shift;
    }
  }
}

}  // namespace
}  // namespace corvalith::fem
