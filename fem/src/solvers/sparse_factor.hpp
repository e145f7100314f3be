// A thin owner of one CHOLMOD factorisation; everything CHOLMOD-specific stays here.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "corvalith/fem/sparse_matrix.hpp"
#include "solvers/supernode_layout.hpp"

namespace corvalith::fem {

/// L·Lᵀ of a permuted symmetric matrix, owning its CHOLMOD workspace.
class CholmodFactor {
 public:
  struct State;
  explicit CholmodFactor(std::unique_ptr<State> state);
  ~CholmodFactor();
  CholmodFactor(const CholmodFactor&) = delete;
  CholmodFactor& operator=(const CholmodFactor&) = delete;

  /// The order n.
  std::size_t order() const;
  /// Forward permutation: the equation eliminated at each step.
  std::vector<std::size_t> permutation() const;
  /// L's diagonal entries in elimination order.
  std::vector<double> diagonal() const;
  /// True for a supernodal factor.
  bool supernodal() const;
  /// The number of stored values of L.
  std::size_t value_count() const;
  /// The supernodes of a supernodal factor, views that live as long as it; none for a simplicial one.
  std::optional<SupernodeLayout> supernodes() const;
  /// X with L·Lᵀ·X = B under the permutation for B's `columns` columns, stored one after another;
  /// none when CHOLMOD refuses; std::bad_alloc without memory.
  std::optional<std::vector<double>> solve(std::span<const double> b, std::size_t columns = 1) const;
  /// Gives up the factor and its workspace, for a refactorisation of the same pattern.
  std::unique_ptr<State> release();

 private:
  std::unique_ptr<State> state_;
};

/// The numeric factorisation met a pivot that is not positive at this equation of K.
struct NotPositivePivot {
  std::size_t equation = 0;
};

/// Orders and factorises the symmetric K (upper triangle read) with the chosen kernel.
/// Exhausted memory, CHOLMOD's or the BLAS library's, throws std::bad_alloc as any allocation does.
core::Expected<std::unique_ptr<CholmodFactor>, std::variant<NotPositivePivot, SolverError>> cholmod_factorize(
    const SparseMatrix& k, SparseCholeskyKernel kernel);

/// The pattern of a matrix of the analysed pattern, permuted into the form the kernel factorises.
struct PermutedTriangle;

/// The fill-reducing ordering and symbolic factor of one sparsity pattern, kept to
/// factorise several matrices of that pattern without analysing it again.
class CholmodSymbolic {
 public:
  CholmodSymbolic(std::unique_ptr<CholmodFactor::State> state, PermutedTriangle triangle, SparseCholeskyKernel kernel);
  ~CholmodSymbolic();
  CholmodSymbolic(const CholmodSymbolic&) = delete;
  CholmodSymbolic& operator=(const CholmodSymbolic&) = delete;

  /// The analysed factor; only the factorisation below reads it.
  const CholmodFactor::State& state() const { return *state_; }
  /// The permuted pattern every factorisation of this analysis fills with K's values.
  const PermutedTriangle& triangle() const { return *triangle_; }
  /// The kernel the analysis chose for.
  SparseCholeskyKernel kernel() const { return kernel_; }

 private:
  std::unique_ptr<CholmodFactor::State> state_;
  std::unique_ptr<PermutedTriangle> triangle_;
  SparseCholeskyKernel kernel_;
};

/// Orders the pattern of the symmetric K (upper triangle read) and analyses it for the kernel.
core::Expected<std::unique_ptr<CholmodSymbolic>, SolverError> cholmod_analyze_pattern(const SparseMatrix& k,
                                                                                      SparseCholeskyKernel kernel);

/// Factorises K, whose pattern is the analysed one, with the same results as cholmod_factorize:
/// K's values are gathered into the analysis's permuted pattern, which CHOLMOD factorises without
/// transposing it again. A supernodal `spent` factor of that analysis lends its storage, values
/// included, to the new factor.
core::Expected<std::unique_ptr<CholmodFactor>, std::variant<NotPositivePivot, SolverError>> cholmod_factorize_analysed(
    const CholmodSymbolic& symbolic, const SparseMatrix& k, std::unique_ptr<CholmodFactor> spent = nullptr);

/// The number of negative eigenvalues of the symmetric K, from the signs of D in K = P·L·D·Lᵀ·Pᵀ;
/// fails when a pivot is zero or not finite (K singular or too close to it). P is `ordering`,
/// a fill-reducing permutation of K's pattern (the equation eliminated at each step), or a
/// fresh one when it is empty.
core::Expected<std::size_t, SolverError> negative_pivot_count(const SparseMatrix& k,
                                                              std::span<const std::size_t> ordering = {});

/// Keeps the sparse kernels on the calling thread; called by every factorisation, and safe
/// to call more than once.
void init_single_threaded();

}  // namespace corvalith::fem
