// The mechanism's equations from the eigenvectors of a dense copy, or else the failing pivot's.

#include "solvers/diagnosis.hpp"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <utility>
#include "assembly/sparse.hpp"

namespace corvalith::fem {

// Each eigenvector whose eigenvalue is at or below a cutoff relative to the largest magnitude
// marks its dominant components, and the result is the union over those vectors. An empty list
// means no mode was found, while nullopt means a non-square matrix or a failed decomposition;
// singular_diagnosis falls back to the pivot for both.
std::optional<std::vector<std::size_t>> kernel_dofs(const DenseMatrix& matrix) {
  const auto n = static_cast<Eigen::Index>(matrix.nrows);
  if (matrix.ncols != matrix.nrows) return std::nullopt;
  if (n == 0) return std::vector<std::size_t>{};
  const Eigen::Map<const Eigen::MatrixXd> m(matrix.values.data(), n, n);
  // Eigen iterates to machine precision (tighter than 1e-14) within its own iteration bound.
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(m, Eigen::ComputeEigenvectors);
  if (eigen.info() != Eigen::Success) return std::nullopt;
  const Eigen::VectorXd& values = eigen.eigenvalues();
  const Eigen::MatrixXd& vectors = eigen.eigenvectors();

  double largest = 0.0;
  for (Eigen::Index i = 0; i < n; ++i) {
    if (!std::isnan(values[i])) largest = std::max(largest, std::fabs(values[i]));
  }
  // Relative, so the units of the stiffness do not matter: a largest magnitude of 2e6 gives 2e-4.
  // A zero matrix gives 0, which its zero eigenvalues still meet.
  const double threshold = 1e-10 * largest;
  std::vector<bool> marked(static_cast<std::size_t>(n), false);
  for (Eigen::Index i = 0; i < n; ++i) {
    // Compared with its sign: a negative eigenvalue always belongs to the mechanism.
    if (!(values[i] <= threshold)) continue;
    double biggest = 0.0;
    for (Eigen::Index j = 0; j < n; ++j) biggest = std::max(biggest, std::fabs(vectors(j, i)));
    // With a zero maximum, the test below would mark every zero component.
    if (!(biggest > 0.0)) continue;
    for (Eigen::Index j = 0; j < n; ++j) {
      // For components 0.8, -0.6 and 0.1 the cutoff is 0.24, so the first two are marked.
      if (std::fabs(vectors(j, i)) >= 0.3 * biggest) marked[static_cast<std::size_t>(j)] = true;
    }
  }
  std::vector<std::size_t> equations;
  for (std::size_t j = 0; j < marked.size(); ++j) {
    if (marked[j]) equations.push_back(j);
  }
  return equations;
}

SingularDiagnosis singular_diagnosis(const SparseMatrix& k, std::string message, std::size_t max_size,
                                     std::size_t pivot_equation) {
  const std::size_t n = k.ncols;
  std::vector<std::size_t> equations;
  // The dense copy takes n² entries and the eigen analysis cubic time, hence the size limit.
  if (max_size >= n) {
    if (auto found = kernel_dofs(sparse_to_dense(k))) equations = std::move(*found);
  }
  // A pivot_equation of n or more adds nothing, so the diagnosis then stays unlocalized.
  if (equations.empty() && pivot_equation < n) equations.push_back(pivot_equation);
  // Read before the return statement moves the list away.
  const bool localized = !equations.empty();
  return SingularDiagnosis{std::move(equations), std::move(message), localized};
}

}  // namespace corvalith::fem
