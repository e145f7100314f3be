// The Sturm sequence check of a buckling search: by Sylvester's law of inertia the
// negative pivots of K_e + σ·K_g count the critical factors in (0, σ), so a search
// that missed a lower mode, or kept a spurious one, cannot pass.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "assembly/sparse.hpp"
#include "buckling/pencil_search.hpp"
#include "corvalith/core/number_text.hpp"
#include "solvers/factor_ordering.hpp"
#include "solvers/sparse_factor.hpp"
#include "solvers/supernodal_inertia.hpp"

namespace corvalith::fem {
namespace {

// The residual bounds the relative error of θ: the Krylov stop asks 1e-10, and a pair whose
// θ is small beside the spectral radius cannot get far below ε·|θ_max|/θ.
constexpr double kResidualLimit = 1e-6;
// Pairs with θ at or below this share of the spectral radius count as not positive.
constexpr double kPositiveShare = 1e-10;

double dot(std::span<const double> a, std::span<const double> b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

struct Candidate {
  const RitzPair* pair = nullptr;
  double factor = 0.0;
};

// The critical factor of each pair as the caller reports it: the Rayleigh quotient of the pencil.
// `paired` when K_g is stored in K_e's positions, so that one pass gives both products of every vector.
core::Expected<std::vector<double>, FemError> rayleigh_factors(const std::vector<const RitzPair*>& pairs,
                                                               const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                               bool paired) {
  const std::size_t n = k_e.ncols;
  std::vector<std::span<const double>> vectors;
  vectors.reserve(pairs.size());
  for (const RitzPair* pair : pairs) vectors.emplace_back(pair->vector);
  auto both = sparse_mul_vectors_pair(k_e, k_g, vectors, paired, false);
  if (!both) return core::unexpected(std::move(both).error());
  std::vector<double> factors;
  factors.reserve(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::span<const double> x(pairs[k]->vector);
    const std::span<const double> kx = std::span<const double>(both->first).subspan(k * n, n);
    const std::span<const double> gx = std::span<const double>(both->second).subspan(k * n, n);
    factors.push_back(1.0 / ((-dot(x, gx)) / dot(x, kx)));
  }
  return factors;
}

std::string refusal_text(double sigma, std::size_t counted, std::size_t found) {
  return fmt::format("a Sturm sequence count finds {} critical load factors below {} where the eigen solver found {}",
                     counted, core::scientific_number(sigma, 6), found);
}

// K_e + σ·K_g column by column, merging the two sorted row lists: the entries, and the sum
// at a shared position, are those of assembling both as triplets, without the sort.
// `same_pattern` is sparse_same_pattern of the two, which the caller has taken already.
SparseMatrix shifted_pencil(const SparseMatrix& k_e, const SparseMatrix& k_g, double sigma, bool same_pattern) {
  if (same_pattern && k_e.column_counts.empty()) {
    // Every position is shared: K_e's pattern with the sums in place.
    SparseMatrix shifted = k_e;
    for (std::size_t k = 0; k < shifted.values.size(); ++k) shifted.values[k] = k_e.values[k] + sigma * k_g.values[k];
    return shifted;
  }
  SparseMatrix shifted;
  shifted.nrows = k_e.nrows;
  shifted.ncols = k_e.ncols;
  shifted.column_pointers.assign(k_e.ncols + 1, 0);
  shifted.row_indices.reserve(k_e.values.size() + k_g.values.size());
  shifted.values.reserve(k_e.values.size() + k_g.values.size());
  for (std::size_t j = 0; j < k_e.ncols; ++j) {
    const ColumnRange e = sparse_column(k_e, j);
    const ColumnRange g = sparse_column(k_g, j);
    std::size_t p = e.first;
    std::size_t q = g.first;
    while (p < e.last || q < g.last) {
      const std::size_t row_e = p < e.last ? k_e.row_indices[p] : SIZE_MAX;
      const std::size_t row_g = q < g.last ? k_g.row_indices[q] : SIZE_MAX;
      if (row_e < row_g) {
        shifted.row_indices.push_back(row_e);
        shifted.values.push_back(k_e.values[p++]);
      } else if (row_g < row_e) {
        shifted.row_indices.push_back(row_g);
        shifted.values.push_back(sigma * k_g.values[q++]);
      } else {
        shifted.row_indices.push_back(row_e);
        shifted.values.push_back(k_e.values[p++] + sigma * k_g.values[q++]);
      }
    }
    shifted.column_pointers[j + 1] = shifted.row_indices.size();
  }
  return shifted;
}

}  // namespace

core::Expected<std::size_t, FemError> factors_below(const SparseMatrix& k_e, const SparseMatrix& k_g, double sigma,
                                                    std::span<const std::size_t> ordering) {
  if (k_g.nrows != k_e.nrows || k_g.ncols != k_e.ncols) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"geometric stiffness", k_e.ncols, k_g.ncols}});
  }
  const bool same_pattern = sparse_same_pattern(k_e, k_g);
  const SparseMatrix shifted = shifted_pencil(k_e, k_g, sigma, same_pattern);
  // K_e's ordering suits the pencil only when both share one pattern; any other gets its own.
  auto count = negative_pivot_count(shifted, same_pattern ? ordering : std::span<const std::size_t>{});
  if (!count) return core::unexpected(FemError{FemError::NumericalFailure{std::move(count).error(), std::nullopt}});
  return *count;
}

