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

}  // namespace
}  // namespace corvalith::fem
