#pragma once
// The fill-reducing ordering a sparse Cholesky factorisation eliminated with, for another
// factorisation of a matrix of the same pattern to take instead of ordering it again.

#include <cstddef>
#include <vector>

#include "corvalith/fem/linear_solver.hpp"

namespace corvalith::fem {

/// The equation eliminated at each step of the factorisation; empty unless it is a sparse Cholesky factor.
std::vector<std::size_t> elimination_order(const LinearFactorization& factorization);

}  // namespace corvalith::fem
