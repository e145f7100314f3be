// The Sturm sequence check of a buckling search: by Sylvester's law of inertia the
// negative pivots of K_e + σ·K_g count the critical factors in (0, σ), so a search
// that missed a lower mode, or kept a spurious one, cannot pass.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "assembly/sparse.hpp"
#include "buckling/pencil_search.hpp"
#include "corvalith/core/number_text.hpp"
#include "solvers/sparse_cholesky_internal.hpp"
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
  double lost = 0.0;     ///< the share of the factor that the rounding of its quadratic forms leaves in doubt
  double bracket = 0.0;  ///< the relative half width of the Sturm bracket that resolved it; 0 for a residual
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
  CORVALITH_TRY(both, sparse_mul_vectors_pair(k_e, k_g, vectors, paired, false));
  std::vector<double> factors;
  factors.reserve(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::span<const double> x(pairs[k]->vector);
    const std::span<const double> kx = std::span<const double>(both.first).subspan(k * n, n);
    const std::span<const double> gx = std::span<const double>(both.second).subspan(k * n, n);
    factors.push_back(1.0 / ((-dot(x, gx)) / dot(x, kx)));
  }
  return factors;
}

// The relative error of a factor is at most the pair's relative residual, and at most the
// disagreement of its value with its vector's quotient; a factor vouched for by a Sturm
// bracket alone is known to the bracket's width. Below 1e-9 it counts as resolved.
constexpr double kResolved = 1e-9;
constexpr double kBracket = 1e-5;
// The widest bracket that still resolves a factor: beyond it the factor is not known at all.
constexpr double kWidestBracket = 0.5;

double factor_uncertainty(const Candidate& c) {
  const double spread = std::max(c.pair->residual, std::fabs(c.pair->value * c.factor - 1.0));
  const double bound = c.bracket == 0.0 ? spread : std::min(c.bracket, std::isnan(spread) ? c.bracket : spread);
  return bound <= kResolved ? 0.0 : bound;
}

// |x|ᵀ·|A|·|x| over |xᵀ·A·x|: how many times the terms of a quadratic form exceed its value.
// Rounding of each term, of the matrix entries and of the vector's own digits, is a relative
// ε of the terms, so a form that cancels by this much carries that much of it.
double cancellation(const SparseMatrix& a, std::span<const double> x) {
  double terms = 0.0;
  double form = 0.0;
  for (std::size_t j = 0; j < a.ncols; ++j) {
    const ColumnRange range = sparse_column(a, j);
    for (std::size_t q = range.first; q < range.last; ++q) {
      const double t = a.values[q] * x[a.row_indices[q]] * x[j];
      terms += std::fabs(t);
      form += t;
    }
  }
  return terms / std::fabs(form);
}

// The k-th lowest critical factor pinned by bisection of the Sturm count between the shifts
// around `factor` at which the count is below k and at least k, to a relative kPinned; none when
// the counts do not bracket it there. The counts, not the vectors, set the value: two searches
// that found the factor to different digits end in the same narrow interval.
constexpr double kPinned = 1e-11;
// The share of a factor that the cancellation of its quadratic forms may leave in doubt before
// the document states it: a well-conditioned frame's forms cancel by 1e4 at most, so 2e-12.
constexpr double kCancelled = kResolved;
constexpr int kMaxBisections = 80;

struct PinnedFactor {
  double factor = 0.0;
  double uncertainty = 0.0;
};

