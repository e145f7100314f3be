// The sparse Cholesky solver: kernels, refactorisation, refused input, diagnosis and the residual gate.

#include "corvalith/fem/sparse_cholesky.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "assembly/sparse.hpp"
#include "fem_error_internal.hpp"
#include "solvers/deferred_gate.hpp"
#include "solvers/diagnosis.hpp"

namespace corvalith::fem {
namespace {

// The arguments are, in order, the symmetry, zero-diagonal, pivot-ratio and residual tolerances,
// the largest system given an eigen-analysis, and the kernel. Tests that need another gate or size
// limit build their own solver and change just that argument.
SparseCholeskySolver program_solver(SparseCholeskyKernel kernel = SparseCholeskyKernel::Auto) {
  return SparseCholeskySolver(1e-10, 1e-20, 1e-10, 1e-10, 1500, kernel);
}

// Builds a square matrix. Triplets at the same position must add up, because the spring chain
// below relies on it to assemble its diagonal.
SparseMatrix matrix(std::size_t n, const std::vector<Triplet>& triplets) {
  auto m = sparse_from_triplets(n, n, triplets);
  EXPECT_TRUE(m);
  return *m;
}

// A chain of unit springs between consecutive equations, each tied to ground by `ground`.
SparseMatrix spring_chain(std::size_t n, double ground) {
  // Inner diagonals come to ground + 2 and the two end ones to ground + 1, so each row sums to
  // `ground`. With ground = 0 a uniform shift costs no force and the matrix is singular; with a
  // positive ground it is positive definite.
  std::vector<Triplet> t;
  for (std::size_t i = 0; i < n; ++i) t.push_back({i, i, ground});
  // Written as i + 1 < n because n - 1 would wrap around for an unsigned n of zero.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    t.push_back({i, i, 1.0});
    t.push_back({i + 1, i + 1, 1.0});
    t.push_back({i, i + 1, -1.0});
    t.push_back({i + 1, i, -1.0});
  }
  return matrix(n, t);
}

// The five-point Laplacian of a g×g grid plus a small shift: large enough to use supernodes.
SparseMatrix grid(std::size_t g, double diagonal = 4.01, double coupling = -1.0) {
  // An inner row has four neighbours, so the matrix is surely positive definite while the diagonal
  // exceeds 4·|coupling|: 4.01 against 4, or 4.3 against 4.2. With diagonal 1 and coupling -1 on a
  // 20×20 grid the lowest eigenvalue is about -2.96, which gives the tests their indefinite
  // matrix.
  std::vector<Triplet> t;
  const auto id = [g](std::size_t r, std::size_t c) { return r * g + c; };
  for (std::size_t r = 0; r < g; ++r) {
    for (std::size_t c = 0; c < g; ++c) {
      t.push_back({id(r, c), id(r, c), diagonal});
      // Each neighbour pair is visited once, from its left or upper cell, and both mirrored
      // entries are pushed with the same value. The matrix is therefore symmetric to the bit, and
      // tests that need uneven mirrors alter it afterwards.
      if (c + 1 < g) {
        t.push_back({id(r, c), id(r, c + 1), coupling});
        t.push_back({id(r, c + 1), id(r, c), coupling});
      }
      if (r + 1 < g) {
        t.push_back({id(r, c), id(r + 1, c), coupling});
        t.push_back({id(r + 1, c), id(r, c), coupling});
      }
    }
  }
  return matrix(g * g, t);
}

// For matrices that must be refused. An unexpected success is recorded as a test failure and
// turned into a SolverFailure, so callers still get an error to compare and error() is not read
// from a result that holds a factorisation.
SolverError factor_error(const SparseMatrix& k, const SparseCholeskySolver& solver = program_solver()) {
  auto f = solver.factorize(k);
  EXPECT_FALSE(f);
  if (f) return SolverError{SolverError::SolverFailure{"factorised"}};
  return f.error();
}

// Any other kind of error fails the test with its text and yields an empty diagnosis, so the
// caller's later checks run without a null pointer.
SingularDiagnosis diagnosis_of(const SolverError& e) {
  const auto* s = std::get_if<SolverError::Singular>(&e.kind);
  EXPECT_NE(s, nullptr) << solver_error_text(e);
  return s ? s->diagnosis : SingularDiagnosis{};
}

TEST(SparseCholesky, SolvesASmallSystemWithEveryKernel) {
  // [4 1 0; 1 3 1; 0 1 2] · (1, 2, 3) = (6, 10, 8).
  const SparseMatrix k = matrix(3, {{0, 0, 4}, {0, 1, 1}, {1, 0, 1}, {1, 1, 3}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}});
  // Auto leaves the choice of kernel to the solver. Naming the other two runs both on this tiny
  // system, whatever Auto would pick for its size.
  for (auto kernel : {SparseCholeskyKernel::Auto, SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    auto f = program_solver(kernel).factorize(k);
    ASSERT_TRUE(f) << sparse_cholesky_kernel_text(kernel);
    EXPECT_EQ((*f)->dimension(), 3u);
    auto x = (*f)->solve(std::vector<double>{6, 10, 8});
    ASSERT_TRUE(x);
    const std::vector<double> expected{1, 2, 3};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR((*x)[i], expected[i], 1e-14);
    // A failed solve leaves the factorisation usable.
    EXPECT_FALSE((*f)->solve(std::vector<double>{1, 2}));
    EXPECT_TRUE((*f)->solve(std::vector<double>{1, 2, 3}));
  }
}

TEST(SparseCholesky, KernelsAgreeOnALargeSystem) {
  // 1600 equations with eigenvalues from about 0.02 to 8, so the condition number is below 400.
  // Rounding differences between kernels that sum in different orders then stay well within the
  // 1e-12 asked for below.
  const SparseMatrix k = grid(40);
  std::vector<double> b(k.ncols);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(static_cast<double>(i));
  std::vector<std::vector<double>> solutions;
  for (auto kernel : {SparseCholeskyKernel::Auto, SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    auto f = program_solver(kernel).factorize(k);
    ASSERT_TRUE(f);
    auto x = (*f)->solve(b);
    ASSERT_TRUE(x);
    solutions.push_back(*x);
  }
  // Auto, solved first, is the reference for the two named kernels.
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_NEAR(solutions[1][i], solutions[0][i], 1e-12);
    EXPECT_NEAR(solutions[2][i], solutions[0][i], 1e-12);
  }
}

TEST(SparseCholesky, SupernodalKernelStaysOnOneThread) {
  // 14400 equations, enough work that a threaded BLAS or OpenMP runtime would be likely to start
  // workers. The description is checked first, since a run on another kernel would prove nothing
  // about this one.
  const SparseMatrix k = grid(120);
  auto f = program_solver(SparseCholeskyKernel::Supernodal).factorize(k);
  ASSERT_TRUE(f);
  EXPECT_NE((*f)->description().find("supernodal"), std::string::npos);
  ASSERT_TRUE((*f)->solve(std::vector<double>(k.ncols, 1.0)));
  std::size_t threads = 0;
  // Linux lists one directory here for each thread of the process. Counting comes after both the
  // factorisation and the solve, and pooled workers stay listed while idle, so threads started in
  // either step would show.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
  EXPECT_EQ(threads, 1u);
}

TEST(SparseCholesky, PatternFactorizerGivesTheFreshSolutionsBitForBit) {
  // Matrices of one pattern, as an iteration makes them, then one of another pattern.
  const std::vector<SparseMatrix> sequence{grid(40), grid(40, 4.3, -1.05), grid(40, 3.9, -0.8), spring_chain(30, 0.5),
                                           grid(40, 4.2, -0.95)};
  for (auto kernel : {SparseCholeskyKernel::Auto, SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    SCOPED_TRACE(sparse_cholesky_kernel_text(kernel));
    const SparseCholeskySolver solver = program_solver(kernel);
    const std::unique_ptr<PatternFactorizer> factorizer = solver.pattern_factorizer();
    // The first three matrices share one pattern, the fourth brings a new pattern and size, and
    // the fifth returns to the first pattern. The factoriser must therefore reuse its analysis,
    // replace it, and replace it again. Each kept factorisation is destroyed at the end of its
    // pass, before the next one is made.
    for (const SparseMatrix& k : sequence) {
      std::vector<double> b(k.ncols);
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::cos(0.3 * static_cast<double>(i));
      auto kept = factorizer->factorize(k);
      auto fresh = solver.factorize(k);
      ASSERT_TRUE(kept);
      ASSERT_TRUE(fresh);
      EXPECT_EQ((*kept)->description(), (*fresh)->description());
      auto x = (*kept)->solve(b);
      auto y = (*fresh)->solve(b);
      ASSERT_TRUE(x);
      ASSERT_TRUE(y);
      // Exact equality, not a tolerance: reusing an analysis may save work but must not change the
      // order of any sum.
      EXPECT_EQ(*x, *y);
    }
  }
}

TEST(SparseCholesky, PatternFactorizerInPlaceGivesTheFreshSolutionsBitForBit) {
  // In place and copying in turn, so that a factor lent back by one serves the other; the
  // residual gate of each reads its own K.
  const std::vector<SparseMatrix> sequence{grid(40),
                                           grid(40, 4.3, -1.05),
                                           grid(40, 3.9, -0.8),
                                           grid(40, 4.2, -0.95),
                                           spring_chain(30, 0.5),
                                           spring_chain(30, 0.25)};
  for (auto kernel : {SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    SCOPED_TRACE(sparse_cholesky_kernel_text(kernel));
    const SparseCholeskySolver solver = program_solver(kernel);
    const std::unique_ptr<PatternFactorizer> factorizer = solver.pattern_factorizer();
    // Even steps factorise in place and odd ones copy, so each of the two patterns meets both
    // ways. `k` refers into `sequence`, which outlives the factorisations that go on reading it.
    for (std::size_t s = 0; s < sequence.size(); ++s) {
      const SparseMatrix& k = sequence[s];
      std::vector<double> b(k.ncols);
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::cos(0.3 * static_cast<double>(i));
      auto kept = s % 2 == 0 ? factorizer->factorize_in_place(k) : factorizer->factorize(k);
      auto fresh = solver.factorize(k);
      ASSERT_TRUE(kept);
      ASSERT_TRUE(fresh);
      EXPECT_EQ((*kept)->description(), (*fresh)->description());
      EXPECT_EQ(*(*kept)->solve(b), *(*fresh)->solve(b));
      // 1e300 is finite and so passes the check of the entries, but its square is beyond the
      // double range. The solve must refuse it, and with the same text from both factorisations.
      b[3] = 1e300;
      auto huge_kept = (*kept)->solve(b);
      auto huge_fresh = (*fresh)->solve(b);
      ASSERT_FALSE(huge_kept);
      ASSERT_FALSE(huge_fresh);
      EXPECT_EQ(solver_error_text(huge_kept.error()), solver_error_text(huge_fresh.error()));
    }
  }
}

// Two factorisations of one K solve alike: the same solution, and the same refusal of a
// right-hand side the residual gate cannot meet.
void expect_same_solves(const LinearFactorization& a, const LinearFactorization& b) {
  // Both factorisations must have the same order, of at least eight equations because entry 7 is
  // overwritten below. The solutions are compared bit for bit.
  std::vector<double> rhs(a.dimension());
  for (std::size_t i = 0; i < rhs.size(); ++i) rhs[i] = std::sin(0.2 * static_cast<double>(i));
  EXPECT_EQ(*a.solve(rhs), *b.solve(rhs));
  rhs[7] = 1e300;
  auto huge_a = a.solve(rhs);
  auto huge_b = b.solve(rhs);
  // An ASSERT inside a helper leaves just the helper. The calling test is marked as failed but
  // carries on with its next statement.
  ASSERT_FALSE(huge_a);
  ASSERT_FALSE(huge_b);
  EXPECT_EQ(solver_error_text(huge_a.error()), solver_error_text(huge_b.error()));
}

TEST(SparseCholesky, FactorisationInPlaceGivesTheCopyingOnesResultsAndFailures) {
  const SparseMatrix indefinite = grid(20, 1.0, -1.0);
  for (auto kernel : {SparseCholeskyKernel::Auto, SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    SCOPED_TRACE(sparse_cholesky_kernel_text(kernel));
    const SparseCholeskySolver solver = program_solver(kernel);
    // Declared before the factorisations so that it is destroyed after them: the one made in place
    // keeps reading this matrix in its residual gate.
    const SparseMatrix k = grid(40, 4.2, -0.95);
    auto in_place = solver.factorize_in_place(k);
    auto copying = solver.factorize(k);
    ASSERT_TRUE(in_place);
    ASSERT_TRUE(copying);
    EXPECT_EQ((*in_place)->description(), (*copying)->description());
    // The residual gate reads the caller's K: a right-hand side it cannot meet fails alike.
    expect_same_solves(**in_place, **copying);
    // A failure must read the same too: the diagnosis made from the caller's own matrix has to
    // name what the copying route names.
    auto refused = solver.factorize_in_place(indefinite);
    ASSERT_FALSE(refused);
    EXPECT_EQ(solver_error_text(refused.error()), solver_error_text(factor_error(indefinite, solver)));
  }
}

TEST(SparseCholesky, LentFactorisationSolvesAsInPlaceAndGivesKBackAsItWas) {
  // Values below the diagonal one bit off their mirrors: only the residuals read them.
  SparseMatrix uneven = grid(40, 4.2, -0.95);
  // Moves each entry below the diagonal one representable step towards zero. That is far inside
  // the symmetry tolerance of 1e-10, so the matrix is still accepted, but a residual or a returned
  // matrix built from the upper half alone would differ in its last bits.
  for (std::size_t j = 0; j < uneven.ncols; ++j) {
    for (std::size_t q = uneven.column_pointers[j]; q < uneven.column_pointers[j + 1]; ++q) {
      if (uneven.row_indices[q] > j) uneven.values[q] = std::nextafter(uneven.values[q], 0.0);
    }
  }
  for (auto kernel : {SparseCholeskyKernel::Auto, SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    SCOPED_TRACE(sparse_cholesky_kernel_text(kernel));
    const SparseCholeskySolver solver = program_solver(kernel);
    SparseMatrix lent = uneven;
    auto lending = solver.factorize_lending(lent);
    auto in_place = solver.factorize_in_place(uneven);
    ASSERT_TRUE(lending);
    ASSERT_TRUE(in_place);
    // While lent, the values belong to the factorisation and the caller's matrix has none. The
    // caller must not use the matrix before give_back().
    EXPECT_TRUE(lent.values.empty());
    EXPECT_EQ((*lending)->description(), (*in_place)->description());
    EXPECT_EQ((*lending)->dimension(), uneven.ncols);
    expect_same_solves(**lending, **in_place);
    (*lending)->give_back();
    // Equality covers the entries below the diagonal as well, so they must come back with their
    // own last bits and not as copies of their mirrors.
    EXPECT_EQ(lent, uneven);
    // Once K is returned the factorisation has nothing left to solve or gate with, so a solve must
    // fail as an ordinary error.
    EXPECT_FALSE((*lending)->solve(std::vector<double>(uneven.ncols, 1.0)));
  }
}

TEST(SparseCholesky, LentFactorisationFailsAsInPlaceWithKPutBack) {
  const auto pair = [](double delta) { return matrix(2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1 + delta}}); };
  // A pattern that is not symmetric stays whole and is read in place.
  const SparseMatrix one_sided = matrix(3, {{0, 0, 2.0}, {1, 1, 2.0}, {2, 2, 2.0}, {0, 2, 0.0}});
  // The first three fail in different ways: an indefinite matrix, a pivot of 1e-12 and an
  // ungrounded chain. The last succeeds: its lone stored zero makes the pattern one-sided while
  // the values stay symmetric.
  const std::vector<SparseMatrix> cases{grid(20, 1.0, -1.0), pair(1e-12), spring_chain(10, 0.0), one_sided};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const SparseCholeskySolver solver = program_solver();
    SparseMatrix lent = cases[c];
    auto lending = solver.factorize_lending(lent);
    auto in_place = solver.factorize_in_place(cases[c]);
    ASSERT_EQ(static_cast<bool>(lending), static_cast<bool>(in_place));
    if (!lending) {
      EXPECT_EQ(solver_error_text(lending.error()), solver_error_text(in_place.error()));
      // A failed call hands back no factorisation to call give_back() on, so the matrix must
      // already be whole when the error is returned.
      EXPECT_EQ(lent, cases[c]);
      continue;
    }
    // Reached by the one-sided matrix alone. Its values stay with the caller during the loan, and
    // give_back() below must then leave them as they are.
    EXPECT_EQ(lent, cases[c]);
    const std::vector<double> b(cases[c].ncols, 1.0);
    EXPECT_EQ(*(*lending)->solve(b), *(*in_place)->solve(b));
    (*lending)->give_back();
    EXPECT_EQ(lent, cases[c]);
  }
}

TEST(SparseCholesky, PatternFactorizerNeverRefillsAFactorOfAnotherPattern) {
  const SparseCholeskySolver solver = program_solver(SparseCholeskyKernel::Supernodal);
  const std::unique_ptr<PatternFactorizer> factorizer = solver.pattern_factorizer();
  // Two patterns of one order; the first pattern's factorisation ends after the second was analysed.
  auto first = factorizer->factorize(grid(40));
  ASSERT_TRUE(first);
  // 1600 equations, as many as the 40×40 grid has, so comparing orders cannot tell the two
  // patterns apart. The result is a temporary and ends with this statement, while `first` still
  // holds the grid's factor.
  ASSERT_TRUE(factorizer->factorize(spring_chain(1600, 0.5)));
  // Destroys the grid's factorisation after the factoriser has moved on to the chain. If its
  // factor were kept for reuse here, the next call would write chain values into a grid structure.
  first->reset();
  const SparseMatrix k = spring_chain(1600, 0.25);
  auto kept = factorizer->factorize(k);
  auto fresh = solver.factorize(k);
  ASSERT_TRUE(kept);
  ASSERT_TRUE(fresh);
  const std::vector<double> b(k.ncols, 1.0);
  EXPECT_EQ(*(*kept)->solve(b), *(*fresh)->solve(b));
}

TEST(SparseCholesky, PatternFactorizerFailsAsAFreshFactorisation) {
  const SparseCholeskySolver solver = program_solver();
  const std::unique_ptr<PatternFactorizer> factorizer = solver.pattern_factorizer();
  // Leaves an analysis of the 20×20 grid behind, which the failing matrices of that pattern then
  // meet.
  ASSERT_TRUE(factorizer->factorize(grid(20)));
  // The same pattern, no longer positive definite: the same diagnosis as without the kept analysis.
  const SparseMatrix indefinite = grid(20, 1.0, -1.0);
  auto kept = factorizer->factorize(indefinite);
  ASSERT_FALSE(kept);
  EXPECT_EQ(solver_error_text(kept.error()), solver_error_text(factor_error(indefinite, solver)));
  // Asymmetric matrices, of the kept pattern and of a new one: the asymmetry a fresh factorisation
  // names, the first in column order, whether it lies above or below the diagonal.
  const auto skewed = [](SparseMatrix k, const std::vector<std::array<std::size_t, 2>>& entries) {
    // Changes one entry of a mirrored pair by 1e-3, far above the tolerance. The positions must be
    // stored ones, otherwise nothing changes: on the 20-wide grid 30 and 50 are vertical
    // neighbours, since 50 - 30 = 20, and in the chain 8 and 9 are adjacent.
    for (const auto& [row, column] : entries) {
      const ColumnRange range = sparse_column(k, column);
      for (std::size_t q = range.first; q < range.last; ++q) {
        if (k.row_indices[q] == row) k.values[q] += 1e-3;
      }
    }
    return k;
  };
  for (const SparseMatrix& asymmetric :
       {skewed(grid(20), {{30, 50}, {47, 27}}), skewed(grid(20), {{61, 41}, {45, 65}}),
        skewed(spring_chain(50, 0.5), {{8, 9}}), skewed(spring_chain(50, 0.5), {{9, 8}})}) {
    auto kept = factorizer->factorize(asymmetric);
    ASSERT_FALSE(kept);
    // The text includes the position, so this also checks that the kept analysis does not change
    // which asymmetry is found first.
    EXPECT_EQ(solver_error_text(kept.error()), solver_error_text(factor_error(asymmetric, solver)));
    EXPECT_TRUE(std::holds_alternative<SolverError::AsymmetricMatrix>(kept.error().kind));
  }
  // A failure leaves the kept analysis usable.
  EXPECT_TRUE(factorizer->factorize(grid(20, 4.5, -1.0)));
}

// B's columns one after another, each a different mix of waves.
std::vector<double> columns_of_waves(std::size_t n, std::size_t columns) {
  // The index runs on through the columns, so each column starts at another phase and a solve that
  // mixed up columns would show. The offset 0.5 keeps the first entry away from zero.
  std::vector<double> b(n * columns);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(0.37 * static_cast<double>(i) + 0.5);
  return b;
}

TEST(SparseCholesky, SeveralColumnsSolveAsOneAtATime) {
  // Five columns cross the four the simplicial kernel takes at a time; a lent K gates in half storage.
  const SparseMatrix k = grid(30, 4.2, -0.95);
  const std::size_t n = k.ncols;
  for (auto kernel : {SparseCholeskyKernel::Simplicial, SparseCholeskyKernel::Supernodal}) {
    SCOPED_TRACE(sparse_cholesky_kernel_text(kernel));
    // Made anew for each kernel because lending takes its values, and declared before `lending` so
    // that it is still there when that factorisation ends.
    SparseMatrix lent = k;
    auto copying = program_solver(kernel).factorize(k);
    auto lending = program_solver(kernel).factorize_lending(lent);
    ASSERT_TRUE(copying && lending);
    for (const LinearFactorization* f : {copying->get(), lending->get()}) {
      for (std::size_t columns : {1, 3, 5}) {
        const std::vector<double> b = columns_of_waves(n, columns);
        auto x = f->solve_columns(b, columns);
        ASSERT_TRUE(x) << columns;
        ASSERT_EQ(x->size(), n * columns);
        // Columns are stored one after another, so column q is the n entries from q·n. Each is
        // also solved alone as the reference.
        for (std::size_t q = 0; q < columns; ++q) {
          auto alone = f->solve(std::span<const double>(b).subspan(q * n, n));
          ASSERT_TRUE(alone);
          for (std::size_t i = 0; i < n; ++i) {
            // One column is the very solve; several may sum in another order.
            if (columns == 1) {
              EXPECT_EQ((*x)[i], (*alone)[i]);
            } else {
              // The absolute 1e-15 carries the comparison where the solution entry is close to
              // zero and the relative part vanishes.
              EXPECT_NEAR((*x)[q * n + i], (*alone)[i], 1e-13 * std::fabs((*alone)[i]) + 1e-15) << q << " " << i;
            }
          }
        }
      }
      // No columns is a valid request: an empty result, not a dimension error.
      auto none = f->solve_columns({}, 0);
      ASSERT_TRUE(none);
      EXPECT_TRUE(none->empty());
    }
  }
}

TEST(SparseCholesky, SeveralColumnsAreCheckedAndGatedEachOnItsOwn) {
  auto f = program_solver().factorize(spring_chain(3, 1.0));
  ASSERT_TRUE(f);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> b;
    std::size_t columns;
    SolverError expected;
  };
  const std::vector<Case> cases{
      {"one entry short", {1, 2, 3, 4, 5}, 2, {SolverError::DimensionMismatch{3, 3, 5}}},
      {"non-finite in the second column", {1, 2, 3, 4, inf, 6}, 2, {SolverError::NonFiniteRhsEntry{1}}},
  };
  // Both errors speak of one column. Five values for two columns are reported against the order 3,
  // not against the 6 required, and the infinity at position 4 of b is entry 4 - 3 = 1 of its
  // column.
  for (const Case& c : cases) {
    auto x = (*f)->solve_columns(c.b, c.columns);
    ASSERT_FALSE(x) << c.name;
    EXPECT_EQ(x.error(), c.expected) << c.name;
  }
  // The first column solves normally and the second overflows, so the call fails as a whole. The 0
  // in the error again counts within the column.
  auto huge = (*f)->solve_columns(std::vector<double>{1, 2, 3, 1e308, 1e308, 1e308}, 2);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), (SolverError{SolverError::NonFiniteSolutionEntry{0}}));

  // A zero column meets even a gate of zero; the column beside it does not, and fails the call.
  std::vector<Triplet> t;
  // The 6×6 Hilbert matrix, with entries 1/(i + j + 1), is symmetric positive definite but has a
  // condition number of about 1.5e7. It factorises, yet its solutions carry rounding that a gate
  // of zero refuses.
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t j = 0; j < 6; ++j) t.push_back({i, j, 1.0 / static_cast<double>(i + j + 1)});
  }
  const SparseMatrix hilbert = matrix(6, t);
  auto strict = SparseCholeskySolver(1e-10, 1e-20, 1e-10, 0.0, 1500, SparseCholeskyKernel::Auto).factorize(hilbert);
  ASSERT_TRUE(strict);
  const std::vector<double> inexact{1, 0.3, -2, 0.7, 1.1, 5};
  std::vector<double> b(6, 0.0);
  // With b and x both zero the relative residual would be zero over zero. It has to count as met,
  // not as NaN.
  EXPECT_TRUE((*strict)->solve_columns(b, 1));
  // Appends the inexact column after the zero one, so a gate that looked just at the first column
  // would let the call pass.
  b.insert(b.end(), inexact.begin(), inexact.end());
  auto gated = (*strict)->solve_columns(b, 2);
  ASSERT_FALSE(gated);
  EXPECT_TRUE(std::holds_alternative<SolverError::ResidualGateFailed>(gated.error().kind));
}

