// The solver's checks of its input, its factorisations, and solves that pass a residual gate.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "assembly/half_stored_matrix.hpp"
#include "assembly/sparse.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/fem/sparse_cholesky.hpp"
#include "solvers/deferred_gate.hpp"
#include "solvers/diagnosis.hpp"
#include "solvers/sparse_cholesky_internal.hpp"
#include "solvers/sparse_factor.hpp"

namespace corvalith::fem {
namespace {

// The Euclidean norm of each n-long column of v, summed in order; or, instead, the position of
// v's first entry that is not finite.
struct ColumnNorms {
  std::vector<double> norms;
  std::optional<std::size_t> non_finite;
};

ColumnNorms column_norms(std::span<const double> v, std::size_t n) {
  ColumnNorms result;
  for (std::size_t first = 0; first < v.size(); first += n) {
    double sum = 0.0;
    for (std::size_t i = first; i < first + n; ++i) {
      if (!std::isfinite(v[i])) return {{}, i};
      sum += v[i] * v[i];
    }
    result.norms.push_back(std::sqrt(sum));
  }
  return result;
}

// The storage a factorisation of a pattern factoriser leaves when it ends, its factor and its
// copy of K, for the next factorisation of that pattern to fill again.
struct SpareStorage {
  std::unique_ptr<CholmodFactor> factor;
  SparseMatrix k;
};

class SparseCholeskyFactorization final : public LinearFactorization {
 public:
  /// Keeps K, a copy or the spare's, for the residual of every solve; `mirrored` as sparse_is_mirrored(K).
  SparseCholeskyFactorization(SparseMatrix k, bool mirrored, double norm, std::unique_ptr<CholmodFactor> factor,
                              double residual_tolerance, std::weak_ptr<SpareStorage> spare = {})
      : own_(std::move(k)),
        k_(&own_),
        mirrored_(mirrored),
        norm_(norm),
        factor_(std::move(factor)),
        residual_tolerance_(residual_tolerance),
        spare_(std::move(spare)) {}

  /// Reads the caller's K, which outlives the factorisation unchanged, for the residuals.
  SparseCholeskyFactorization(const SparseMatrix* k, bool mirrored, double norm, std::unique_ptr<CholmodFactor> factor,
                              double residual_tolerance, std::weak_ptr<SpareStorage> spare = {})
      : k_(k),
        mirrored_(mirrored),
        norm_(norm),
        factor_(std::move(factor)),
        residual_tolerance_(residual_tolerance),
        spare_(std::move(spare)) {}

  /// Holds the caller's K in half storage, which give_back() makes whole again in `lender`.
  SparseCholeskyFactorization(SparseMatrix* lender, HalfStoredMatrix half, double norm,
                              std::unique_ptr<CholmodFactor> factor, double residual_tolerance)
      : k_(nullptr),
        lender_(lender),
        half_(std::move(half)),
        norm_(norm),
        factor_(std::move(factor)),
        residual_tolerance_(residual_tolerance) {}

  /// The equation eliminated at each step; empty once the factor has been given back.
  std::vector<std::size_t> ordering() const { return factor_ ? factor_->permutation() : std::vector<std::size_t>{}; }

  /// The supernodes of the factor; none once it has been given back or when it is simplicial.
  std::optional<SupernodeLayout> supernodes() const { return factor_ ? factor_->supernodes() : std::nullopt; }

  ~SparseCholeskyFactorization() override {
    if (const std::shared_ptr<SpareStorage> spare = spare_.lock()) {
      spare->factor = std::move(factor_);
      // A factorisation that read the caller's K leaves the spare copy as it found it.
      if (k_ == &own_) spare->k = std::move(own_);
    }
  }
  SparseCholeskyFactorization(const SparseCholeskyFactorization&) = delete;
  SparseCholeskyFactorization& operator=(const SparseCholeskyFactorization&) = delete;

