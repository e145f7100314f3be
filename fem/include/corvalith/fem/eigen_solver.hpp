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
};

/// At most `modes` pairs with θ > 0, θ descending, by a deterministic block Krylov iteration
/// on −K_e⁻¹·K_g; `k_e_factor` is the factorisation of K_e.
core::Expected<std::vector<EigenPair>, FemError> buckling_eigenpairs(const SparseMatrix& k_e,
                                                                    const SparseMatrix& k_g,
                                                                    const LinearFactorization& k_e_factor,
                                                                    std::size_t modes);

}  // namespace corvalith::fem
