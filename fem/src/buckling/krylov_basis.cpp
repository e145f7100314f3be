// Products with a Krylov basis block by block; each block is one contiguous matrix, so
// the products run through Eigen's blocked kernels instead of one dot product at a time.

#include "buckling/krylov_basis.hpp"

#include <algorithm>

namespace corvalith::fem {

KrylovBasis::KrylovBasis(Eigen::Index rows) : rows_(rows) {}

Eigen::VectorXd KrylovBasis::column(Eigen::Index j) const {
  return blocks_[static_cast<std::size_t>(j / kBlockWidth)].col(j % kBlockWidth);
}

void KrylovBasis::push(const Eigen::Ref<const Eigen::VectorXd>& v) {
  const Eigen::Index slot = count_ % kBlockWidth;
  if (slot == 0) blocks_.emplace_back(rows_, kBlockWidth);
  blocks_.back().col(slot) = v;
  ++count_;
}

Eigen::MatrixXd KrylovBasis::transpose_times(const Eigen::Ref<const Eigen::MatrixXd>& w, Eigen::Index columns) const {
  Eigen::MatrixXd c(columns, w.cols());
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    c.middleRows(first, width).noalias() = block.leftCols(width).transpose() * w;
  }
  return c;
}

void KrylovBasis::subtract_times(Eigen::Ref<Eigen::MatrixXd> w, const Eigen::Ref<const Eigen::MatrixXd>& c) const {
  const Eigen::Index columns = c.rows();
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    w.noalias() -= block.leftCols(width) * c.middleRows(first, width);
  }
}

Eigen::MatrixXd KrylovBasis::times(const Eigen::Ref<const Eigen::MatrixXd>& c) const {
  Eigen::MatrixXd x = Eigen::MatrixXd::Zero(rows_, c.cols());
  const Eigen::Index columns = c.rows();
  for (Eigen::Index first = 0; first < columns; first += kBlockWidth) {
    const Eigen::Index width = std::min(kBlockWidth, columns - first);
    const Eigen::MatrixXd& block = blocks_[static_cast<std::size_t>(first / kBlockWidth)];
    x.noalias() += block.leftCols(width) * c.middleRows(first, width);
  }
  return x;
}

}  // namespace corvalith::fem
