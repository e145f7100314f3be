// Sparse matrices of f64 in compressed-column form.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"

namespace corvalith::fem {

/// Compressed columns: the entries of column j start at column_pointers[j] and end at
/// column_pointers[j + 1], or, when column_counts is not empty, number column_counts[j].
/// Row indices ascend without repeats within a column; stored entries may be zero.
struct SparseMatrix {
  std::size_t nrows = 0;
  std::size_t ncols = 0;
  std::vector<std::size_t> column_pointers{0};
  std::vector<std::size_t> column_counts;
  std::vector<std::size_t> row_indices;
  std::vector<double> values;

  friend bool operator==(const SparseMatrix&, const SparseMatrix&) = default;
};

}  // namespace corvalith::fem
