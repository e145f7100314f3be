#pragma once
// The condition number of a model's free stiffness matrix. In double precision
// a critical factor is resolved only to about ε·κ(K_e): a soft spring on a stiff
// frame, or a slender member beside a stocky one, lets two searches whose
// subspaces differ agree to fewer digits. Dense, so only for the small models the
// targets analyse, and only when an oracle needs it.

#include <Eigen/Dense>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "corvalith/analysis/refine.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/prepared_problem.hpp"

namespace corvalith::fuzz {

/// κ(K_ff) of the model as buckling refines it, or nothing when it cannot be formed.
inline std::optional<double> stiffness_condition(const core::Model& model) {
  auto refined = analysis::refine_model(model, model.analysis.second_order.member_subdivisions);
  if (!refined) return std::nullopt;
  auto problem = fem::prepare_problem(refined->model);
  if (!problem) return std::nullopt;
  const fem::SparseMatrix& k = problem->blocks.k_ff;
  const auto n = static_cast<Eigen::Index>(k.ncols);
  if (n == 0) return std::nullopt;
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(n, n);
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const std::size_t last =
        k.column_counts.empty() ? k.column_pointers[j + 1] : k.column_pointers[j] + k.column_counts[j];
    for (std::size_t q = k.column_pointers[j]; q < last; ++q) {
      dense(static_cast<Eigen::Index>(k.row_indices[q]), static_cast<Eigen::Index>(j)) += k.values[q];
    }
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(dense, Eigen::EigenvaluesOnly);
  if (eigen.info() != Eigen::Success) return std::nullopt;
  const double low = eigen.eigenvalues().minCoeff();
  const double high = eigen.eigenvalues().maxCoeff();
  if (!(low > 0.0)) return std::numeric_limits<double>::infinity();
  return high / low;
}

}  // namespace corvalith::fuzz