core::Expected<CheckedPairs, FemError> check_pairs(const PencilSearch& search, std::size_t modes,
                                                   const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                   const LinearFactorization& k_e_factor) {
  std::vector<Candidate> positive;
  // A positive value whose vector's quotient is not positive comes from a basis that rounding
  // has broken, so the search cannot vouch for the whole spectrum, however far it went.
  bool broken = false;
  const bool paired = sparse_same_pattern(k_e, k_g);
  // K_e's factor has ordered and analysed the pencil's pattern already: each count then
  // eliminates on its supernodes, from K_e's and K_g's own values, or, when the factor is
  // simplicial, in its order. The count is the inertia, whatever the ordering.
  std::optional<SupernodalInertia> supernodal;
  if (paired) {
    if (const std::optional<SupernodeLayout> layout = elimination_supernodes(k_e_factor)) {
      supernodal = SupernodalInertia::plan(*layout, k_e);
    }
  }
  const std::vector<std::size_t> ordering =
      paired && !supernodal ? elimination_order(k_e_factor) : std::vector<std::size_t>{};
  const auto count_below = [&](double shift) -> core::Expected<std::size_t, FemError> {
    if (!supernodal) return factors_below(k_e, k_g, shift, ordering);
    auto count = supernodal->negative_pivots(k_e.values, k_g.values, shift);
    if (!count) return core::unexpected(FemError{FemError::NumericalFailure{std::move(count).error(), std::nullopt}});
    return *count;
  };
  std::vector<const RitzPair*> found;
  for (const RitzPair& pair : search.pairs) {
    if (pair.value > 0.0) found.push_back(&pair);
  }
  auto factors = rayleigh_factors(found, k_e, k_g, paired);
  if (!factors) return core::unexpected(std::move(factors).error());
  for (std::size_t k = 0; k < found.size(); ++k) {
    const double factor = (*factors)[k];
    if (std::isfinite(factor) && factor > 0.0) {
      positive.push_back({found[k], factor});
    } else {
      broken = true;
    }
  }
  const bool whole_space = search.whole_space && !broken;
  std::stable_sort(positive.begin(), positive.end(),
                   [](const Candidate& a, const Candidate& b) { return a.factor < b.factor; });
  // Only resolved factors are reported, and none above one that is not: resolved by a small
  // residual, or else by Sturm counts that bracket the factor within a relative 1e-5.
  const auto below = [&](double shift) {
    return static_cast<std::size_t>(
        std::count_if(positive.begin(), positive.end(), [shift](const Candidate& c) { return c.factor < shift; }));
  };
  const auto bracketed = [&](double factor) {
    for (double shift : {factor * (1.0 - 1e-5), factor * (1.0 + 1e-5)}) {
      auto count = count_below(shift);
      if (!count || *count != below(shift)) return false;
    }
    return true;
  };
  // A pair whose value disagrees with its own vector's Rayleigh quotient has a residual made of
  // rounding, however small it comes out: only a Sturm bracket can vouch for its factor.
  const auto small_residual = [](const Candidate& c) {
    return c.pair->residual <= kResidualLimit && std::fabs(c.pair->value * c.factor - 1.0) <= kResidualLimit;
  };
  std::size_t resolved = 0;
  while (resolved < std::min(modes, positive.size()) &&
         (small_residual(positive[resolved]) || bracketed(positive[resolved].factor))) {
    ++resolved;
  }
  const std::size_t reported = std::min(modes, resolved);

  CheckedPairs checked;
  if (reported > 0) {
    // A few shifts just above the highest factor: one that meets a zero pivot gives way to
    // the next, and so does a count short of what was found, since on an ill-conditioned K_e
    // the count is exact only to about ε·κ. A count above it is a missed mode, and refused.
    const double sigma = positive[reported - 1].factor;
    std::optional<std::string> refusal;
    bool agreed = false;
    for (double gap : std::array{1e-6, 1e-5, 1e-4}) {
      const double shift = sigma * (1.0 + gap);
      const auto count = count_below(shift);
      if (!count) continue;
      const std::size_t found = below(shift);
      if (*count == found) {
        agreed = true;
        break;
      }
      if (!refusal) refusal = refusal_text(shift, *count, found);
      if (*count > found) break;
    }
    if (!agreed) {
      checked.refusal = refusal ? *refusal : "a Sturm sequence count met a zero pivot at every shift it tried";
      return checked;
    }
  }
  if (reported < modes && reported < positive.size()) {
    checked.refusal = fmt::format("the critical load factor near {} cannot be resolved",
                                  core::scientific_number(positive[reported].factor, 6));
    return checked;
  }
  if (reported < modes && !whole_space) {
    // Fewer than asked from a partial search: no positive factor may be left below the positivity limit.
    if (!(search.spectral_radius > 0.0)) {
      checked.refusal = "the eigen solver saw no spectrum to check";
      return checked;
    }
    const double limit = 1.0 / (kPositiveShare * search.spectral_radius);
    auto count = count_below(limit);
    if (!count || *count != positive.size()) {
      checked.refusal = count ? refusal_text(limit, *count, positive.size())
                              : "a Sturm sequence count met a zero pivot at the positivity limit";
      return checked;
    }
  }
  checked.confirmed = true;
  for (std::size_t i = 0; i < reported; ++i)
    checked.pairs.push_back({positive[i].pair->value, positive[i].pair->vector, positive[i].factor});
  return checked;
}

}  // namespace corvalith::fem