  std::string description() const override {
    if (!factor_) return "SparseCholeskyFactorization { given back }";
    return fmt::format(
        "SparseCholeskyFactorization {{ k: {}×{} with {} stored entries, norm: {}, symbolic: {} of order {}, "
        "values: {}, residual_tolerance: {} }}",
        dimension(), dimension(), half_ ? half_->full_entries : k_->values.size(), core::plain_number(norm_),
        factor_->supernodal() ? "supernodal" : "simplicial", factor_->order(), factor_->value_count(),
        core::exponent_number(residual_tolerance_));
  }

  std::size_t dimension() const override {
    if (half_) return half_->upper.ncols;
    return k_ != nullptr ? k_->ncols : 0;
  }

  void give_back() override {
    // The factor goes first: K is made whole again in the room it leaves.
    factor_.reset();
    if (half_) {
      *lender_ = whole_matrix(*half_);
      half_.reset();
    }
  }

  core::Expected<std::vector<double>, SolverError> solve(std::span<const double> b) const override {
    return solve_columns(b, 1);
  }

  core::Expected<std::vector<double>, SolverError> solve_columns(std::span<const double> b,
                                                                 std::size_t columns) const override {
    CORVALITH_TRY(solved, solve_ungated(b, columns));
    if (solved.x.empty()) return std::move(solved.x);
    const std::size_t n = dimension();
    // K·X, each column with the bits of its own product.
    std::vector<double> k_x;
    if (half_) {
      k_x.reserve(solved.x.size());
      for (std::size_t q = 0; q < columns; ++q) {
        const std::vector<double> column =
            half_stored_mul_vector(*half_, std::span<const double>(solved.x).subspan(q * n, n));
        k_x.insert(k_x.end(), column.begin(), column.end());
      }
    } else {
      auto product = sparse_mul_columns(*k_, solved.x, mirrored_);
      if (!product) return core::unexpected(SolverError{SolverError::DimensionMismatch{n, n, n}});
      k_x = std::move(*product);
    }
    CORVALITH_TRY_VOID(residual_gate(solved, b, k_x));
    return std::move(solved.x);
  }

  /// Whether the residuals are those of sparse_mul_columns(k, ·, mirrored): K read where it lies.
  bool residuals_from(const SparseMatrix& k, bool mirrored) const {
    return factor_ && !half_ && k_ == &k && mirrored_ == mirrored;
  }

  /// solve_columns up to its residual gate; no columns at all for an empty system.
  core::Expected<UngatedSolution, SolverError> solve_ungated(std::span<const double> b, std::size_t columns) const {
    if (!factor_) return core::unexpected(SolverError{SolverError::SolverFailure{"the factorisation was given back"}});
    const std::size_t n = dimension();
    if (b.size() != n * columns) return core::unexpected(SolverError{SolverError::DimensionMismatch{n, n, b.size()}});
    ColumnNorms b_norms = column_norms(b, n);
    if (b_norms.non_finite)
      return core::unexpected(SolverError{SolverError::NonFiniteRhsEntry{*b_norms.non_finite % n}});
    if (n == 0 || columns == 0) return UngatedSolution{};
    std::optional<std::vector<double>> solved = factor_->solve(b, columns);
    if (!solved) {
      return core::unexpected(SolverError{SolverError::SolverFailure{"out of memory for the triangular solves"}});
    }
    ColumnNorms x_norms = column_norms(*solved, n);
    if (x_norms.non_finite) {
      return core::unexpected(SolverError{SolverError::NonFiniteSolutionEntry{*x_norms.non_finite % n}});
    }
    return UngatedSolution{std::move(*solved), std::move(b_norms.norms), std::move(x_norms.norms)};
  }

