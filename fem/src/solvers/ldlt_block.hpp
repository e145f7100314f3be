#pragma once
// Dense kernels of an L·D·Lᵀ factorisation without pivoting on the column-major blocks of
// a supernodal factor: L is unit lower triangular, kept below the diagonal, D on it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvalith::fem {

/// Factorises the rows × columns block x (leading dimension rows, rows ≥ columns) in place:
/// its top square becomes D and L₁₁, the rows below L₂₁. Adds the negative pivots to
/// `negative`; false at the first zero or non-finite pivot. `scratch` is reused work space.
bool factor_block(double* x, std::int64_t rows, std::int64_t columns, std::size_t& negative,
                  std::vector<double>& scratch);

/// The lower trapezoid of c = a·w, c(i, j) for i ≥ j only: a is rows × inner (leading
/// dimension lda), w inner × columns (leading dimension inner), c rows × columns (leading
/// dimension rows); the entries of c above the diagonal are left as they were, or overwritten.
void lower_product(std::int64_t rows, std::int64_t columns, std::int64_t inner, const double* a, std::int64_t lda,
                   const double* w, double* c);

}  // namespace corvalith::fem