TEST(SparseCholesky, EmptySystem) {
  // A matrix without equations must pass the checks and factorise, and must solve an empty
  // right-hand side to an empty solution.
  auto f = program_solver().factorize(matrix(0, {}));
  ASSERT_TRUE(f);
  auto x = (*f)->solve(std::vector<double>{});
  ASSERT_TRUE(x);
  EXPECT_TRUE(x->empty());
}

TEST(SparseCholesky, ZeroRightHandSideGivesZero) {
  auto f = program_solver().factorize(spring_chain(4, 1.0));
  ASSERT_TRUE(f);
  auto x = (*f)->solve(std::vector<double>(4, 0.0));
  ASSERT_TRUE(x);
  EXPECT_EQ(*x, std::vector<double>(4, 0.0));
}

TEST(SparseCholesky, RefusesBadInputInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Built directly because matrix() makes square ones.
  auto rect = sparse_from_triplets(2, 3, std::vector<Triplet>{{0, 0, 1.0}});
  ASSERT_TRUE(rect);
  struct Case {
    const char* name;
    SparseMatrix k;
    SolverError expected;
  };
  // The cases pin down the order of the checks: shape, then finite entries, then symmetry, then
  // the diagonal. In the second case (1, 0) has no mirror, yet the NaN is named. Asymmetries are
  // reported with the smaller index first, whichever side holds the entry.
  const std::vector<Case> cases{
      {"rectangular", *rect, {SolverError::DimensionMismatch{2, 3, 3}}},
      {"NaN before an asymmetry",
       matrix(5, {{0, 0, 1}, {1, 0, 7}, {4, 1, nan}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}}),
       {SolverError::NonFiniteMatrixEntry{4, 1}}},
      {"asymmetric beyond the tolerance",
       matrix(3, {{0, 0, 1e3}, {1, 1, 1}, {2, 2, 1}, {1, 2, 1.0}, {2, 1, 1.0 + 2e-7}}),
       {SolverError::AsymmetricMatrix{1, 2}}},
      {"entry stored on one side only",
       matrix(3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {2, 0, 0.5}}),
       {SolverError::AsymmetricMatrix{0, 2}}},
      {"entry stored above the diagonal only",
       matrix(3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {0, 2, 0.5}}),
       {SolverError::AsymmetricMatrix{0, 2}}},
      {"first asymmetry in column order above the diagonal, a later one below",
       matrix(4, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {0, 2, 0.5}, {3, 2, 0.5}}),
       {SolverError::AsymmetricMatrix{0, 2}}},
      {"asymmetry before a zero diagonal", matrix(2, {{0, 0, 1}, {1, 0, 0.5}}), {SolverError::AsymmetricMatrix{0, 1}}},
      {"zero and missing diagonals",
       matrix(4, {{0, 0, 1}, {1, 1, 0.0}, {3, 3, 1e-25}}),
       {SolverError::Singular{SingularDiagnosis{{1, 2, 3}, "zero stiffness on a degree of freedom", true}}}},
  };
  // The last case gathers three equations at once: 1 has a stored zero, 2 has no diagonal entry
  // and 3 has 1e-25, which lies under the zero-diagonal tolerance of 1e-20.
  for (const Case& c : cases) EXPECT_EQ(factor_error(c.k), c.expected) << c.name;
}