  /// The gate of every column of a solution, from b and k_x = K·X.
  core::Expected<void, SolverError> residual_gate(const UngatedSolution& solved, std::span<const double> b,
                                                  std::span<const double> k_x) const {
    const std::size_t n = dimension();
    const std::size_t columns = solved.x_norms.size();
    if (b.size() != n * columns || k_x.size() != n * columns) {
      return core::unexpected(SolverError{SolverError::DimensionMismatch{n, n, k_x.size()}});
    }
    for (std::size_t q = 0; q < columns; ++q) {
      // ‖K·x − b‖ of the column, its terms taken as they are made.
      double squares = 0.0;
      for (std::size_t i = q * n; i < (q + 1) * n; ++i) {
        const double r = k_x[i] - b[i];
        squares += r * r;
      }
      const double residual = std::sqrt(squares);
      double scale = solved.b_norms[q] + norm_ * solved.x_norms[q];
      constexpr double inf = std::numeric_limits<double>::infinity();
      if (!std::isfinite(residual) || !std::isfinite(scale)) {
        return core::unexpected(SolverError{SolverError::ResidualGateFailed{inf, residual_tolerance_}});
      }
      if (!(scale > 0.0)) scale = 1.0;
      const double rho = residual / scale;
      if (!std::isfinite(rho) || rho > residual_tolerance_) {
        return core::unexpected(SolverError{SolverError::ResidualGateFailed{rho, residual_tolerance_}});
      }
    }
    return {};
  }

 private:
  SparseMatrix own_;
  const SparseMatrix* k_;
  bool mirrored_ = false;  ///< K mirrored entry for entry: the residuals' products sum row by row
  SparseMatrix* lender_ = nullptr;
  std::optional<HalfStoredMatrix> half_;
  double norm_;
  std::unique_ptr<CholmodFactor> factor_;
  double residual_tolerance_;
  std::weak_ptr<SpareStorage> spare_;
};

SolverError singular(SingularDiagnosis diagnosis) {
  return SolverError{SolverError::Singular{std::move(diagnosis)}};
}

}  // namespace

std::string_view sparse_cholesky_kernel_text(SparseCholeskyKernel kernel) {
  switch (kernel) {
    case SparseCholeskyKernel::Auto:
      return "Auto";
    case SparseCholeskyKernel::Simplicial:
      return "Simplicial";
    case SparseCholeskyKernel::Supernodal:
      return "Supernodal";
  }
  return "Auto";
}

SparseCholeskySolver default_sparse_cholesky_solver(SparseCholeskyKernel kernel) {
  return SparseCholeskySolver(1e-10, 1e-20, 1e-10, 1e-10, 1500, kernel);
}

SparseCholeskySolver::SparseCholeskySolver(double symmetry_tolerance_, double zero_diagonal_tolerance_,
                                           double pivot_ratio_tolerance_, double residual_tolerance_,
                                           std::size_t max_eigen_diagnosis_size_, SparseCholeskyKernel kernel_)
    : symmetry_tolerance(symmetry_tolerance_),
      zero_diagonal_tolerance(zero_diagonal_tolerance_),
      pivot_ratio_tolerance(pivot_ratio_tolerance_),
      residual_tolerance(residual_tolerance_),
      max_eigen_diagnosis_size(max_eigen_diagnosis_size_),
      kernel(kernel_) {}

std::string SparseCholeskySolver::description() const {
  return fmt::format(
      "SparseCholeskySolver {{ symmetry_tolerance: {}, zero_diagonal_tolerance: {}, pivot_ratio_tolerance: {}, "
      "residual_tolerance: {}, max_eigen_diagnosis_size: {}, kernel: {} }}",
      core::exponent_number(symmetry_tolerance), core::exponent_number(zero_diagonal_tolerance),
      core::exponent_number(pivot_ratio_tolerance), core::exponent_number(residual_tolerance), max_eigen_diagnosis_size,
      sparse_cholesky_kernel_text(kernel));
}

namespace {

// The checks before and after the numeric factorisation, around the step that makes the factor.
// Where the factorisation finds K for its residuals: a copy of its own, the caller's K, or a copy
// in the spare storage of a pattern factoriser; the caller's K in half storage when it was lent.
enum class KeptMatrix : std::uint8_t { Copy, Callers, Spare };

// The caller's K and, once the factor step has taken K's storage, the half storage it keeps.
struct Lending {
  SparseMatrix* k = nullptr;
  std::optional<HalfStoredMatrix>* half = nullptr;

  // Puts K back before the diagnosis of a failure reads it.
  void undo() const {
    if (half == nullptr || !half->has_value()) return;
    *k = whole_matrix(**half);
    half->reset();
  }
};

// The column starts and ends of K, read once rather than looked up again for every entry.
struct ColumnCursors {
  std::vector<std::size_t> at;
  std::vector<std::size_t> end;

