// A solve whose residual gate waits for K·x. The gate's product is a full pass over K; a
// caller that multiplies K with another vector anyway can take K·x in the same pass, with
// the same bits, and hand it to the gate instead.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// A solution of K·X = B that has passed every check of solve() but the residual gate: X's
/// columns one after another, and the Euclidean norm of each column of B and of X.
struct UngatedSolution {
  std::vector<double> x;
  std::vector<double> b_norms;
  std::vector<double> x_norms;
};

/// x with K·x = b, checked as solve() checks it up to its gate, when the factorisation takes its
/// residuals from `k` itself with the products of sparse_mul_columns(k, ·, mirrored); none for
/// any other, whose solve() then gates on its own.
std::optional<core::Expected<UngatedSolution, SolverError>> solve_before_gate(const LinearFactorization& factorization,
                                                                              const SparseMatrix& k, bool mirrored,
                                                                              std::span<const double> b);

/// The residual gate of solve() for a solution of solve_before_gate, from b and k_x = K·x.
core::Expected<void, SolverError> pass_residual_gate(const LinearFactorization& factorization,
                                                     const UngatedSolution& solution, std::span<const double> b,
                                                     std::span<const double> k_x);

}  // namespace corvalith::fem
