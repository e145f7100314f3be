// Triplets summed into compressed columns, entry look-ups, pattern tests and matrix-vector products.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "assembly/sparse.hpp"
#include "corvalith/fem/sparse_matrix.hpp"
#include "huge_pages_internal.hpp"

namespace corvalith::fem {

ColumnRange sparse_column(const SparseMatrix& matrix, std::size_t column) {
  const std::size_t first = matrix.column_pointers[column];
  const std::size_t last =
      matrix.column_counts.empty() ? matrix.column_pointers[column + 1] : first + matrix.column_counts[column];
  return {first, last};
}

core::Expected<SparseMatrix, FemError> sparse_from_triplets(std::size_t nrows, std::size_t ncols,
                                                            std::span<const Triplet> triplets) {
  for (const Triplet& t : triplets) {
    if (t.row >= nrows || t.column >= ncols) {
      return core::unexpected(FemError{FemError::SparseAssembly{
          fmt::format("entry ({}, {}) is outside the {}×{} matrix", t.row, t.column, nrows, ncols)}});
    }
  }
  // The factorisation hands indices to a library that counts in 64-bit signed integers.
  constexpr auto index_limit = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  if (nrows > index_limit || ncols >= index_limit || triplets.size() >= index_limit) {
    return core::unexpected(FemError{FemError::SparseAssembly{"IndexOverflow"}});
  }
  try {
    // Counting sort by column, then by row within each column, keeps the assembly linear.
    std::vector<std::size_t> count(ncols + 1, 0);
    for (const Triplet& t : triplets) ++count[t.column + 1];
    for (std::size_t j = 0; j < ncols; ++j) count[j + 1] += count[j];
    std::vector<std::size_t> order(triplets.size());
    {
      std::vector<std::size_t> next(count.begin(), count.end() - 1);
      for (std::size_t k = 0; k < triplets.size(); ++k) order[next[triplets[k].column]++] = k;
    }
    SparseMatrix m;
    m.nrows = nrows;
    m.ncols = ncols;
    m.column_pointers.assign(ncols + 1, 0);
    // The entries are counted first, so the matrix takes no room for the repeats: an element
    // matrix adds to most positions more than once, and the room would stay beside the factor.
    std::size_t entries = 0;
    for (std::size_t j = 0; j < ncols; ++j) {
      // Stable sort by row keeps the list order of the summands at one position.
      std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(count[j]),
                       order.begin() + static_cast<std::ptrdiff_t>(count[j + 1]),
                       [&](std::size_t a, std::size_t b) { return triplets[a].row < triplets[b].row; });
      for (std::size_t k = count[j]; k < count[j + 1]; ++k) {
        entries += k == count[j] || triplets[order[k]].row != triplets[order[k - 1]].row;
      }
    }
    reserve_huge(m.row_indices, entries);
    reserve_huge(m.values, entries);
    for (std::size_t j = 0; j < ncols; ++j) {
      const std::size_t column_start = m.row_indices.size();
      for (std::size_t k = count[j]; k < count[j + 1]; ++k) {
        const Triplet& t = triplets[order[k]];
        if (m.row_indices.size() > column_start && m.row_indices.back() == t.row) {
          m.values.back() += t.value;
        } else {
          m.row_indices.push_back(t.row);
          m.values.push_back(t.value);
        }
      }
      m.column_pointers[j + 1] = m.row_indices.size();
    }
    return m;
  } catch (const std::length_error&) {
    // A size past the vector's limit; exhausted memory (std::bad_alloc) ends the run instead.
    return core::unexpected(FemError{FemError::SparseAssembly{"OutOfMemory"}});
  }
}

double sparse_entry(const SparseMatrix& matrix, std::size_t row, std::size_t column) {
  if (column >= matrix.ncols || row >= matrix.nrows) return 0.0;
  const ColumnRange range = sparse_column(matrix, column);
  const auto first = matrix.row_indices.begin() + static_cast<std::ptrdiff_t>(range.first);
  const auto last = matrix.row_indices.begin() + static_cast<std::ptrdiff_t>(range.last);
  const auto it = std::lower_bound(first, last, row);
  if (it == last || *it != row) return 0.0;
  return matrix.values[static_cast<std::size_t>(it - matrix.row_indices.begin())];
}