  explicit ColumnCursors(const SparseMatrix& k) : at(k.ncols), end(k.ncols) {
    for (std::size_t r = 0; r < k.ncols; ++r) {
      const ColumnRange range = sparse_column(k, r);
      at[r] = range.first;
      end[r] = range.last;
    }
  }

  /// The position of the first entry of `row` in column `column`, the rows asked of one column
  /// ascending from call to call; none when the column has no such entry.
  std::optional<std::size_t> find(const SparseMatrix& k, std::size_t column, std::size_t row) {
    const std::size_t last = end[column];
    std::size_t& q = at[column];
    while (q < last && k.row_indices[q] < row) ++q;
    if (q < last && k.row_indices[q] == row) return q;
    return std::nullopt;
  }
};

// The first pair, column by column, whose entry differs from its mirror (j, r) in column r by
// more than the bound; a missing mirror counts as zero. Each pair is compared from both sides.
std::optional<std::pair<std::size_t, std::size_t>> first_asymmetric_pair(const SparseMatrix& k, double bound) {
  const std::size_t n = k.ncols;
  ColumnCursors cursors(k);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(k, j);
    for (std::size_t q = range.first; q < range.last; ++q) {
      const std::size_t r = k.row_indices[q];
      if (r == j) continue;
      const std::optional<std::size_t> m = r < n ? cursors.find(k, r, j) : std::nullopt;
      if (std::fabs(k.values[q] - (m ? k.values[*m] : 0.0)) > bound) return std::pair{std::min(r, j), std::max(r, j)};
    }
  }
  return std::nullopt;
}

// True when first_asymmetric_pair would find nothing, known from one comparison per pair, made
// from its entry below the diagonal: with rows strictly ascending in every column and every
// entry above the diagonal the mirror of one below, the comparison from above is the same one.
// False leaves the answer to the full search. `equal` tells, when true, whether every pair is
// equal: K is then mirrored entry for entry, and its products may sum row by row.
bool pairs_within(const SparseMatrix& k, double bound, bool& equal) {
  const std::size_t n = k.ncols;
  ColumnCursors cursors(k);
  std::size_t above = 0;
  std::size_t mirrored = 0;
  const std::size_t* rows = k.row_indices.data();
  const double* values = k.values.data();
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(k, j);
    for (std::size_t q = range.first; q < range.last; ++q) {
      const std::size_t r = rows[q];
      if (r >= n || (q > range.first && r <= rows[q - 1])) return false;
      if (r <= j) {
        above += r < j ? 1 : 0;
        continue;
      }
      // The mirror (j, r), where the cursor of column r has come to.
      const std::optional<std::size_t> m = cursors.find(k, r, j);
      mirrored += m ? 1 : 0;
      equal = equal && m && values[q] == values[*m];
      if (std::fabs(values[q] - (m ? values[*m] : 0.0)) > bound) return false;
    }
  }
  return mirrored == above;
}

// The value position of the mirror above the diagonal of every entry below it, in column order,
// for a pattern that pairs_within compares one-sidedly: rows strictly ascending in every column,
// every entry above the diagonal the mirror of one below, every entry below mirrored. Made once
// for a pattern, it lets each later matrix of the pattern be compared pair by pair, without a search.
struct MirrorPairs {
  std::vector<std::uint32_t> above;
};

// The pairs of K's pattern; none when the pattern does not allow them or a position needs 32 bits.
std::optional<MirrorPairs> mirror_pairs(const SparseMatrix& k) {
  const std::size_t n = k.ncols;
  if (k.row_indices.size() >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  ColumnCursors cursors(k);
  MirrorPairs pairs;
  std::size_t above = 0;
  const std::size_t* rows = k.row_indices.data();
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(k, j);
    for (std::size_t q = range.first; q < range.last; ++q) {
      const std::size_t r = rows[q];
      if (r >= n || (q > range.first && r <= rows[q - 1])) return std::nullopt;
      if (r <= j) {
        above += r < j ? 1 : 0;
        continue;
      }
      const std::optional<std::size_t> m = cursors.find(k, r, j);
      // An entry below without a mirror needs a comparison with zero: left to the scan.
      if (!m) return std::nullopt;
      pairs.above.push_back(static_cast<std::uint32_t>(*m));
    }
  }
  if (pairs.above.size() != above) return std::nullopt;
  return pairs;
}

