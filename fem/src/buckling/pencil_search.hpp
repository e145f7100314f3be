// What one search of the buckling pencil −K_g·x = θ·K_e·x found, before the
// Sturm sequence check accepts or refuses it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "buckling/eigen.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/linear_solver.hpp"
#include "corvalith/fem/sparse_matrix.hpp"

namespace corvalith::fem {

/// An approximate eigenpair with xᵀ·K_e·x = 1 and its residual ‖A·x − θ·x‖_K / |θ|, A = −K_e⁻¹·K_g.
struct RitzPair {
  std::vector<double> vector;
  double value = 0.0;
  double residual = 0.0;
  std::vector<double> image;  ///< A·x, from the solve the residual took
};

/// The pairs of one search, θ > 0 descending.
struct PencilSearch {
  std::vector<RitzPair> pairs;
  double spectral_radius = 0.0;        ///< the largest |θ| the search saw, negative θ included
  bool whole_space = false;            ///< the projection spanned every equation
  std::optional<std::string> gave_up;  ///< why the Krylov search stopped without an answer
};

/// The pair (θ, x) with x K_e-normalised from x, K_e·x and −K_g·x, and its residual.
core::Expected<RitzPair, FemError> ritz_pair(std::vector<double> x, std::vector<double> kx, std::vector<double> gx,
                                             double theta, const LinearFactorization& k_e_factor);

/// ritz_pair for the columns of X, K_e·X and −K_g·X, stored one after another, one θ per column,
/// with one solve of all the columns.
core::Expected<std::vector<RitzPair>, FemError> ritz_pairs(std::vector<double> x, std::vector<double> kx,
                                                           std::vector<double> gx, std::span<const double> theta,
                                                           const LinearFactorization& k_e_factor);

/// The Krylov search for `wanted` pairs with blocks of at most `block_width` vectors; no pairs
/// but `gave_up` when the subspace outgrows its bound or loses its independence.
core::Expected<PencilSearch, FemError> krylov_search(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                     const LinearFactorization& k_e_factor, std::size_t wanted,
                                                     std::size_t max_subspace, std::size_t block_width);

/// Every positive pair of the pencil from a dense decomposition; for small orders only.
core::Expected<PencilSearch, FemError> dense_search(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                    const LinearFactorization& k_e_factor);

/// Refines the pairs of a search by block subspace iteration until their values settle;
/// pairs that have already settled are left exactly as they were.
core::Expected<void, FemError> polish_pairs(PencilSearch& search, const SparseMatrix& k_e, const SparseMatrix& k_g,
                                            const LinearFactorization& k_e_factor);

/// The outcome of checking one search: the lowest `modes` pairs, or why they cannot be trusted.
struct CheckedPairs {
  bool confirmed = false;
  std::vector<EigenPair> pairs;  ///< ascending critical factor when confirmed
  std::string refusal;           ///< what the count found when not confirmed
  std::size_t count = 0;         ///< when confirmed: the critical factors in (0, below)
  double below = 0.0;            ///< the shift of that count
  bool short_list = false;       ///< fewer pairs than asked, none further below `below`
};

/// Accepts the lowest positive factors of a search only when a Sturm sequence count of
/// K_e + σ·K_g just above the highest of them finds exactly the factors the search found;
/// the counts eliminate in the order, and on the supernodes, of `k_e_factor` when K_g shares K_e's pattern.
/// A list shorter than `modes` is accepted only when a count at max(`count_bound`, the highest
/// factor) finds no factor beyond the listed ones.
core::Expected<CheckedPairs, FemError> check_pairs(const PencilSearch& search, std::size_t modes,
                                                   const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                   const LinearFactorization& k_e_factor, double count_bound);

/// The number of critical factors λ of (K_e + λ·K_g)·φ = 0 in (0, σ): the negative pivots of K_e + σ·K_g,
/// eliminated in `ordering` (a fill-reducing permutation of K_e's pattern) when K_g shares that pattern.
core::Expected<std::size_t, FemError> factors_below(const SparseMatrix& k_e, const SparseMatrix& k_g, double sigma,
                                                    std::span<const std::size_t> ordering = {});

}  // namespace corvalith::fem