namespace {

FemError product_mismatch(const SparseMatrix& matrix, std::size_t entries) {
  return FemError{FemError::DimensionMismatch{"columns multiplied by a sparse matrix", matrix.ncols, entries}};
}

// Row i of a mirrored matrix is its column i in the same order, so each output entry sums its
// terms in registers and is stored once, where the scatter reads and writes it once per term.
template <std::size_t Width>
void gather_columns(const SparseMatrix& matrix, const double* x, double* y) {
  const std::size_t n = matrix.ncols;
  for (std::size_t i = 0; i < n; ++i) {
    const ColumnRange range = sparse_column(matrix, i);
    double sum[Width] = {};
    for (std::size_t k = range.first; k < range.last; ++k) {
      const double a = matrix.values[k];
      const double* row = x + matrix.row_indices[k];
      for (std::size_t q = 0; q < Width; ++q) sum[q] += a * row[q * n];
    }
    for (std::size_t q = 0; q < Width; ++q) y[q * n + i] = sum[q];
  }
}

void scatter_columns(const SparseMatrix& matrix, const double* x, std::size_t width, double* y) {
  // No columns to take: the output may be empty, with no row to point into.
  if (width == 0) return;
  const std::size_t n = matrix.nrows;
  const std::size_t stride = matrix.ncols;
  if (width == 1) {
    // The loop over a run-time width would cost a single column half its speed again.
    for (std::size_t j = 0; j < matrix.ncols; ++j) {
      const ColumnRange range = sparse_column(matrix, j);
      for (std::size_t k = range.first; k < range.last; ++k) y[matrix.row_indices[k]] += matrix.values[k] * x[j];
    }
    return;
  }
  for (std::size_t j = 0; j < matrix.ncols; ++j) {
    const ColumnRange range = sparse_column(matrix, j);
    for (std::size_t k = range.first; k < range.last; ++k) {
      const double a = matrix.values[k];
      double* out = y + matrix.row_indices[k];
      for (std::size_t q = 0; q < width; ++q) out[q * n] += a * x[q * stride + j];
    }
  }
}

// A·X and B·X for Width columns of X (ncols apart) into ya and yb (nrows apart), B stored in A's
// positions: summed row by row when both are mirrored, as gather_columns sums, else scattered
// column by column, as scatter_columns scatters; each column with the bits of one alone.
template <std::size_t Width>
void pair_columns(const SparseMatrix& a, const SparseMatrix& b, const double* x, double* ya, double* yb,
                  bool mirrored) {
  const std::size_t n = a.ncols;
  const std::size_t rows = a.nrows;
  if (mirrored) {
    for (std::size_t i = 0; i < n; ++i) {
      const ColumnRange range = sparse_column(a, i);
      double sum_a[Width] = {};
      double sum_b[Width] = {};
      for (std::size_t k = range.first; k < range.last; ++k) {
        const double* row = x + a.row_indices[k];
        for (std::size_t q = 0; q < Width; ++q) {
          sum_a[q] += a.values[k] * row[q * n];
          sum_b[q] += b.values[k] * row[q * n];
        }
      }
      for (std::size_t q = 0; q < Width; ++q) {
        ya[q * rows + i] = sum_a[q];
        yb[q * rows + i] = sum_b[q];
      }
    }
    return;
  }
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(a, j);
    for (std::size_t k = range.first; k < range.last; ++k) {
      const std::size_t row = a.row_indices[k];
      for (std::size_t q = 0; q < Width; ++q) {
        ya[q * rows + row] += a.values[k] * x[q * n + j];
        yb[q * rows + row] += b.values[k] * x[q * n + j];
      }
    }
  }
}

}  // namespace

core::Expected<std::vector<double>, FemError> sparse_mul_vector(const SparseMatrix& matrix, std::span<const double> x) {
  if (x.size() != matrix.ncols) {
    return core::unexpected(
        FemError{FemError::DimensionMismatch{"vector multiplied by a sparse matrix", matrix.ncols, x.size()}});
  }
  std::vector<double> y(matrix.nrows, 0.0);
  scatter_columns(matrix, x.data(), 1, y.data());
  return y;
}

bool sparse_is_mirrored(const SparseMatrix& matrix) {
  if (matrix.nrows != matrix.ncols) return false;
  const std::size_t n = matrix.ncols;
  // Sweeping the columns in order meets the entries of row i in ascending column order,
  // which is the order column i stores its mirrors in: one cursor per column pairs them.
  std::vector<std::size_t> next(n);
  for (std::size_t j = 0; j < n; ++j) next[j] = sparse_column(matrix, j).first;
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(matrix, j);
    for (std::size_t k = range.first; k < range.last; ++k) {
      const std::size_t i = matrix.row_indices[k];
      const std::size_t at = next[i]++;
      if (at >= sparse_column(matrix, i).last || matrix.row_indices[at] != j) return false;
      if (!(matrix.values[at] == matrix.values[k])) return false;
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (next[j] != sparse_column(matrix, j).last) return false;
  }
  return true;
}

bool sparse_product_is_zero(const SparseMatrix& matrix, std::span<const double> x) {
  if (x.size() != matrix.ncols) return false;
  for (const double v : x) {
    if (v != 0.0) return false;
  }
  for (std::size_t j = 0; j < matrix.ncols; ++j) {
    const ColumnRange range = sparse_column(matrix, j);
    for (std::size_t k = range.first; k < range.last; ++k) {
      if (!std::isfinite(matrix.values[k])) return false;
    }
  }
  return true;
}

bool sparse_same_pattern(const SparseMatrix& a, const SparseMatrix& b) {
  return a.nrows == b.nrows && a.ncols == b.ncols && a.column_pointers == b.column_pointers &&
         a.column_counts == b.column_counts && a.row_indices == b.row_indices;
}