// pairs_within for a matrix of the pattern the pairs were made for.
bool pairs_within(const SparseMatrix& k, const MirrorPairs& pairs, double bound, bool& equal) {
  const double* values = k.values.data();
  const std::size_t* rows = k.row_indices.data();
  const std::uint32_t* mirror = pairs.above.data();
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const ColumnRange range = sparse_column(k, j);
    for (std::size_t q = range.first; q < range.last; ++q) {
      if (rows[q] <= j) continue;
      const double above = values[*mirror++];
      equal = equal && values[q] == above;
      if (std::fabs(values[q] - above) > bound) return false;
    }
  }
  return true;
}

template <class FactorStep>
core::Expected<std::unique_ptr<LinearFactorization>, SolverError> checked_factorization(
    const SparseCholeskySolver& settings, const SparseMatrix& k, FactorStep&& factor_step, KeptMatrix kept,
    const std::shared_ptr<SpareStorage>& spare = nullptr, Lending lending = {}, const MirrorPairs* mirrors = nullptr) {
  const double symmetry_tolerance = settings.symmetry_tolerance;
  const double zero_diagonal_tolerance = settings.zero_diagonal_tolerance;
  const double pivot_ratio_tolerance = settings.pivot_ratio_tolerance;
  const std::size_t max_eigen_diagnosis_size = settings.max_eigen_diagnosis_size;
  if (k.nrows != k.ncols) {
    return core::unexpected(SolverError{SolverError::DimensionMismatch{k.nrows, k.ncols, k.ncols}});
  }
  const std::size_t n = k.nrows;

  // One pass finds the largest entry, the diagonal and the sum of squares of the Frobenius norm,
  // summed in the order sparse_frobenius_norm sums it; each diagonal is the first entry of its
  // row in its column, as a search of the sorted column finds it.
  double largest = 0.0;
  double squares = 0.0;
  std::vector<double> diagonal(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange range = sparse_column(k, j);
    bool diagonal_seen = false;
    for (std::size_t q = range.first; q < range.last; ++q) {
      const double v = k.values[q];
      if (!std::isfinite(v)) {
        return core::unexpected(SolverError{SolverError::NonFiniteMatrixEntry{k.row_indices[q], j}});
      }
      largest = std::max(largest, std::fabs(v));
      squares += v * v;
      if (k.row_indices[q] == j && !diagonal_seen) {
        diagonal[j] = v;
        diagonal_seen = true;
      }
    }
  }

  const double symmetry_bound = symmetry_tolerance * largest;
  bool equal = true;
  const bool within =
      mirrors != nullptr ? pairs_within(k, *mirrors, symmetry_bound, equal) : pairs_within(k, symmetry_bound, equal);
  if (!within) {
    if (const auto pair = first_asymmetric_pair(k, symmetry_bound)) {
      return core::unexpected(SolverError{SolverError::AsymmetricMatrix{pair->first, pair->second}});
    }
  }
  const bool mirrored = within && equal;

  double largest_diagonal = 0.0;
  for (std::size_t i = 0; i < n; ++i) largest_diagonal = std::max(largest_diagonal, diagonal[i]);
  const double zero_bound = zero_diagonal_tolerance * largest_diagonal;
  std::vector<std::size_t> zero_diagonals;
  for (std::size_t i = 0; i < n; ++i) {
    if (0.0 <= diagonal[i] && diagonal[i] <= zero_bound) zero_diagonals.push_back(i);
  }
  if (!zero_diagonals.empty()) {
    return core::unexpected(
        singular(SingularDiagnosis{std::move(zero_diagonals), "zero stiffness on a degree of freedom", true}));
  }

  const double norm = std::sqrt(squares);
  auto factored = factor_step();
  if (!factored) {
    lending.undo();
    auto& failure = factored.error();
    if (const auto* pivot = std::get_if<NotPositivePivot>(&failure)) {
      return core::unexpected(
          singular(singular_diagnosis(k, "Cholesky factorization failed", max_eigen_diagnosis_size, pivot->equation)));
    }
    return core::unexpected(std::get<SolverError>(std::move(failure)));
  }
  std::unique_ptr<CholmodFactor> factor = std::move(*factored);

  // Each pivot ℓ² is compared with the stiffness its equation had before elimination.
  const std::vector<std::size_t> permutation = factor->permutation();
  const std::vector<double> pivots = factor->diagonal();
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t p = permutation[j];
    const double l = pivots[j];
    if (!std::isfinite(l) || l * l < pivot_ratio_tolerance * diagonal[p]) {
      factor.reset();
      lending.undo();
      return core::unexpected(
          singular(singular_diagnosis(k, "near-zero pivot during factorization", max_eigen_diagnosis_size, p)));
    }
  }

  if (lending.half != nullptr && lending.half->has_value()) {
    return std::unique_ptr<LinearFactorization>(std::make_unique<SparseCholeskyFactorization>(
        lending.k, std::move(**lending.half), norm, std::move(factor), settings.residual_tolerance));
  }
  if (kept == KeptMatrix::Callers) {
    return std::unique_ptr<LinearFactorization>(std::make_unique<SparseCholeskyFactorization>(
        &k, mirrored, norm, std::move(factor), settings.residual_tolerance, spare));
  }
  if (kept == KeptMatrix::Copy || spare == nullptr) {
    return std::unique_ptr<LinearFactorization>(std::make_unique<SparseCholeskyFactorization>(
        k, mirrored, norm, std::move(factor), settings.residual_tolerance));
  }
  // Copied into the spare copy's storage, which already has the room.
  SparseMatrix copy = std::move(spare->k);
  copy = k;
  return std::unique_ptr<LinearFactorization>(std::make_unique<SparseCholeskyFactorization>(
      std::move(copy), mirrored, norm, std::move(factor), settings.residual_tolerance, spare));
}