TEST(SparseCholesky, SymmetryWithinTheToleranceIsAccepted) {
  const SparseMatrix k = matrix(3, {{0, 0, 1e3}, {1, 1, 2}, {2, 2, 2}, {1, 2, 1.0}, {2, 1, 1.0 + 1e-12}});
  EXPECT_TRUE(program_solver().factorize(k));
  // An entry without its mirror is compared with zero, above the diagonal as below it.
  for (const std::size_t row : {0u, 2u}) {
    // Gives the positions (0, 2) and then (2, 0), one on each side of the diagonal.
    const std::size_t column = 2 - row;
    EXPECT_TRUE(program_solver().factorize(matrix(3, {{0, 0, 1e3}, {1, 1, 2}, {2, 2, 2}, {row, column, 1e-12}})))
        << "alone at (" << row << ", " << column << ")";
  }
}

TEST(SparseCholesky, NegativeDiagonalFailsTheFactorisation) {
  // The -5 is not a zero diagonal, so it gets past the input checks and stops the factorisation
  // itself. The diagnosis then names equation 1, the one with negative stiffness.
  const SingularDiagnosis d = diagnosis_of(factor_error(matrix(2, {{0, 0, 1.0}, {1, 1, -5.0}})));
  EXPECT_EQ(d.message, "Cholesky factorization failed");
  EXPECT_EQ(d.equations, (std::vector<std::size_t>{1}));
  EXPECT_TRUE(d.localized);
}

