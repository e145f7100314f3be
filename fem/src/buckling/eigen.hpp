// The largest positive eigenvalues θ of the symmetric pencil −K_g·x = θ·K_e·x.
#pragma once

#include <cstddef>
#include <limits>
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
  double factor = 0.0;       ///< the critical factor xᵀ·K_e·x / (−xᵀ·K_g·x) the Sturm check confirmed
  double uncertainty = 0.0;  ///< a bound on the factor's relative error above 1e-9, else 0
};

/// How far the eigen solver may go before it gives up.
struct EigenSearchLimits {
  std::size_t max_subspace = 400;      ///< Krylov basis vectors, unless the wanted pairs need more
  std::size_t max_dense_order = 1500;  ///< largest system decomposed densely when the Krylov answer is refused
  /// A list shorter than asked must be proven complete up to this critical factor at least;
  /// infinity lets the search's own resolution set the bound.
  double count_bound = std::numeric_limits<double>::infinity();
};

/// The pairs and the Sturm sequence count that proves them complete.
struct CountedPairs {
  std::vector<EigenPair> pairs;
  std::size_t count = 0;    ///< the critical factors in (0, below)
  double below = 0.0;       ///< the shift of the count; 0 when no pair was asked for
  bool short_list = false;  ///< fewer pairs than asked
};

/// The lowest `modes` pairs with θ > 0, θ descending, by a deterministic block Krylov iteration
/// on −K_e⁻¹·K_g; `k_e_factor` is the factorisation of K_e. A Sturm sequence count confirms
/// that no factor below the highest returned one is missing; fewer pairs only when a count
/// finds no further factor below the bound of `limits`, and a numerical failure when no answer
/// can be confirmed.
core::Expected<std::vector<EigenPair>, FemError> buckling_eigenpairs(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                                     const LinearFactorization& k_e_factor,
                                                                     std::size_t modes,
                                                                     const EigenSearchLimits& limits = {});

/// buckling_eigenpairs with the count that proves the list complete: a list shorter than asked
/// only when no further factor lies below max(`limits.count_bound`, the highest returned factor).
core::Expected<CountedPairs, FemError> counted_eigenpairs(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                          const LinearFactorization& k_e_factor, std::size_t modes,
                                                          const EigenSearchLimits& limits = {});

}  // namespace corvalith::fem
