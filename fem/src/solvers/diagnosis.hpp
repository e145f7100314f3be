// Where a singular stiffness fails: the equations that take part in its mechanism.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "assembly/sparse.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// The diagnosis of K after the pivot of equation p failed; a dense eigen analysis up to
/// order max_size, otherwise (or when it finds nothing) equation p alone. Never fails.
SingularDiagnosis singular_diagnosis(const SparseMatrix& k, std::string message, std::size_t max_size,
                                     std::size_t pivot_equation);

/// The equations (ascending) that take part in the near-null space of a dense symmetric
/// matrix; none when the eigen decomposition does not converge.
std::optional<std::vector<std::size_t>> kernel_dofs(const DenseMatrix& matrix);

}  // namespace corvalith::fem
