// Most blocks of a frame's factor are a few dozen rows by a dozen columns, too small for the
// BLAS library to earn its call: they are worked by loops that keep their sums in vector
// registers, built for AVX2 where the processor has it. Each entry's sum runs over its terms
// in the same order in either build, so both give the same bits. Wide blocks and large
// products go to the library.

#include "solvers/ldlt_block.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc);
extern "C" void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
                       const int* n, const double* alpha, const double* a, const int* lda, double* b, const int* ldb);

namespace corvalith::fem {
namespace {

// Products of at least this many multiply-adds pay for a library call.
constexpr std::int64_t kLibraryWork = 4096;
// A block of more columns is eliminated this many at a time, the rest of the block updated
// after each group by matrix products.
constexpr std::int64_t kPanel = 32;

using Lanes = double __attribute__((vector_size(32)));
using Pair = double __attribute__((vector_size(16)));

// c = beta·c + alpha·a·op(b), op(b) = b or bᵀ, all column-major.
void gemm(bool transpose_b, std::int64_t rows, std::int64_t columns, std::int64_t inner, double alpha, const double* a,
          std::int64_t lda, const double* b, std::int64_t ldb, double beta, double* c, std::int64_t ldc) {
  const char no = 'N';
  const char tb = transpose_b ? 'T' : 'N';
  const int m = static_cast<int>(rows), n = static_cast<int>(columns), k = static_cast<int>(inner);
  const int la = static_cast<int>(lda), lb = static_cast<int>(ldb), lc = static_cast<int>(ldc);
  dgemm_(&no, &tb, &m, &n, &k, &alpha, a, &la, b, &lb, &beta, c, &lc);
}

// b = b·l⁻ᵀ, l unit lower triangular, b rows × columns.
void trsm_right_lower_transposed_unit(std::int64_t rows, std::int64_t columns, const double* l, std::int64_t ldl,
                                      double* b, std::int64_t ldb) {
  const char right = 'R', lower = 'L', transposed = 'T', unit = 'U';
  const double one = 1.0;
  const int m = static_cast<int>(rows), n = static_cast<int>(columns);
  const int la = static_cast<int>(ldl), lb = static_cast<int>(ldb);
  dtrsm_(&right, &lower, &transposed, &unit, &m, &n, &one, l, &la, b, &lb);
}

// column_sums for as many rows as one register of `Vector` holds, kept in that register. Inlined
// into each build of its caller, so that it takes that build's instructions.
template <class Vector>
[[gnu::always_inline]] inline void register_sums(double* c, const double* a, std::int64_t lda, const double* w,
                                                 std::int64_t inner, bool subtract) {
  constexpr int kWidth = sizeof(Vector) / sizeof(double);
  Vector s0{};
  for (std::int64_t p = 0; p < inner; ++p) {
    Vector wp;
    for (int k = 0; k < kWidth; ++k) wp[k] = w[p];
    Vector a0;
    std::memcpy(&a0, a + p * lda, sizeof a0);
    s0 += a0 * wp;
  }
  if (subtract) {
    Vector c0;
    std::memcpy(&c0, c, sizeof c0);
    s0 = c0 - s0;
  }
  std::memcpy(c, &s0, sizeof s0);
}

// s_i = Σ_p a(i, p)·w_p over p = 0 … inner − 1 in order, for i < rows; c_i = s_i, or c_i − s_i
// when `subtract`. a has leading dimension lda.
__attribute__((target_clones("avx2", "default"))) void column_sums(double* c, const double* a, std::int64_t lda,
                                                                   const double* w, std::int64_t inner,
                                                                   std::int64_t rows, bool subtract) {
  std::int64_t i = 0;
  for (; i + 8 <= rows; i += 8) {
    Lanes s0 = {0.0, 0.0, 0.0, 0.0};
    Lanes s1 = s0;
    for (std::int64_t p = 0; p < inner; ++p) {
      const double* ap = a + p * lda + i;
      const double wv = w[p];
      const Lanes wp = {wv, wv, wv, wv};
      Lanes a0;
      Lanes a1;
      std::memcpy(&a0, ap, sizeof a0);
      std::memcpy(&a1, ap + 4, sizeof a1);
      s0 += a0 * wp;
      s1 += a1 * wp;
    }
    if (subtract) {
      Lanes c0;
      Lanes c1;
      std::memcpy(&c0, c + i, sizeof c0);
      std::memcpy(&c1, c + i + 4, sizeof c1);
      s0 = c0 - s0;
      s1 = c1 - s1;
    }
    std::memcpy(c + i, &s0, sizeof s0);
    std::memcpy(c + i + 4, &s1, sizeof s1);
  }
  if (i + 4 <= rows) {
    register_sums<Lanes>(c + i, a + i, lda, w, inner, subtract);
    i += 4;
  }
  if (i + 2 <= rows) {
    register_sums<Pair>(c + i, a + i, lda, w, inner, subtract);
    i += 2;
  }
  if (i < rows) {
    double s0 = 0.0;
    for (std::int64_t p = 0; p < inner; ++p) s0 += a[p * lda + i] * w[p];
    c[i] = subtract ? c[i] - s0 : s0;
  }
}

// v_i = v_i / d for i < rows. Division is exact to the bit in any lane width, so the vector
// form gives the same values as the scalar one.
__attribute__((target_clones("avx2", "default"))) void divide(double* v, std::int64_t rows, double d) {
  const Lanes dv = {d, d, d, d};
  std::int64_t i = 0;
  for (; i + 4 <= rows; i += 4) {
    Lanes x;
    std::memcpy(&x, v + i, sizeof x);
    x /= dv;
    std::memcpy(v + i, &x, sizeof x);
  }
  for (; i < rows; ++i) v[i] /= d;
}

// to_i = from_i·f for i < n.
__attribute__((target_clones("avx2", "default"))) void scale(double* to, const double* from, std::int64_t n, double f) {
  const Lanes fv = {f, f, f, f};
  std::int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes x;
    std::memcpy(&x, from + i, sizeof x);
    x *= fv;
    std::memcpy(to + i, &x, sizeof x);
  }
  for (; i < n; ++i) to[i] = from[i] * f;
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) void subtract_from(double* t, const double* c, std::int64_t n) {
  std::int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes x;
    Lanes y;
    std::memcpy(&x, t + i, sizeof x);
    std::memcpy(&y, c + i, sizeof y);
    x -= y;
    std::memcpy(t + i, &x, sizeof x);
  }
  for (; i < n; ++i) t[i] -= c[i];
}