core::Expected<std::vector<double>, FemError> sparse_mul_columns(const SparseMatrix& matrix, std::span<const double> x,
                                                                 bool mirrored) {
  const std::size_t n = matrix.ncols;
  if (n == 0 ? !x.empty() : x.size() % n != 0) return core::unexpected(product_mismatch(matrix, x.size()));
  const std::size_t columns = n == 0 ? 0 : x.size() / n;
  std::vector<double> y(matrix.nrows * columns, 0.0);
  if (!mirrored) {
    scatter_columns(matrix, x.data(), columns, y.data());
    return y;
  }
  // Up to four columns at a time keep the sums in registers.
  for (std::size_t first = 0; first < columns; first += 4) {
    const double* xs = x.data() + first * n;
    double* ys = y.data() + first * n;
    switch (std::min<std::size_t>(4, columns - first)) {
      case 4:
        gather_columns<4>(matrix, xs, ys);
        break;
      case 3:
        gather_columns<3>(matrix, xs, ys);
        break;
      case 2:
        gather_columns<2>(matrix, xs, ys);
        break;
      default:
        gather_columns<1>(matrix, xs, ys);
        break;
    }
  }
  return y;
}

core::Expected<std::pair<std::vector<double>, std::vector<double>>, FemError> sparse_mul_vector_pair(
    const SparseMatrix& a, const SparseMatrix& b, std::span<const double> x, bool same_pattern, bool mirrored) {
  if (x.size() != a.ncols) return core::unexpected(product_mismatch(a, x.size()));
  return sparse_mul_columns_pair(a, b, x, same_pattern, mirrored);
}

core::Expected<std::pair<std::vector<double>, std::vector<double>>, FemError> sparse_mul_columns_pair(
    const SparseMatrix& a, const SparseMatrix& b, std::span<const double> x, bool same_pattern, bool mirrored) {
  const std::size_t n = a.ncols;
  if (n == 0 ? !x.empty() : x.size() % n != 0) return core::unexpected(product_mismatch(a, x.size()));
  if (!same_pattern) {
    if (b.ncols != n) return core::unexpected(product_mismatch(b, x.size()));
    CORVALITH_TRY(ya, sparse_mul_columns(a, x, mirrored));
    CORVALITH_TRY(yb, sparse_mul_columns(b, x, mirrored));
    return std::pair{std::move(ya), std::move(yb)};
  }
  const std::size_t columns = n == 0 ? 0 : x.size() / n;
  std::pair<std::vector<double>, std::vector<double>> y{std::vector<double>(a.nrows * columns, 0.0),
                                                        std::vector<double>(a.nrows * columns, 0.0)};
  // The row indices are read once for both matrices, and for up to four columns at a time.
  for (std::size_t first = 0; first < columns; first += 4) {
    const double* xs = x.data() + first * n;
    double* ya = y.first.data() + first * a.nrows;
    double* yb = y.second.data() + first * a.nrows;
    switch (std::min<std::size_t>(4, columns - first)) {
      case 4:
        pair_columns<4>(a, b, xs, ya, yb, mirrored);
        break;
      case 3:
        pair_columns<3>(a, b, xs, ya, yb, mirrored);
        break;
      case 2:
        pair_columns<2>(a, b, xs, ya, yb, mirrored);
        break;
      default:
        pair_columns<1>(a, b, xs, ya, yb, mirrored);
        break;
    }
  }
  return y;
}

core::Expected<std::pair<std::vector<double>, std::vector<double>>, FemError> sparse_mul_vectors_pair(
    const SparseMatrix& a, const SparseMatrix& b, std::span<const std::span<const double>> columns, bool same_pattern,
    bool mirrored) {
  std::vector<double> x;
  x.reserve(columns.size() * a.ncols);
  for (const std::span<const double> column : columns) {
    if (column.size() != a.ncols) return core::unexpected(product_mismatch(a, column.size()));
    x.insert(x.end(), column.begin(), column.end());
  }
  return sparse_mul_columns_pair(a, b, x, same_pattern, mirrored);
}

double sparse_frobenius_norm(const SparseMatrix& matrix) {
  double sum = 0.0;
  for (std::size_t j = 0; j < matrix.ncols; ++j) {
    const ColumnRange range = sparse_column(matrix, j);
    for (std::size_t k = range.first; k < range.last; ++k) sum += matrix.values[k] * matrix.values[k];
  }
  return std::sqrt(sum);
}

DenseMatrix sparse_to_dense(const SparseMatrix& matrix) {
  DenseMatrix d{matrix.nrows, matrix.ncols, std::vector<double>(matrix.nrows * matrix.ncols, 0.0)};
  for (std::size_t j = 0; j < matrix.ncols; ++j) {
    const ColumnRange range = sparse_column(matrix, j);
    for (std::size_t k = range.first; k < range.last; ++k) {
      d.values[j * matrix.nrows + matrix.row_indices[k]] += matrix.values[k];
    }
  }
  return d;
}

}  // namespace corvalith::fem
