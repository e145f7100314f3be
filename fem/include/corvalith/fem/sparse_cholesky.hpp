// The sparse Cholesky solver: K = Pᵀ·L·Lᵀ·P with a minimum-degree ordering P.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// Which numeric factorisation is used; Auto picks by operations per entry of L.
enum class SparseCholeskyKernel : std::uint8_t { Auto = 0, Simplicial = 1, Supernodal = 2 };

/// "Auto", "Simplicial" or "Supernodal".
std::string_view sparse_cholesky_kernel_text(SparseCholeskyKernel kernel);

/// The settings of the sparse Cholesky solver. Every creator states all of them.
class SparseCholeskySolver final : public LinearSolver {
 public:
  /// Settings in field order: symmetry, zero-diagonal, pivot-ratio and residual tolerances,
  /// the largest order that gets the dense eigen diagnosis, and the kernel.
  SparseCholeskySolver(double symmetry_tolerance, double zero_diagonal_tolerance, double pivot_ratio_tolerance,
                       double residual_tolerance, std::size_t max_eigen_diagnosis_size, SparseCholeskyKernel kernel);

  double symmetry_tolerance;
  double zero_diagonal_tolerance;
  double pivot_ratio_tolerance;
  double residual_tolerance;
  std::size_t max_eigen_diagnosis_size;
  SparseCholeskyKernel kernel;

  /// "SparseCholeskySolver { symmetry_tolerance: 1e-10, ... }".
  std::string description() const override;
  /// Checks, orders and factorises K; a singular K fails with its diagnosis.
  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize(const SparseMatrix& k) const override;
  /// The same factorisation, its residuals read from the caller's K instead of a copy.
  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_in_place(
      const SparseMatrix& k) const override;
  /// The same factorisation, K held in half its room beside the factor: its upper triangle, which
  /// is all the factorisation reads, and the values below it, for the residuals.
  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_lending(SparseMatrix& k) const override;
  /// Orders and analyses the first matrix's pattern once for every later matrix of that pattern.
  std::unique_ptr<PatternFactorizer> pattern_factorizer() const override;
};

/// The settings every analysis factorises with: tolerances 1e-10 (symmetry), 1e-20 (zero
/// diagonal), 1e-10 (pivot ratio) and 1e-10 (residual), the dense diagnosis up to order 1500.
SparseCholeskySolver default_sparse_cholesky_solver(SparseCholeskyKernel kernel = SparseCholeskyKernel::Auto);

/// The size of a Cholesky factor of K.
struct SparseFactorShape {
  std::size_t values = 0;   ///< stored values of L
  bool supernodal = false;  ///< whether the supernodal kernel built it
};

/// Orders and factorises K with the kernel to measure its factor; none when the factorisation fails.
std::optional<SparseFactorShape> sparse_cholesky_factor_shape(const SparseMatrix& k, SparseCholeskyKernel kernel);

}  // namespace corvalith::fem