namespace {

// Eliminates columns [c0, c1) of a block with leading dimension lda, column by column from
// the columns before it in the range, each over its rows up to `limit`.
bool eliminate(double* x, std::int64_t lda, std::int64_t c0, std::int64_t c1, std::int64_t limit,
               std::size_t& negative) {
  std::array<double, kPanel> w{};
  for (std::int64_t j = c0; j < c1; ++j) {
    double* column = x + j * lda;
    const std::int64_t earlier = j - c0;
    if (earlier > 0) {
      for (std::int64_t k = 0; k < earlier; ++k) {
        const double* lk = x + (c0 + k) * lda;
        w[static_cast<std::size_t>(k)] = lk[c0 + k] * lk[j];
      }
      column_sums(column + j, x + c0 * lda + j, lda, w.data(), earlier, limit - j, true);
    }
    const double pivot = column[j];
    if (!std::isfinite(pivot) || pivot == 0.0) return false;
    negative += pivot < 0.0 ? 1 : 0;
    divide(column + j + 1, limit - j - 1, pivot);
  }
  return true;
}

}  // namespace

bool factor_block(double* x, std::int64_t rows, std::int64_t columns, std::size_t& negative,
                  std::vector<double>& scratch) {
  if (columns <= kPanel) return eliminate(x, rows, 0, columns, rows, negative);
  // A panel of columns at a time: its diagonal block by loops, its rows below by a triangular
  // solve, the later columns by one matrix product per group of them.
  for (std::int64_t c0 = 0; c0 < columns; c0 += kPanel) {
    const std::int64_t c1 = std::min(columns, c0 + kPanel);
    const std::int64_t panel = c1 - c0;
    const std::int64_t below = rows - c1;
    if (!eliminate(x, rows, c0, c1, c1, negative)) return false;
    if (below == 0) break;
    double* l = x + c0 * rows + c1;
    // L₂₁·D = A₂₁·L₁₁⁻ᵀ: kept before the division, it is the other factor of the update.
    trsm_right_lower_transposed_unit(below, panel, x + c0 * rows + c0, rows, l, rows);
    const bool trailing = c1 < columns;
    if (trailing) {
      scratch.resize(static_cast<std::size_t>(below * panel));
      for (std::int64_t k = 0; k < panel; ++k)
        std::copy(l + k * rows, l + k * rows + below, scratch.data() + k * below);
    }
    for (std::int64_t k = 0; k < panel; ++k) divide(l + k * rows, below, x[(c0 + k) * rows + c0 + k]);
    if (!trailing) break;
    for (std::int64_t j0 = c1; j0 < columns; j0 += kPanel) {
      const std::int64_t j1 = std::min(columns, j0 + kPanel);
      gemm(true, rows - j0, j1 - j0, panel, -1.0, x + c0 * rows + j0, rows, scratch.data() + (j0 - c1), below, 1.0,
           x + j0 * rows + j0, rows);
    }
  }
  return true;
}

void lower_update(std::int64_t rows, std::int64_t columns, std::int64_t inner, const double* l, std::int64_t ldl,
                  const double* pivots, std::int64_t pivot_stride, double* c, std::vector<double>& scratch) {
  scratch.resize(static_cast<std::size_t>(columns * inner));
  double* b = scratch.data();
  if (rows * columns * inner >= kLibraryWork) {
    // B = l₁·D, columns × inner: c = l·Bᵀ.
    for (std::int64_t k = 0; k < inner; ++k) {
      scale(b + k * columns, l + k * ldl, columns, pivots[k * pivot_stride]);
    }
    for (std::int64_t j0 = 0; j0 < columns; j0 += kPanel) {
      const std::int64_t j1 = std::min(columns, j0 + kPanel);
      gemm(true, rows - j0, j1 - j0, inner, 1.0, l + j0, ldl, b + j0, columns, 0.0, c + j0 * rows + j0, rows);
    }
    return;
  }
  // W = D·l₁ᵀ, inner × columns, each column one row of l₁: c(:, j) = l·W(:, j).
  for (std::int64_t j = 0; j < columns; ++j) {
    for (std::int64_t k = 0; k < inner; ++k) b[k + j * inner] = pivots[k * pivot_stride] * l[k * ldl + j];
    column_sums(c + j * rows + j, l + j, ldl, b + j * inner, inner, rows - j, false);
  }
}

}  // namespace corvalith::fem
