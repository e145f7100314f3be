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

    const Eigen::MatrixXd w = Eigen::MatrixXd::Random(rows, 3);
    EXPECT_LT((basis.transpose_times(w, columns) - dense.transpose() * w).norm(), 1e-12);
    // Only the first `used` columns take part when fewer are asked for.
    const Eigen::Index used = (columns + 1) / 2;
    EXPECT_LT((basis.transpose_times(w, used) - dense.leftCols(used).transpose() * w).norm(), 1e-12);

    const Eigen::MatrixXd c = Eigen::MatrixXd::Random(used, 3);
    EXPECT_LT((basis.times(c) - dense.leftCols(used) * c).norm(), 1e-12);
    Eigen::MatrixXd reduced = w;
    basis.subtract_times(reduced, c);
    EXPECT_LT((reduced - (w - dense.leftCols(used) * c)).norm(), 1e-12);
  }
}

TEST(KrylovBasis, ProductsWithNoColumnsAreEmpty) {
  // A search that found no pair forms its vectors from a coefficient matrix without columns.
  KrylovBasis basis(4);
  basis.push(Eigen::VectorXd::Ones(4));
  EXPECT_EQ(basis.times(Eigen::MatrixXd(1, 0)).cols(), 0);
  EXPECT_EQ(basis.transpose_times(Eigen::MatrixXd(4, 0), 1).cols(), 0);
  EXPECT_EQ(basis.transpose_times(Eigen::MatrixXd::Ones(4, 2), 0).rows(), 0);
  Eigen::MatrixXd w(4, 0);
  basis.subtract_times(w, Eigen::MatrixXd(1, 0));
  EXPECT_EQ(w.cols(), 0);
}

}  // namespace
}  // namespace corvalith::fem