TEST(SparseCholesky, PivotRatioTest) {
  // Eliminating one equation leaves a pivot of δ for the other; both diagonals are ≈ 1.
  const auto pair = [](double delta) { return matrix(2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1 + delta}}); };
  // The second pivot is (1 + δ) - 1·1/1 = δ. At 1e-12 it falls below the pivot-ratio tolerance of
  // 1e-10, while the 1e-8 tried last stays above it.
  const SingularDiagnosis d = diagnosis_of(factor_error(pair(1e-12)));
  EXPECT_EQ(d.message, "near-zero pivot during factorization");
  // Both equations are named, not just the one with the small pivot, because the motion that meets
  // almost no stiffness moves them together in equal amounts.
  EXPECT_EQ(d.equations, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(d.localized);
  EXPECT_TRUE(program_solver().factorize(pair(1e-8)));
}

TEST(SparseCholesky, RigidBodyMotionIsDiagnosedByTheEigenAnalysis) {
  const SingularDiagnosis d = diagnosis_of(factor_error(spring_chain(10, 0.0)));
  // In exact arithmetic the last pivot is zero. Rounding decides whether the kernel sees it as not
  // positive and stops, or as a tiny positive number that the ratio test catches, so either
  // message is right.
  EXPECT_TRUE(d.message == "Cholesky factorization failed" || d.message == "near-zero pivot during factorization")
      << d.message;
  EXPECT_EQ(d.equations, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(d.localized);
}

TEST(SparseCholesky, LargeSystemNamesOnlyThePivotEquation) {
  // A limit of 9 is one below the ten equations, so the eigen-analysis is skipped and the
  // diagnosis has just the failing pivot to go by.
  const SparseCholeskySolver small_limit(1e-10, 1e-20, 1e-10, 1e-10, 9, SparseCholeskyKernel::Auto);
  const SingularDiagnosis d = diagnosis_of(factor_error(spring_chain(10, 0.0), small_limit));
  ASSERT_EQ(d.equations.size(), 1u);
  // Which equation comes last depends on the elimination order, so the test asks just for a valid
  // index.
  EXPECT_LT(d.equations[0], 10u);
  EXPECT_TRUE(d.localized);
}

TEST(SparseCholesky, SolveChecks) {
  auto f = program_solver().factorize(spring_chain(3, 1.0));
  ASSERT_TRUE(f);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> b;
    SolverError expected;
  };
  const std::vector<Case> cases{
      {{1.0, 2.0}, {SolverError::DimensionMismatch{3, 3, 2}}},
      {{1.0, inf, std::nan("")}, {SolverError::NonFiniteRhsEntry{1}}},
  };
  // The second case holds an infinity and a NaN after it, and the error names the first of them.
  for (const Case& c : cases) {
    auto x = (*f)->solve(c.b);
    ASSERT_FALSE(x);
    EXPECT_EQ(x.error(), c.expected);
  }
  // Overflow inside the solve surfaces as a non-finite solution entry.
  auto huge = (*f)->solve(std::vector<double>{1e308, 1e308, 1e308});
  // Each row of this matrix sums to 1, so the exact solution is 1e308 throughout and fits in a
  // double. It is the sums on the way there that overflow.
  ASSERT_FALSE(huge);
  EXPECT_TRUE(std::holds_alternative<SolverError::NonFiniteSolutionEntry>(huge.error().kind))
      << solver_error_text(huge.error());
}

