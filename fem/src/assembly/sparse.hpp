// Assembly of sparse matrices from triplets and the operations on them.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// One contribution to a matrix entry; contributions to one position add up.
struct Triplet {
  std::size_t row = 0;
  std::size_t column = 0;
  double value = 0.0;
};

/// A dense matrix stored column by column.
struct DenseMatrix {
  std::size_t nrows = 0;
  std::size_t ncols = 0;
  std::vector<double> values;

  /// The entry at (row, column); both must lie inside the matrix.
  double at(std::size_t row, std::size_t column) const { return values[column * nrows + row]; }
};

/// The storage positions [first, last) of column j.
struct ColumnRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

/// The storage positions of column j (j < ncols).
ColumnRange sparse_column(const SparseMatrix& matrix, std::size_t column);

/// Builds the matrix, summing triplets at the same position; SparseAssembly on a bad entry.
core::Expected<SparseMatrix, FemError> sparse_from_triplets(std::size_t nrows, std::size_t ncols,
                                                            std::span<const Triplet> triplets);

/// The value at (row, column), 0 when not stored or when the position lies outside the matrix.
double sparse_entry(const SparseMatrix& matrix, std::size_t row, std::size_t column);

/// y = A·x; DimensionMismatch when x has not ncols entries.
core::Expected<std::vector<double>, FemError> sparse_mul_vector(const SparseMatrix& matrix, std::span<const double> x);

/// Whether the square matrix stores, for every entry, the mirrored entry with an equal value:
/// then row i holds column i's terms in the same order, and a product may sum along columns.
bool sparse_is_mirrored(const SparseMatrix& matrix);

/// Whether every entry of A·x is +0: x holds only zeros and A only finite values, so that each sum of
/// sparse_mul_vector starts at +0 and adds zeros; known without forming the product.
bool sparse_product_is_zero(const SparseMatrix& matrix, std::span<const double> x);

/// Whether both matrices store the same positions in the same places.
bool sparse_same_pattern(const SparseMatrix& a, const SparseMatrix& b);

/// Y = A·X for the columns of X, one after another, each with the bits of sparse_mul_vector;
/// `mirrored` (sparse_is_mirrored) lets each entry be summed alone; DimensionMismatch when
/// x is not a whole number of ncols-long columns.
core::Expected<std::vector<double>, FemError> sparse_mul_columns(const SparseMatrix& matrix, std::span<const double> x,
                                                                 bool mirrored);

/// The products A·x and B·x, each with the bits of sparse_mul_vector: in one pass when `same_pattern`
/// (sparse_same_pattern), else one after the other; `mirrored` when both are; DimensionMismatch as above.
core::Expected<std::pair<std::vector<double>, std::vector<double>>, FemError> sparse_mul_vector_pair(
    const SparseMatrix& a, const SparseMatrix& b, std::span<const double> x, bool same_pattern, bool mirrored);

/// A·X and B·X for the columns of X, one after another, each column with the bits of
/// sparse_mul_vector_pair; one pass over the shared pattern serves every column.
core::Expected<std::pair<std::vector<double>, std::vector<double>>, FemError> sparse_mul_columns_pair(
    const SparseMatrix& a, const SparseMatrix& b, std::span<const double> x, bool same_pattern, bool mirrored);

/// sparse_mul_columns_pair of X's columns held apart; a column of another length than ncols
/// is refused as sparse_mul_vector_pair refuses it.
core::Expected<std::pair<std::vector<double>, std::vector<double>>, FemError> sparse_mul_vectors_pair(
    const SparseMatrix& a, const SparseMatrix& b, std::span<const std::span<const double>> columns, bool same_pattern,
    bool mirrored);

/// √(Σ v²) over the stored values, column by column.
double sparse_frobenius_norm(const SparseMatrix& matrix);

/// The dense nrows × ncols matrix.
DenseMatrix sparse_to_dense(const SparseMatrix& matrix);

}  // namespace corvalith::fem
