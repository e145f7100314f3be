// The block-stored basis must give the same products as one dense matrix of its columns,
// across block boundaries and with a partly filled last block.

#include "buckling/krylov_basis.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>

namespace corvalith::fem {
namespace {

TEST(KrylovBasis, ProductsMatchTheDenseMatrixOfItsColumns) {
  constexpr Eigen::Index rows = 23;
  for (const Eigen::Index columns : {1, 5, 16, 17, 37}) {
    SCOPED_TRACE(columns);
    const Eigen::MatrixXd dense = Eigen::MatrixXd::Random(rows, columns);
    KrylovBasis basis(rows);
    for (Eigen::Index j = 0; j < columns; ++j) basis.push(dense.col(j));
    ASSERT_EQ(basis.size(), columns);
    EXPECT_EQ(basis.column(columns - 1), dense.col(columns - 1));

    // Several right-hand columns, and one, which takes the matrix-vector road.
    const Eigen::MatrixXd w = Eigen::MatrixXd::Random(rows, 3);
    const Eigen::MatrixXd v = Eigen::MatrixXd::Random(rows, 1);
    const auto [vw, vv] = basis.transpose_times(w, v, columns);
    EXPECT_LT((vw - dense.transpose() * w).norm(), 1e-12);
    EXPECT_LT((vv - dense.transpose() * v).norm(), 1e-12);
    // Only the first `used` columns take part when fewer are asked for.
    const Eigen::Index used = (columns + 1) / 2;
    const auto [uw, uv] = basis.transpose_times(w, v, used);
    EXPECT_LT((uw - dense.leftCols(used).transpose() * w).norm(), 1e-12);
    EXPECT_LT((uv - dense.leftCols(used).transpose() * v).norm(), 1e-12);

    const Eigen::MatrixXd c = Eigen::MatrixXd::Random(used, 3);
    EXPECT_LT((basis.times(c) - dense.leftCols(used) * c).norm(), 1e-12);
    // C = Vᵀ·K from K alone, then W −= V·C.
    const Eigen::MatrixXd k = Eigen::MatrixXd::Random(rows, 3);
    Eigen::MatrixXd reduced = w;
    const Eigen::MatrixXd projected = basis.project_out(reduced, k, used);
    EXPECT_LT((projected - dense.leftCols(used).transpose() * k).norm(), 1e-12);
    EXPECT_LT((reduced - (w - dense.leftCols(used) * projected)).norm(), 1e-12);
    Eigen::MatrixXd reduced_one = v;
    const Eigen::MatrixXd projected_one = basis.project_out(reduced_one, k.col(0), used);
    EXPECT_LT((reduced_one - (v - dense.leftCols(used) * projected_one)).norm(), 1e-12);
  }
}

TEST(KrylovBasis, ProductsWithNoColumnsAreEmpty) {
  // A search that found no pair forms its vectors from a coefficient matrix without columns.
  KrylovBasis basis(4);
  basis.push(Eigen::VectorXd::Ones(4));
  EXPECT_EQ(basis.times(Eigen::MatrixXd(1, 0)).cols(), 0);
  EXPECT_EQ(basis.transpose_times(Eigen::MatrixXd(4, 0), Eigen::MatrixXd(4, 0), 1).first.cols(), 0);
  EXPECT_EQ(basis.transpose_times(Eigen::MatrixXd::Ones(4, 2), Eigen::MatrixXd::Ones(4, 1), 0).second.rows(), 0);
  Eigen::MatrixXd w(4, 0);
  EXPECT_EQ(basis.project_out(w, Eigen::MatrixXd(4, 0), 1).cols(), 0);
  EXPECT_EQ(w.cols(), 0);
  Eigen::MatrixXd untouched = Eigen::MatrixXd::Ones(4, 1);
  EXPECT_EQ(basis.project_out(untouched, Eigen::MatrixXd::Ones(4, 1), 0).rows(), 0);
  EXPECT_EQ(untouched, Eigen::MatrixXd::Ones(4, 1));
}

}  // namespace
}  // namespace corvalith::fem