TEST(SparseCholesky, ResidualGateRefusesAnInexactSolution) {
  std::vector<Triplet> t;
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t j = 0; j < 6; ++j) t.push_back({i, j, 1.0 / static_cast<double>(i + j + 1)});
  }
  const SparseMatrix hilbert = matrix(6, t);
  // Differs from program_solver() in the residual tolerance alone. Zero makes any rounding in the
  // residual a refusal, and so brings the measured value out in the error.
  const SparseCholeskySolver strict(1e-10, 1e-20, 1e-10, 0.0, 1500, SparseCholeskyKernel::Auto);
  auto f = strict.factorize(hilbert);
  ASSERT_TRUE(f);
  auto x = (*f)->solve(std::vector<double>{1, 0.3, -2, 0.7, 1.1, 5});
  ASSERT_FALSE(x);
  const auto* gate = std::get_if<SolverError::ResidualGateFailed>(&x.error().kind);
  ASSERT_NE(gate, nullptr);
  EXPECT_GT(gate->relative_residual, 0.0);
  EXPECT_EQ(gate->gate, 0.0);
  // The program's gate accepts the same solve.
  auto g = program_solver().factorize(hilbert);
  // The same matrix and right-hand side under the gate of 1e-10, which shows that the refusal came
  // from the tolerance and not from a bad factorisation.
  ASSERT_TRUE(g);
  EXPECT_TRUE((*g)->solve(std::vector<double>{1, 0.3, -2, 0.7, 1.1, 5}));
}

