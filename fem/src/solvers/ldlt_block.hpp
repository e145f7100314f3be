// Dense kernels of an L·D·Lᵀ factorisation without pivoting on the column-major blocks of
// a supernodal factor: L is unit lower triangular, kept below the diagonal, D on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvalith::fem {

/// Factorises the rows × columns block x (leading dimension rows, rows ≥ columns) in place:
/// its top square becomes D and L₁₁, the rows below L₂₁. Adds the negative pivots to
/// `negative`; false at the first zero or non-finite pivot. `scratch` is reused work space.
bool factor_block(double* x, std::int64_t rows, std::int64_t columns, std::size_t& negative,
                  std::vector<double>& scratch);

/// The lower trapezoid of c = l·D·l₁ᵀ, c(i, j) for i ≥ j only: l is rows × inner (leading
/// dimension ldl), l₁ its first `columns` rows, D the diagonal of pivots[k·pivot_stride], and c
/// rows × columns (leading dimension rows), whose entries above the diagonal may be overwritten.
/// `scratch` is reused work space.
void lower_update(std::int64_t rows, std::int64_t columns, std::int64_t inner, const double* l, std::int64_t ldl,
                  const double* pivots, std::int64_t pivot_stride, double* c, std::vector<double>& scratch);

/// t_i = t_i − c_i for i < n, in vector registers where the processor has them.
void subtract_from(double* t, const double* c, std::int64_t n);

}  // namespace corvalith::fem
