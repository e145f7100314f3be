// The two interfaces through which the finite-element core uses a linear solver:
// solver settings that factorise a matrix, and the factorisation that solves.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// A factorised matrix; immutable, so solving never changes it.
class LinearFactorization {
 public:
  virtual ~LinearFactorization() = default;
  /// A text naming the factorisation and its fields, for diagnostics.
  virtual std::string description() const = 0;
  /// The order n of the factorised matrix.
  virtual std::size_t dimension() const = 0;
  /// Solves K·x = b, refusing a solution whose relative residual exceeds the gate.
  virtual core::Expected<std::vector<double>, SolverError> solve(std::span<const double> b) const = 0;
  /// Solves K·X = B for the `columns` columns of B, stored one after another, each column
  /// checked and gated as solve() checks and gates it; unless a factorisation knows better, one
  /// solve per column.
  virtual core::Expected<std::vector<double>, SolverError> solve_columns(std::span<const double> b,
                                                                         std::size_t columns) const;
  /// Frees the factor and puts back, as it was, a K this factorisation borrowed; it solves
  /// nothing afterwards. Nothing to do for one that borrowed nothing.
  virtual void give_back() {}
};

/// Factorises matrices one after another that share one sparsity pattern, as an
/// iteration does; what depends only on the pattern may be kept between them.
class PatternFactorizer {
 public:
  virtual ~PatternFactorizer() = default;
  /// Checks and factorises K with the results LinearSolver::factorize gives.
  virtual core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize(const SparseMatrix& k) = 0;
  /// The same factorisation, reading K where it lies instead of keeping a copy: K must outlive
  /// the factorisation, unchanged and at its address. Unless a factoriser knows better, a copy.
  virtual core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_in_place(const SparseMatrix& k) {
    return factorize(k);
  }
};

/// Solver settings that can factorise a symmetric sparse matrix.
class LinearSolver {
 public:
  virtual ~LinearSolver() = default;
  /// A text naming the settings and their values, for diagnostics.
  virtual std::string description() const = 0;
  /// Checks and factorises K; the factorisation owns a copy of K.
  virtual core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize(const SparseMatrix& k) const = 0;
  /// The same factorisation, reading K where it lies instead of keeping a copy: K must outlive
  /// the factorisation, unchanged and at its address. Unless a solver knows better, a copy.
  virtual core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_in_place(
      const SparseMatrix& k) const;
  /// The same factorisation, borrowing K's storage while it lasts: K may be left empty, kept in
  /// less room for the residuals, until give_back() puts it back. Unless a solver knows better,
  /// a factorisation in place.
  virtual core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_lending(SparseMatrix& k) const;
  /// A factoriser for a sequence of matrices; unless a solver knows better, each one is factorised afresh.
  virtual std::unique_ptr<PatternFactorizer> pattern_factorizer() const;
};

}  // namespace corvalith::fem