TEST(SparseCholesky, TheResidualGateReadsKAsTheProductOfItsColumns) {
  // The gate of a strict solver reports the residual it measured: the one K·x gives column by
  // column, whether K is mirrored entry for entry or its mirrors lie a bit apart.
  SparseMatrix uneven = grid(12, 4.2, -0.95);
  for (std::size_t j = 0; j < uneven.ncols; ++j) {
    for (std::size_t q = uneven.column_pointers[j]; q < uneven.column_pointers[j + 1]; ++q) {
      if (uneven.row_indices[q] > j) uneven.values[q] = std::nextafter(uneven.values[q], 0.0);
    }
  }
  const SparseCholeskySolver strict(1e-10, 1e-20, 1e-10, 0.0, 1500, SparseCholeskyKernel::Auto);
  for (const SparseMatrix& k : {grid(12, 4.2, -0.95), uneven}) {
    const std::vector<double> b = columns_of_waves(k.ncols, 1);
    // The solution has to come from a solver with the ordinary gate, because the strict one
    // returns an error in its place.
    auto x = program_solver().factorize(k);
    ASSERT_TRUE(x);
    const std::vector<double> solution = *(*x)->solve(b);
    std::vector<double> r = *sparse_mul_vector(k, solution);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] -= b[i];
    // Summed plainly in index order. The final comparison is exact, so another way of taking the
    // norm, such as a scaled one, could change the last bits and break it.
    const auto norm = [](const std::vector<double>& v) {
      double sum = 0.0;
      for (double e : v) sum += e * e;
      return std::sqrt(sum);
    };
    // The residual is measured against the size of b plus that of K times x, with the Frobenius
    // norm for K, so the measure does not depend on the units of the system. It must be above
    // zero, or the strict gate would accept the solve and report nothing.
    const double expected = norm(r) / (norm(b) + sparse_frobenius_norm(k) * norm(solution));
    ASSERT_GT(expected, 0.0);
    auto copying = strict.factorize(k);
    auto in_place = strict.factorize_in_place(k);
    // A pattern factoriser compares the mirrors of a pattern it has analysed by their positions.
    const std::unique_ptr<PatternFactorizer> factorizer = strict.pattern_factorizer();
    auto first = factorizer->factorize(k);
    // The second call meets a pattern already analysed, and `first` is still alive, so two
    // factorisations from one factoriser must gate correctly side by side.
    auto again = factorizer->factorize(k);
    ASSERT_TRUE(copying && in_place && first && again);
    for (const LinearFactorization* f : {copying->get(), in_place->get(), first->get(), again->get()}) {
      auto refused = f->solve(b);
      ASSERT_FALSE(refused);
      const auto* gate = std::get_if<SolverError::ResidualGateFailed>(&refused.error().kind);
      ASSERT_NE(gate, nullptr);
      EXPECT_EQ(gate->relative_residual, expected);
    }
  }
}

