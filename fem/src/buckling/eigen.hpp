#pragma once
// The largest positive eigenvalues θ of the symmetric pencil −K_g·x = θ·K_e·x.

#include <cstddef>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// One eigenpair, with xᵀ·K_e·x = 1 up to rounding.
struct EigenPair {
  double value = 0.0;
  std::vector<double> vector;
  double factor = 0.0;  ///< the critical factor xᵀ·K_e·x / (−xᵀ·K_g·x) the Sturm check confirmed
};

/// How far the eigen solver may go before it gives up.
struct EigenSearchLimits {
  std::size_t max_subspace = 400;      ///< Krylov basis vectors, unless the wanted pairs need more
  std::size_t max_dense_order = 1500;  ///< largest system decomposed densely when the Krylov answer is refused
};

/// The lowest `modes` pairs with θ > 0, θ descending, by a deterministic block Krylov iteration
/// on −K_e⁻¹·K_g; `k_e_factor` is the factorisation of K_e. A Sturm sequence count confirms
/// that no factor below the highest returned one is missing; fewer pairs only when the pencil
/// has no more positive ones, and a numerical failure when no answer can be confirmed.
core::Expected<std::vector<EigenPair>, FemError> buckling_eigenpairs(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                                     const LinearFactorization& k_e_factor,
                                                                     std::size_t modes,
                                                                     const EigenSearchLimits& limits = {});

}  // namespace corvalith::fem
