#pragma once
// The vectors of a Krylov basis, stored as fixed-width blocks of columns: growing the
// basis never copies it, and every product with it is a matrix product over the blocks.

#include <Eigen/Dense>

#include <vector>

namespace corvalith::fem {

/// The columns v_0 … v_{m−1} of a basis of n-vectors.
class KrylovBasis {
 public:
  /// An empty basis of vectors with `rows` entries; std::bad_alloc when the BLAS buffer cannot be had.
  explicit KrylovBasis(Eigen::Index rows);

  /// The number of columns m.
  Eigen::Index size() const { return count_; }
  /// The entries of each column.
  Eigen::Index rows() const { return rows_; }

  /// Column j.
  Eigen::VectorXd column(Eigen::Index j) const;
  /// Appends a column.
  void push(const Eigen::Ref<const Eigen::VectorXd>& v);
  /// Vᵀ·W over the first `columns` columns.
  Eigen::MatrixXd transpose_times(const Eigen::Ref<const Eigen::MatrixXd>& w, Eigen::Index columns) const;
  /// W −= V·C, with V's first C.rows() columns.
  void subtract_times(Eigen::Ref<Eigen::MatrixXd> w, const Eigen::Ref<const Eigen::MatrixXd>& c) const;
  /// V·C, with V's first C.rows() columns.
  Eigen::MatrixXd times(const Eigen::Ref<const Eigen::MatrixXd>& c) const;

 private:
  static constexpr Eigen::Index kBlockWidth = 16;
  Eigen::Index rows_;
  Eigen::Index count_ = 0;
  std::vector<Eigen::MatrixXd> blocks_;
};

}  // namespace corvalith::fem