TEST(SparseCholesky, AGateLeftToTheCallerPassesAndRefusesAsTheSolveDoes) {
  // The caller's product is the gate's own only for the very K a factorisation in place reads,
  // summed as it sums it: any other factorisation, K or summation gates on its own.
  const SparseMatrix k = grid(12, 4.2, -0.95);
  const bool mirrored = sparse_is_mirrored(k);
  // An equal copy at another address. Equal values are not enough for the caller's product to
  // count; it has to be the same matrix object.
  const SparseMatrix same_values = k;
  const SparseCholeskySolver strict(1e-10, 1e-20, 1e-10, 0.0, 1500, SparseCholeskyKernel::Auto);
  const std::vector<double> b = columns_of_waves(k.ncols, 1);
  for (const SparseCholeskySolver& solver : {program_solver(), strict}) {
    auto in_place = solver.factorize_in_place(k);
    auto copying = solver.factorize(k);
    ASSERT_TRUE(in_place && copying);
    // An empty optional means the factorisation will not leave its gate to the caller. The three
    // refusals cover a factorisation with its own copy of K, another matrix object and another way
    // of summing.
    EXPECT_FALSE(solve_before_gate(**copying, k, mirrored, b));
    EXPECT_FALSE(solve_before_gate(**in_place, same_values, mirrored, b));
    EXPECT_FALSE(solve_before_gate(**in_place, k, !mirrored, b));

    // Two layers: the optional says whether the caller may do the gating, and the result inside
    // says whether the solve itself worked.
    auto ungated = solve_before_gate(**in_place, k, mirrored, b);
    ASSERT_TRUE(ungated && *ungated);
    auto solved = (*in_place)->solve(b);
    // The product must be summed with the same `mirrored` choice as was declared to
    // solve_before_gate(), or the residual could differ in its last bits from the one solve()
    // measures.
    const std::vector<double> k_x = *sparse_mul_columns(k, (*ungated)->x, mirrored);
    auto gated = pass_residual_gate(**in_place, **ungated, b, k_x);
    // The loop takes both branches: the program's gate accepts this system and the strict one
    // refuses it, where the errors must agree down to the measured residual.
    ASSERT_EQ(static_cast<bool>(gated), static_cast<bool>(solved));
    if (solved) {
      EXPECT_EQ((*ungated)->x, *solved);
    } else {
      EXPECT_EQ(gated.error(), solved.error());
    }
    // What solve() refuses before its gate, the ungated solve refuses alike.
    std::vector<double> bad = b;
    bad[5] = std::nan("");
    auto refused = solve_before_gate(**in_place, k, mirrored, bad);
    // The optional is filled and the result in it is an error: the caller's gate was allowed, but
    // the NaN stopped the solve before there was anything to gate.
    ASSERT_TRUE(refused && !*refused);
    EXPECT_EQ(refused->error(), (*in_place)->solve(bad).error());
  }
}

