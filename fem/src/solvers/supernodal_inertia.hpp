// The inertia of symmetric matrices of one pattern from an L·D·Lᵀ factorisation without
// pivoting on the supernodes of a Cholesky factor of that pattern: the same elimination
// order, so the same pivots in exact arithmetic, with neither an analysis nor a transpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/sparse_matrix.hpp"
#include "solvers/supernode_layout.hpp"

namespace corvalith::fem {

/// Counts the negative eigenvalues of matrices of one pattern on a factor's supernodes.
class SupernodalInertia {
 public:
  /// Plans the counts of matrices of `pattern` (upper triangle read) on `layout`, whose rows
  /// must outlive the plan; none when the layout is not of the pattern's order or misses an entry.
  static std::optional<SupernodalInertia> plan(const SupernodeLayout& layout, const SparseMatrix& pattern);

  /// The number of negative pivots of A + σ·B, `a` and `b` the stored values of two matrices
  /// of the planned pattern; fails when a pivot is zero or not finite, or when a matrix is not
  /// of the pattern's size.
  core::Expected<std::size_t, SolverError> negative_pivots(std::span<const double> a, std::span<const double> b,
                                                           double sigma);

 private:
  // One dense column block of the factor.
  struct Supernode {
    std::int64_t first_column = 0;
    std::int64_t columns = 0;
    std::int64_t row_begin = 0;  ///< where its rows start in the layout's row list
    std::int64_t rows = 0;
    std::int64_t value_begin = 0;  ///< where its rows × columns values start, column by column
  };

  explicit SupernodalInertia(std::span<const std::int64_t> rows) : rows_(rows) {}

  // Subtracts descendant d's update from supernode s; the position in d's rows past the rows of s.
  std::int64_t update(std::size_t d, std::size_t s);
  // Puts d, whose rows from `position` on are still to be applied, in the list of the supernode they meet next.
  void wait_for_next(std::size_t d, std::int64_t position);
  // The permuted row at this place of the layout's row list.
  std::int64_t row(std::int64_t at) const { return rows_[static_cast<std::size_t>(at)]; }

  std::span<const std::int64_t> rows_;  ///< the layout's row list
  std::vector<Supernode> supernodes_;
  std::vector<std::int64_t> supernode_of_;  ///< the supernode of each permuted column
  std::vector<std::size_t> sources_;        ///< the positions of the pattern's upper entries
  std::vector<std::int64_t> targets_;       ///< where each of them lands among the values
  std::int64_t value_count_ = 0;
  std::size_t stored_values_ = 0;  ///< the number of stored values of a matrix of the pattern

  // Work of one count, kept for the next.
  std::vector<double> values_;
  std::vector<std::int64_t> local_row_;  ///< each row's place in the supernode being factorised
  std::vector<std::int64_t> head_;       ///< the first descendant waiting to update each supernode
  std::vector<std::int64_t> next_;       ///< the next descendant waiting for the same supernode
  std::vector<std::int64_t> position_;   ///< where each descendant's rows for its next update begin
  std::vector<double> weighted_;
  std::vector<double> product_;
};

}  // namespace corvalith::fem