template <typename Count>
core::Expected<std::optional<PinnedFactor>, FemError> bisect_factor(const Count& count_below, std::size_t k,
                                                                    double factor) {
  double lo = factor * (1.0 - kBracket);
  double hi = factor * (1.0 + kBracket);
  const auto at = [&](double shift) -> std::optional<std::size_t> {
    auto count = count_below(shift);
    if (!count) return std::nullopt;
    return *count;
  };
  const std::optional<std::size_t> low = at(lo);
  const std::optional<std::size_t> high = at(hi);
  if (!low || !high || !(*low < k) || !(*high >= k)) return std::optional<PinnedFactor>{};
  for (int step = 0; step < kMaxBisections && hi - lo > kPinned * hi; ++step) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    const std::optional<std::size_t> count = at(mid);
    // A zero pivot at the midpoint: the bracket so far is what the counts can say.
    if (!count) break;
    (*count >= k ? hi : lo) = mid;
  }
  const double width = (hi - lo) / hi;
  return std::optional<PinnedFactor>{PinnedFactor{0.5 * (lo + hi), width <= kResolved ? 0.0 : width}};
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
                                                   const LinearFactorization& k_e_factor, double count_bound) {
  std::vector<Candidate> positive;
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
  CORVALITH_TRY(factors, rayleigh_factors(found, k_e, k_g, paired));
  for (std::size_t k = 0; k < found.size(); ++k) {
    const double factor = factors[k];
    // A positive value whose vector's quotient is not positive comes from a basis that rounding
    // has broken: it is no factor, and the count at the end shows whether it hid one.
    if (std::isfinite(factor) && factor > 0.0) {
      const double lost = std::numeric_limits<double>::epsilon() *
                          (cancellation(k_e, found[k]->vector) + cancellation(k_g, found[k]->vector));
      positive.push_back({found[k], factor, std::isnan(lost) ? kWidestBracket : lost, 0.0});
    }
  }
  std::stable_sort(positive.begin(), positive.end(),
                   [](const Candidate& a, const Candidate& b) { return a.factor < b.factor; });
  // Only resolved factors are reported, and none above one that is not: resolved by a small
  // residual, or else by Sturm counts that bracket the factor within a relative 1e-5.
  const auto below = [&](double shift) {
    return static_cast<std::size_t>(
        std::count_if(positive.begin(), positive.end(), [shift](const Candidate& c) { return c.factor < shift; }));
  };
  const auto bracketed = [&](double factor, double width) {
    for (double shift : {factor * (1.0 - width), factor * (1.0 + width)}) {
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
  // Where the forms' rounding leaves more in doubt than the usual bracket, the bracket widens to
  // what they leave, and the document states that width.
  const auto resolve = [&](Candidate& c) {
    if (small_residual(c)) return true;
    if (bracketed(c.factor, kBracket)) {
      c.bracket = kBracket;
      return true;
    }
    const double width = std::min(4.0 * c.lost, kWidestBracket);
    if (width > kBracket && bracketed(c.factor, width)) {
      c.bracket = width;
      return true;
    }
    return false;
  };
  std::size_t resolved = 0;
  while (resolved < std::min(modes, positive.size()) && resolve(positive[resolved])) ++resolved;
  const std::size_t reported = std::min(modes, resolved);

  CheckedPairs checked;
  // The count that vouches for the reported factors, and its shift.
  std::size_t counted = 0;
  double counted_below = 0.0;
  if (reported > 0) {
    // A few shifts just above the highest factor: one that meets a zero pivot gives way to
    // the next, and so does a count short of what was found, since on an ill-conditioned K_e
    // the count is exact only to about ε·κ. A count above it is a missed mode, and refused.
    const double sigma = positive[reported - 1].factor;
    std::optional<std::string> refusal;
    bool agreed = false;
    // A factor that its forms' rounding leaves in doubt is counted beyond that doubt as well.
    const double doubt = std::min(4.0 * positive[reported - 1].lost, kWidestBracket);
    for (double gap : std::array{1e-6, 1e-5, 1e-4, doubt}) {
      if (gap == doubt && !(doubt > 1e-4)) break;
      const double shift = sigma * (1.0 + gap);
      const auto count = count_below(shift);
      if (!count) continue;
      const std::size_t found = below(shift);
      if (*count == found) {
        agreed = true;
        counted = *count;
        counted_below = shift;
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
  if (reported < modes) {
    // Fewer than asked: a count must show that no further factor lies below the bound, whatever
    // the search saw. Without a bound from the caller the search's own resolution sets it: the
    // factors whose θ it counts as not positive. Where factors below the caller's bound lie
    // beyond that resolution, the list is complete only up to it, and says so.
    const double resolution = search.spectral_radius > 0.0 ? 1.0 / (kPositiveShare * search.spectral_radius) : 0.0;
    std::vector<double> bounds;
    if (count_bound < std::numeric_limits<double>::infinity()) bounds.push_back(count_bound);
    if (resolution > 0.0 && (bounds.empty() || resolution < count_bound)) bounds.push_back(resolution);
    if (bounds.empty()) {
      checked.refusal = "the eigen solver saw no spectrum to check";
      return checked;
    }
    bool complete = false;
    for (const double bound : bounds) {
      if (!(bound > counted_below)) {
        complete = true;
        break;
      }
      auto count = count_below(bound);
      if (count && *count == below(bound)) {
        counted = *count;
        counted_below = bound;
        complete = true;
        break;
      }
      checked.refusal = count ? refusal_text(bound, *count, below(bound))
                              : "a Sturm sequence count met a zero pivot at the bound of completeness";
    }
    if (!complete) return checked;
    checked.refusal.clear();
    checked.short_list = true;
  }
  checked.count = counted;
  checked.below = counted_below;
  checked.confirmed = true;
  for (std::size_t i = 0; i < reported; ++i) {
    const Candidate& c = positive[i];
    EigenPair pair{c.pair->value, c.pair->vector, c.factor, factor_uncertainty(c)};
    // On an ill-conditioned pencil the rounding of the quadratic forms limits the factor, whatever
    // the residual says; the counts near it are then as uncertain, so only the figure can be told.
    if (!(c.lost <= kCancelled)) {
      pair.uncertainty = std::max(pair.uncertainty, c.lost);
    } else if (pair.uncertainty > 0.0) {
      // The vector cannot pin the factor down: the counts can, the same whatever the number of modes.
      CORVALITH_TRY(pinned, bisect_factor(count_below, i + 1, c.factor));
      if (pinned) {
        pair.factor = pinned->factor;
        pair.uncertainty = pinned->uncertainty;
      }
    }
    checked.pairs.push_back(std::move(pair));
  }
  return checked;
}

}  // namespace corvalith::fem