TEST(SparseCholesky, Descriptions) {
  EXPECT_EQ(program_solver(SparseCholeskyKernel::Supernodal).description(),
            "SparseCholeskySolver { symmetry_tolerance: 1e-10, zero_diagonal_tolerance: 1e-20, "
            "pivot_ratio_tolerance: 1e-10, residual_tolerance: 1e-10, max_eigen_diagnosis_size: 1500, kernel: "
            "Supernodal }");
  auto f = program_solver().factorize(spring_chain(2, 1.0));
  ASSERT_TRUE(f);
  const std::string text = (*f)->description();
  // Just the field names are looked for, since the values after them depend on the matrix and the
  // kernel.
  for (const char* field :
       {"SparseCholeskyFactorization", "k:", "norm:", "symbolic:", "values:", "residual_tolerance:"}) {
    EXPECT_NE(text.find(field), std::string::npos) << field;
  }
}

TEST(KernelDofs, SignedThresholdAndMarking) {
  // Λ = 1e6: −1e-3 counts (negative), +1e-3 does not (above 1e-4).
  const DenseMatrix m{3, 3, {1e6, 0, 0, 0, -1e-3, 0, 0, 0, 1e-3}};
  // The diagonal entries are the eigenvalues here. The test is signed: -1e-3 lies below the
  // threshold 1e-10·1e6 = 1e-4 and marks equation 1, whereas comparing magnitudes would leave it
  // out.
  EXPECT_EQ(kernel_dofs(m), (std::vector<std::size_t>{1}));
  const DenseMatrix positive{2, 2, {2, 0, 0, 3}};
  EXPECT_EQ(kernel_dofs(positive), std::vector<std::size_t>{});
}

TEST(SingularDiagnosis, FallsBackToThePivotEquation) {
  // A positive definite chain has no motion without stiffness, so the eigen-analysis finds nothing
  // and the diagnosis must rely on the pivot it is given.
  const SparseMatrix positive = spring_chain(3, 1.0);
  const std::vector<std::pair<std::size_t, SingularDiagnosis>> cases{
      {1, SingularDiagnosis{{1}, "m", true}},
      {3, SingularDiagnosis{{}, "m", false}},  // a pivot outside the matrix names nothing
  };
  // Valid pivots are 0 to 2. Pivot 1 is named as it stands, while 3 leaves the list empty and the
  // diagnosis not localized.
  for (const auto& [pivot, expected] : cases) EXPECT_EQ(singular_diagnosis(positive, "m", 1500, pivot), expected);
}

}  // namespace
}  // namespace corvalith::fem