// Keeps the ordering and symbolic factor of the first matrix for every later one of the same pattern.
class SparseCholeskyPatternFactorizer final : public PatternFactorizer {
 public:
  explicit SparseCholeskyPatternFactorizer(const SparseCholeskySolver& settings) : settings_(settings) {}

  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize(const SparseMatrix& k) override {
    return factorize_kept(k, KeptMatrix::Spare);
  }

  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_in_place(const SparseMatrix& k) override {
    return factorize_kept(k, KeptMatrix::Callers);
  }

 private:
  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize_kept(const SparseMatrix& k,
                                                                                   KeptMatrix kept) {
    const bool analysed = symbolic_ != nullptr && same_pattern(k);
    // A new pattern's pairs serve its own check first and are kept with its analysis.
    std::optional<MirrorPairs> fresh = analysed ? std::nullopt : mirror_pairs(k);
    const std::optional<MirrorPairs>& pairs = analysed ? mirrors_ : fresh;
    return checked_factorization(
        settings_, k,
        [&]() -> core::Expected<std::unique_ptr<CholmodFactor>, std::variant<NotPositivePivot, SolverError>> {
          if (!analysed) {
            // Spares belong to their analysis: factorisations of the old one keep theirs to themselves.
            spare_ = std::make_shared<SpareStorage>();
            symbolic_.reset();
            mirrors_.reset();
            auto analysed_pattern = cholmod_analyze_pattern(k, settings_.kernel);
            if (!analysed_pattern) {
              return core::unexpected(std::variant<NotPositivePivot, SolverError>{analysed_pattern.error()});
            }
            symbolic_ = std::move(*analysed_pattern);
            // The pattern alone: a copy of the values would only be dropped again, its room kept.
            pattern_ = SparseMatrix{k.nrows, k.ncols, k.column_pointers, k.column_counts, k.row_indices, {}};
            // The check has read them by now.
            mirrors_ = std::move(fresh);
          }
          return cholmod_factorize_analysed(*symbolic_, k, std::move(spare_->factor));
        },
        kept, spare_, {}, pairs ? &*pairs : nullptr);
  }

