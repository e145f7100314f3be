// The supernodal structure of a sparse Cholesky factor, for another factorisation of a
// matrix of the same pattern to eliminate on instead of analysing the pattern again.
#pragma once

#include <cstdint>
#include <span>

namespace corvalith::fem {

/// Views into a factor, valid while the factor lives. Supernode s holds the columns
/// [first_columns[s], first_columns[s + 1]) of the permuted matrix; their rows are
/// rows[row_starts[s]] … rows[row_starts[s + 1] − 1], the supernode's own columns first.
struct SupernodeLayout {
  std::span<const std::int64_t> first_columns;  ///< one more than there are supernodes
  std::span<const std::int64_t> row_starts;     ///< one more than there are supernodes
  std::span<const std::int64_t> rows;           ///< permuted row indices
  std::span<const std::int64_t> permutation;    ///< the equation eliminated at each step
};

}  // namespace corvalith::fem
