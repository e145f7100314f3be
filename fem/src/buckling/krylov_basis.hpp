// The vectors of a Krylov basis, stored as fixed-width blocks of columns: growing the
// basis never copies it, and every product with it is a matrix product over the blocks.
// The products that read the basis twice do both on one block before the next, so the
// second reads a block still in cache: the basis is far larger than the cache, a block not.
#pragma once

#include <Eigen/Dense>

#include <utility>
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
  /// C = Vᵀ·K, then W −= V·C, over the first `columns` columns; returns C.
  Eigen::MatrixXd project_out(Eigen::Ref<Eigen::MatrixXd> w, const Eigen::Ref<const Eigen::MatrixXd>& k,
                              Eigen::Index columns) const;
  /// Vᵀ·A and Vᵀ·B over the first `columns` columns.
  std::pair<Eigen::MatrixXd, Eigen::MatrixXd> transpose_times(const Eigen::Ref<const Eigen::MatrixXd>& a,
                                                              const Eigen::Ref<const Eigen::MatrixXd>& b,
                                                              Eigen::Index columns) const;
  /// V·C, with V's first C.rows() columns.
  Eigen::MatrixXd times(const Eigen::Ref<const Eigen::MatrixXd>& c) const;
  /// W −= V·C, with V's first C.rows() columns.
  void subtract_times(Eigen::Ref<Eigen::MatrixXd> w, const Eigen::Ref<const Eigen::MatrixXd>& c) const;

 private:
  static constexpr Eigen::Index kBlockWidth = 16;
  Eigen::Index rows_;
  Eigen::Index count_ = 0;
  std::vector<Eigen::MatrixXd> blocks_;
};

}  // namespace corvalith::fem
