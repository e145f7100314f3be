// The last resort of the buckling eigen solver for small systems: every eigenpair of
// the pencil from a dense decomposition, which cannot miss a mode the way a Krylov
// subspace that never excited it can.

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

#include "assembly/sparse.hpp"
#include "buckling/pencil_search.hpp"

namespace corvalith::fem {
namespace {

Eigen::MatrixXd dense(const SparseMatrix& m) {
  const DenseMatrix d = sparse_to_dense(m);
  return Eigen::Map<const Eigen::MatrixXd>(d.values.data(), static_cast<Eigen::Index>(d.nrows),
                                           static_cast<Eigen::Index>(d.ncols));
}

FemError decomposition_failure() {
  return FemError{FemError::NumericalFailure{
      SolverError{SolverError::SolverFailure{"the dense decomposition of the buckling pencil failed"}}, std::nullopt}};
}

}  // namespace

core::Expected<PencilSearch, FemError> dense_search(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                    const LinearFactorization& k_e_factor) {
  const Eigen::MatrixXd e = dense(k_e);
  const Eigen::MatrixXd minus_g = -dense(k_g);
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(minus_g, e, Eigen::ComputeEigenvectors);
  if (solver.info() != Eigen::Success) return core::unexpected(decomposition_failure());
  const Eigen::VectorXd& theta = solver.eigenvalues();

  PencilSearch search;
  search.whole_space = true;
  for (Eigen::Index i = 0; i < theta.size(); ++i)
    search.spectral_radius = std::max(search.spectral_radius, std::fabs(theta[i]));
  // Eigen lists θ ascending: walk from the top down over the positive ones.
  for (Eigen::Index i = theta.size() - 1; i >= 0; --i) {
    if (!(theta[i] > 1e-10 * search.spectral_radius)) break;
    const Eigen::VectorXd column = solver.eigenvectors().col(i);
    std::vector<double> x(column.data(), column.data() + column.size());
    const Eigen::VectorXd k_column = e * column;
    const Eigen::VectorXd g_column = minus_g * column;
    CORVALITH_TRY(
        pair, ritz_pair(std::move(x), std::vector<double>(k_column.data(), k_column.data() + k_column.size()),
                        std::vector<double>(g_column.data(), g_column.data() + g_column.size()), theta[i], k_e_factor));
    search.pairs.push_back(std::move(pair));
  }
  return search;
}

}  // namespace corvalith::fem
