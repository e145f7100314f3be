// The last steps of a buckling search: subspace iteration on the pairs it found. A
// Krylov basis that has grown large, or filled the whole space, loses accuracy to
// its own orthogonalisation when K_e is ill-conditioned; the residuals, made with
// the same solves, cannot show it. A few block steps on just the found vectors
// recover the digits, and leave a well-converged answer as it was.

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "assembly/sparse.hpp"
#include "buckling/pencil_search.hpp"

namespace corvalith::fem {
namespace {

// Enough steps for the lowest factors of the ill-conditioned frames seen; each costs one
// solve of all the pairs together.
constexpr int kMaxSteps = 12;
// The values count as settled when no θ moves by more than this share from one step to the next.
// The steps' own rounding moves a converged θ by about 1e-12 on large frames, back and forth:
// a stricter share would spend steps, a solve of every pair each, chasing that rounding.
constexpr double kSettled = 1e-11;

Eigen::VectorXd column_of(const std::vector<double>& v) {
  return Eigen::Map<const Eigen::VectorXd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

// The products of the block with K_e and with −K_g; `paired` when K_g is stored in K_e's
// positions, so that one pass gives both for every column.
core::Expected<std::pair<Eigen::MatrixXd, Eigen::MatrixXd>, FemError> products(const Eigen::MatrixXd& block,
                                                                               const SparseMatrix& k_e,
                                                                               const SparseMatrix& k_g, bool paired) {
  const std::span<const double> x(block.data(), static_cast<std::size_t>(block.size()));
  CORVALITH_TRY(both, sparse_mul_columns_pair(k_e, k_g, x, paired, false));
  const auto columns = [&](const std::vector<double>& v) {
    return Eigen::Map<const Eigen::MatrixXd>(v.data(), block.rows(), block.cols());
  };
  return std::pair<Eigen::MatrixXd, Eigen::MatrixXd>{columns(both.first), -columns(both.second)};
}

}  // namespace

core::Expected<void, FemError> polish_pairs(PencilSearch& search, const SparseMatrix& k_e, const SparseMatrix& k_g,
                                            const LinearFactorization& k_e_factor) {
  const auto count = static_cast<Eigen::Index>(search.pairs.size());
  if (count == 0) return {};
  const auto n = static_cast<Eigen::Index>(k_e.ncols);
  Eigen::VectorXd theta(count);
  // The first step's images are those the pairs' residuals were made with.
  Eigen::MatrixXd y(n, count);
  for (Eigen::Index j = 0; j < count; ++j) {
    const RitzPair& pair = search.pairs[static_cast<std::size_t>(j)];
    if (static_cast<Eigen::Index>(pair.image.size()) != n) return {};
    theta[j] = pair.value;
    y.col(j) = column_of(pair.image);
  }
  Eigen::MatrixXd x;
  std::pair<Eigen::MatrixXd, Eigen::MatrixXd> current;
  const bool paired = sparse_same_pattern(k_e, k_g);

  bool moved = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    // y = K_e⁻¹·(−K_g)·x, then the Rayleigh–Ritz pairs of the pencil on span(y).
    if (step > 0) {
      // One solve for every column, each gated as a solve of its own.
      auto solved = k_e_factor.solve_columns(
          std::span<const double>(current.second.data(), static_cast<std::size_t>(current.second.size())),
          static_cast<std::size_t>(count));
      if (!solved) return {};  // keep what the search found; the Sturm check still judges it
      y = Eigen::Map<const Eigen::MatrixXd>(solved->data(), n, count);
    }
    CORVALITH_TRY(next, products(y, k_e, k_g, paired));
    Eigen::MatrixXd a = y.transpose() * next.first;
    Eigen::MatrixXd b = y.transpose() * next.second;
    a = (0.5 * (a + a.transpose())).eval();
    b = (0.5 * (b + b.transpose())).eval();
    const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> projected(b, a, Eigen::ComputeEigenvectors);
    if (projected.info() != Eigen::Success) return {};
    // Eigen lists θ ascending; the search keeps them descending.
    Eigen::VectorXd next_theta(count);
    Eigen::MatrixXd z(count, count);
    for (Eigen::Index j = 0; j < count; ++j) {
      next_theta[j] = projected.eigenvalues()[count - 1 - j];
      z.col(j) = projected.eigenvectors().col(count - 1 - j);
    }
    if (!next_theta.allFinite() || !(next_theta.minCoeff() > 0.0)) return {};
    bool settled = true;
    for (Eigen::Index j = 0; j < count; ++j) {
      if (std::fabs(next_theta[j] - theta[j]) > kSettled * std::fabs(next_theta[j])) settled = false;
    }
    if (settled && !moved) return {};  // already converged: the search's own pairs stand, bit for bit
    x = y * z;
    current.first = next.first * z;
    current.second = next.second * z;
    theta = next_theta;
    moved = true;
    if (settled) break;
  }

  const auto to_vector = [](const Eigen::MatrixXd& m) { return std::vector<double>(m.data(), m.data() + m.size()); };
  CORVALITH_TRY(pairs, ritz_pairs(to_vector(x), to_vector(current.first), to_vector(current.second),
                                  std::span<const double>(theta.data(), static_cast<std::size_t>(count)), k_e_factor));
  search.pairs = std::move(pairs);
  return {};
}

}  // namespace corvalith::fem
