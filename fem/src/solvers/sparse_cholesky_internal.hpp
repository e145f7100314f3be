// The fill-reducing ordering a sparse Cholesky factorisation eliminated with, and the
// supernodes it eliminated on, for another factorisation of a matrix of the same pattern
// to take instead of ordering and analysing it again.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "corvalith/fem/linear_solver.hpp"
#include "solvers/supernode_layout.hpp"

namespace corvalith::fem {

/// The equation eliminated at each step of the factorisation; empty unless it is a sparse Cholesky factor.
std::vector<std::size_t> elimination_order(const LinearFactorization& factorization);

/// The supernodes the factorisation eliminated on, views that live as long as it holds its
/// factor; none unless it is a supernodal sparse Cholesky factor not given back.
std::optional<SupernodeLayout> elimination_supernodes(const LinearFactorization& factorization);

}  // namespace corvalith::fem