  bool same_pattern(const SparseMatrix& k) const {
    return k.nrows == pattern_.nrows && k.ncols == pattern_.ncols && k.column_pointers == pattern_.column_pointers &&
           k.column_counts == pattern_.column_counts && k.row_indices == pattern_.row_indices;
  }

  SparseCholeskySolver settings_;
  std::unique_ptr<CholmodSymbolic> symbolic_;
  SparseMatrix pattern_;                ///< the analysed pattern, without values
  std::optional<MirrorPairs> mirrors_;  ///< the analysed pattern's mirror pairs, when it has them
  std::shared_ptr<SpareStorage> spare_ = std::make_shared<SpareStorage>();
};

}  // namespace

core::Expected<std::unique_ptr<LinearFactorization>, SolverError> SparseCholeskySolver::factorize(
    const SparseMatrix& k) const {
  return checked_factorization(
      *this, k, [&] { return cholmod_factorize(k, kernel); }, KeptMatrix::Copy);
}

core::Expected<std::unique_ptr<LinearFactorization>, SolverError> SparseCholeskySolver::factorize_in_place(
    const SparseMatrix& k) const {
  return checked_factorization(
      *this, k, [&] { return cholmod_factorize(k, kernel); }, KeptMatrix::Callers);
}

core::Expected<std::unique_ptr<LinearFactorization>, SolverError> SparseCholeskySolver::factorize_lending(
    SparseMatrix& k) const {
  std::optional<HalfStoredMatrix> half;
  return checked_factorization(
      *this, k,
      [&]() -> core::Expected<std::unique_ptr<CholmodFactor>, std::variant<NotPositivePivot, SolverError>> {
        half = half_stored(k);
        // A pattern that is not symmetric stays whole; the factorisation then reads it in place.
        if (!half) return cholmod_factorize(k, kernel);
        // CHOLMOD reads only the upper triangle: the half storage factorises as the whole K would.
        k = SparseMatrix{};
        return cholmod_factorize(half->upper, kernel);
      },
      KeptMatrix::Callers, nullptr, Lending{&k, &half});
}

std::unique_ptr<PatternFactorizer> SparseCholeskySolver::pattern_factorizer() const {
  return std::make_unique<SparseCholeskyPatternFactorizer>(*this);
}

std::vector<std::size_t> elimination_order(const LinearFactorization& factorization) {
  const auto* cholesky = dynamic_cast<const SparseCholeskyFactorization*>(&factorization);
  return cholesky != nullptr ? cholesky->ordering() : std::vector<std::size_t>{};
}

std::optional<SupernodeLayout> elimination_supernodes(const LinearFactorization& factorization) {
  const auto* cholesky = dynamic_cast<const SparseCholeskyFactorization*>(&factorization);
  return cholesky != nullptr ? cholesky->supernodes() : std::nullopt;
}

std::optional<core::Expected<UngatedSolution, SolverError>> solve_before_gate(const LinearFactorization& factorization,
                                                                              const SparseMatrix& k, bool mirrored,
                                                                              std::span<const double> b) {
  const auto* cholesky = dynamic_cast<const SparseCholeskyFactorization*>(&factorization);
  if (cholesky == nullptr || !cholesky->residuals_from(k, mirrored)) return std::nullopt;
  return cholesky->solve_ungated(b, 1);
}

core::Expected<void, SolverError> pass_residual_gate(const LinearFactorization& factorization,
                                                     const UngatedSolution& solution, std::span<const double> b,
                                                     std::span<const double> k_x) {
  const auto* cholesky = dynamic_cast<const SparseCholeskyFactorization*>(&factorization);
  if (cholesky == nullptr) {
    return core::unexpected(SolverError{SolverError::SolverFailure{"the solution was not made by this factorisation"}});
  }
  return cholesky->residual_gate(solution, b, k_x);
}

std::optional<SparseFactorShape> sparse_cholesky_factor_shape(const SparseMatrix& k, SparseCholeskyKernel kernel) {
  const auto factor = cholmod_factorize(k, kernel);
  if (!factor) return std::nullopt;
  return SparseFactorShape{.values = (*factor)->value_count(), .supernodal = (*factor)->supernodal()};
}

}  // namespace corvalith::fem
