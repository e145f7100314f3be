// Products with a Krylov basis block by block; each block is one contiguous matrix, so
// the products run as BLAS matrix products instead of one dot product at a time. The
// BLAS library is called directly: with a few right-hand columns, Eigen's own kernel
// spends most of its time copying the basis into its packed form.

#include "buckling/krylov_basis.hpp"

#include <algorithm>
#include <new>

#include "corvalith/fem/huge_pages.hpp"
#include "solvers/blas_workspace.hpp"

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc);
extern "C" void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
                       const int* lda, const double* x, const int* incx, const double* beta, double* y,
                       const int* incy);

namespace corvalith::fem {
namespace {

// c = beta·c + alpha·op(a)·b with op(a) = a or aᵀ; every matrix column-major with its own stride.
void gemm(bool transpose_a, Eigen::Index rows, Eigen::Index columns, Eigen::Index inner, double alpha, const double* a,
          Eigen::Index lda, const double* b, Eigen::Index ldb, double beta, double* c, Eigen::Index ldc) {
  if (rows == 0 || columns == 0) return;
  if (columns == 1) {
    // One right-hand column: the matrix-vector product reads the block once, where the
    // matrix product would first copy all of it into its packed form.
    const char t = transpose_a ? 'T' : 'N';
    const int m = static_cast<int>(transpose_a ? inner : rows), n = static_cast<int>(transpose_a ? rows : inner);
    const int la = static_cast<int>(lda), one = 1;
    dgemv_(&t, &m, &n, &alpha, a, &la, b, &one, &beta, c, &one);
    return;
  }
  const char ta = transpose_a ? 'T' : 'N';
  const char tb = 'N';
  const int m = static_cast<int>(rows), n = static_cast<int>(columns), k = static_cast<int>(inner);
  const int la = static_cast<int>(lda), lb = static_cast<int>(ldb), lc = static_cast<int>(ldc);
  dgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &la, b, &lb, &beta, c, &lc);
}

}  // namespace

KrylovBasis::KrylovBasis(Eigen::Index rows) : rows_(rows) {
  // The products go through the BLAS library's work buffer, which must be had safely first.
  if (!hold_blas_workspace()) throw std::bad_alloc();
}

Eigen::VectorXd KrylovBasis::column(Eigen::Index j) const {
  return blocks_[static_cast<std::size_t>(j / kBlockWidth)].col(j % kBlockWidth);
}

void KrylovBasis::push(const Eigen::Ref<const Eigen::VectorXd>& v) {
  const Eigen::Index slot = count_ % kBlockWidth;
  if (slot == 0) {
    const Eigen::MatrixXd& block = blocks_.emplace_back(rows_, kBlockWidth);
    prefer_huge_pages(block.data(), static_cast<std::size_t>(block.size()) * sizeof(double));
  }
  blocks_.back().col(slot) = v;
  ++count_;
}

Eigen::MatrixXd KrylovBasis::project_out(Eigen::Ref<Eigen::MatrixXd> w, const Eigen::Ref<const Eigen::MatrixXd>& k,
                                         Eigen::Index columns) const {
  Eigen::MatrixXd c(columns, k.cols());
  // No columns on either side: nothing to multiply, and an empty matrix has no data to point into.
  if (c.size() == 0 || w.size() == 0) return c;
  // Every C block comes from K alone, so taking it block by block keeps the projection classical.
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    gemm(true, width, k.cols(), rows_, 1.0, block.data(), rows_, k.data(), k.outerStride(), 0.0, c.data() + first,
         c.outerStride());
    gemm(false, rows_, w.cols(), width, -1.0, block.data(), rows_, c.data() + first, c.outerStride(), 1.0, w.data(),
         w.outerStride());
  }
  return c;
}

std::pair<Eigen::MatrixXd, Eigen::MatrixXd> KrylovBasis::transpose_times(const Eigen::Ref<const Eigen::MatrixXd>& a,
                                                                         const Eigen::Ref<const Eigen::MatrixXd>& b,
                                                                         Eigen::Index columns) const {
  std::pair<Eigen::MatrixXd, Eigen::MatrixXd> c{Eigen::MatrixXd(columns, a.cols()), Eigen::MatrixXd(columns, b.cols())};
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    for (auto [w, out] : {std::pair{&a, &c.first}, std::pair{&b, &c.second}}) {
      if (out->size() == 0) continue;
      gemm(true, width, w->cols(), rows_, 1.0, block.data(), rows_, w->data(), w->outerStride(), 0.0,
           out->data() + first, out->outerStride());
    }
  }
  return c;
}

Eigen::MatrixXd KrylovBasis::times(const Eigen::Ref<const Eigen::MatrixXd>& c) const {
  Eigen::MatrixXd x = Eigen::MatrixXd::Zero(rows_, c.cols());
  if (x.size() == 0 || c.size() == 0) return x;
  const Eigen::Index columns = c.rows();
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    gemm(false, rows_, c.cols(), width, 1.0, block.data(), rows_, c.data() + first, c.outerStride(), 1.0, x.data(),
         x.outerStride());
  }
  return x;
}

void KrylovBasis::subtract_times(Eigen::Ref<Eigen::MatrixXd> w, const Eigen::Ref<const Eigen::MatrixXd>& c) const {
  if (w.size() == 0 || c.size() == 0) return;
  const Eigen::Index columns = c.rows();
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    gemm(false, rows_, c.cols(), width, -1.0, block.data(), rows_, c.data() + first, c.outerStride(), 1.0, w.data(),
         w.outerStride());
  }
}

}  // namespace corvalith::fem
