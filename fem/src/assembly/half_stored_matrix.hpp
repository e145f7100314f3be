// A square matrix of symmetric pattern kept in less room than its compressed columns:
// the upper triangle as it stands and, beside each entry above the diagonal, the value
// at its mirrored place below. Nothing is lost: the whole matrix comes back bit for bit,
// and its products equal those of the whole matrix, summed in the same order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

struct HalfStoredMatrix {
  SparseMatrix upper;            ///< the entries at or above the diagonal, compressed columns
  std::vector<double> mirrored;  ///< per entry of `upper`: the value at its mirrored place (the diagonal's own)
  std::size_t full_entries = 0;  ///< the number of entries the whole matrix stores
};

/// K in half storage; none when K is not square, not packed, or its pattern is not symmetric.
std::optional<HalfStoredMatrix> half_stored(const SparseMatrix& k);

/// The whole matrix, as it was before it was half stored.
SparseMatrix whole_matrix(const HalfStoredMatrix& h);

/// y = K·x with the bits of sparse_mul_vector on the whole matrix; x has one entry per column.
std::vector<double> half_stored_mul_vector(const HalfStoredMatrix& h, std::span<const double> x);

}  // namespace corvalith::fem
