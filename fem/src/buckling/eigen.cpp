// The buckling eigen solver: a block Krylov search on −K_e⁻¹·K_g whose answer is only
// returned once a Sturm sequence count confirms it, widened (and for small systems
// replaced by a dense decomposition) until one is confirmed.

#include <fmt/format.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "assembly/sparse.hpp"
#include "buckling/eigen.hpp"
#include "buckling/pencil_search.hpp"

namespace corvalith::fem {
namespace {

using Vector = std::vector<double>;

double dot(const Vector& a, const Vector& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

FemError numerical_failure(SolverError error) {
  return FemError{FemError::NumericalFailure{std::move(error), std::nullopt}};
}

FemError basis_failure(std::string text) {
  return numerical_failure(SolverError{SolverError::SolverFailure{std::move(text)}});
}

// xorshift64*: the same seed in every call makes the result reproducible bit for bit.
class StartVectors {
 public:
  Vector draw(std::size_t n) {
    Vector v(n);
    for (double& entry : v) {
      state_ ^= state_ >> 12;
      state_ ^= state_ << 25;
      state_ ^= state_ >> 27;
      const std::uint64_t t = state_ * 0x2545F4914F6CDD1DULL;
      entry = static_cast<double>(t >> 11) * 2.220446049250313e-16 - 1.0;
    }
    return v;
  }

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

struct RitzResult {
  std::vector<RitzPair> pairs;
  bool enough = false;
  double spectral_radius = 0.0;
  std::optional<std::string> gave_up;
};

class KrylovIteration {
 public:
  KrylovIteration(const SparseMatrix& k_e, const SparseMatrix& k_g, const LinearFactorization& factor,
                  std::size_t modes)
      : k_e_(k_e), k_g_(k_g), factor_(factor), modes_(modes) {}

  std::size_t size() const { return vectors_.size(); }

  core::Expected<Vector, FemError> apply_k_e(const Vector& v) const { return sparse_mul_vector(k_e_, v); }

  core::Expected<Vector, FemError> apply_minus_k_g(const Vector& v) const {
    auto product = sparse_mul_vector(k_g_, v);
    if (!product) return product;
    for (double& x : *product) x = -x;
    return product;
  }

  core::Expected<Vector, FemError> solve(const Vector& w) const {
    auto x = factor_.solve(w);
    if (!x) return core::unexpected(numerical_failure(std::move(x).error()));
    return std::move(*x);
  }

  const Vector& g_vector(std::size_t j) const { return g_vectors_[j]; }

  /// The index of the accepted vector, none when v lies in the span of the basis.
  core::Expected<std::optional<std::size_t>, FemError> add(Vector v) {
    auto initial = k_norm(v);
    if (!initial) return core::unexpected(std::move(initial).error());
    const double f = *initial;
    if (!std::isfinite(f) || f == 0.0) return std::optional<std::size_t>{};
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t j = 0; j < vectors_.size(); ++j) {
        const double c = dot(k_vectors_[j], v);
        const Vector& b = vectors_[j];
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = v[i] - c * b[i];
      }
    }
    auto remaining = k_norm(v);
    if (!remaining) return core::unexpected(std::move(remaining).error());
    const double b = *remaining;
    if (std::isnan(b) || b <= 1e-10 * f) return std::optional<std::size_t>{};
    for (double& x : v) x = x / b;
    auto k = apply_k_e(v);
    if (!k) return core::unexpected(std::move(k).error());
    auto g = apply_minus_k_g(v);
    if (!g) return core::unexpected(std::move(g).error());

    const std::size_t m = vectors_.size();
    Vector g_column(m + 1);
    Vector k_column(m + 1);
    for (std::size_t j = 0; j < m; ++j) {
      g_column[j] = 0.5 * (dot(g_vectors_[j], v) + dot(vectors_[j], *g));
      k_column[j] = 0.5 * (dot(k_vectors_[j], v) + dot(vectors_[j], *k));
    }
    g_column[m] = dot(v, *g);
    k_column[m] = dot(v, *k);
    g_columns_.push_back(std::move(g_column));
    k_columns_.push_back(std::move(k_column));
    k_vectors_.push_back(std::move(*k));
    g_vectors_.push_back(std::move(*g));
    vectors_.push_back(std::move(v));
    return std::optional<std::size_t>{m};
  }

  core::Expected<RitzResult, FemError> rayleigh_ritz() const {
    const auto m = static_cast<Eigen::Index>(vectors_.size());
    Eigen::MatrixXd t_g(m, m);
    Eigen::MatrixXd t_e(m, m);
    for (Eigen::Index i = 0; i < m; ++i) {
      for (Eigen::Index j = 0; j < m; ++j) {
        const auto column = static_cast<std::size_t>(std::max(i, j));
        const auto row = static_cast<std::size_t>(std::min(i, j));
        t_g(i, j) = g_columns_[column][row];
        t_e(i, j) = k_columns_[column][row];
      }
    }
    const Eigen::LLT<Eigen::MatrixXd> cholesky(t_e);
    if (cholesky.info() != Eigen::Success) return lost_independence();
    const Eigen::MatrixXd l = cholesky.matrixL();
    for (Eigen::Index i = 0; i < m; ++i) {
      if (l(i, i) == 0.0) return lost_independence();
    }
    const auto lower = l.triangularView<Eigen::Lower>();
    const Eigen::MatrixXd x = lower.solve(t_g);
    Eigen::MatrixXd c = lower.solve(x.transpose());
    c = (0.5 * (c + c.transpose())).eval();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(c, Eigen::ComputeEigenvectors);
    if (eigen.info() != Eigen::Success) {
      return core::unexpected(basis_failure("the eigen decomposition of the projected pencil did not converge"));
    }
    const Eigen::VectorXd& theta = eigen.eigenvalues();
    const Eigen::MatrixXd z = l.transpose().triangularView<Eigen::Upper>().solve(eigen.eigenvectors());

    double largest = 0.0;
    for (Eigen::Index i = 0; i < m; ++i) largest = std::max(largest, std::fabs(theta[i]));
    std::vector<Eigen::Index> candidates;
    for (Eigen::Index i = 0; i < m; ++i) {
      if (theta[i] > 1e-10 * largest) candidates.push_back(i);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](Eigen::Index a, Eigen::Index b) { return theta[a] > theta[b]; });

    RitzResult result;
    result.spectral_radius = largest;
    result.enough = candidates.size() >= modes_;
    const std::size_t n = k_e_.ncols;
    const std::size_t count = std::min(modes_, candidates.size());
    for (std::size_t c_index = 0; c_index < count; ++c_index) {
      const Eigen::Index col = candidates[c_index];
      const double value = theta[col];
      Vector xv(n, 0.0);
      Vector kx(n, 0.0);
      Vector gx(n, 0.0);
      for (Eigen::Index j = 0; j < m; ++j) {
        const double zj = z(j, col);
        const auto ju = static_cast<std::size_t>(j);
        for (std::size_t i = 0; i < n; ++i) {
          xv[i] += zj * vectors_[ju][i];
          kx[i] += zj * k_vectors_[ju][i];
          gx[i] += zj * g_vectors_[ju][i];
        }
      }
      auto pair = ritz_pair(std::move(xv), std::move(kx), std::move(gx), value, factor_);
      if (!pair) return core::unexpected(std::move(pair).error());
      result.pairs.push_back(std::move(*pair));
    }
    return result;
  }

 private:
  static RitzResult lost_independence() {
    RitzResult lost;
    lost.gave_up = "the Krylov basis lost its linear independence";
    return lost;
  }

  core::Expected<double, FemError> k_norm(const Vector& v) const {
    auto kv = apply_k_e(v);
    if (!kv) return core::unexpected(std::move(kv).error());
    const double inner = dot(v, *kv);
    if (std::isnan(inner)) return 0.0;
    return std::sqrt(std::max(inner, 0.0));
  }

  const SparseMatrix& k_e_;
  const SparseMatrix& k_g_;
  const LinearFactorization& factor_;
  std::size_t modes_;
  std::vector<Vector> vectors_;
  std::vector<Vector> k_vectors_;
  std::vector<Vector> g_vectors_;
  std::vector<Vector> g_columns_;
  std::vector<Vector> k_columns_;
};

PencilSearch to_search(RitzResult ritz, bool whole_space) {
  return PencilSearch{std::move(ritz.pairs), ritz.spectral_radius, whole_space, std::move(ritz.gave_up)};
}

bool converged(const std::vector<RitzPair>& pairs) {
  return std::all_of(pairs.begin(), pairs.end(), [](const RitzPair& p) { return p.residual <= 1e-10; });
}

// The subspace would otherwise grow towards the whole system with an O(m³) dense step and
// n·m stored values per basis list; beyond this size the iteration gives up instead.
std::size_t subspace_bound(std::size_t n, std::size_t nev, std::size_t usual_bound) {
  // At most about 2 GiB for the three n-long lists of basis vectors.
  constexpr std::size_t stored_values = std::size_t{1} << 28;
  const std::size_t memory_bound = stored_values / (3 * n);
  const std::size_t needed = 20 * nev;
  return std::max(needed, std::min(usual_bound, memory_bound));
}

// How many pairs each search asks for: first what the caller asked, then wider
// searches, whose larger blocks and stricter stop reach modes the first one missed.
std::vector<std::size_t> search_widths(std::size_t modes, std::size_t n) {
  std::vector<std::size_t> widths{modes};
  std::size_t wanted = std::max(2 * modes, modes + 6);
  for (int widening = 0; widening < 3 && widths.back() < n; ++widening, wanted *= 2) {
    widths.push_back(std::min(wanted, n));
  }
  return widths;
}

FemError unconfirmed(const std::string& refusal) {
  return basis_failure(fmt::format("the lowest critical load factors could not be confirmed: {}", refusal));
}

}  // namespace

core::Expected<RitzPair, FemError> ritz_pair(std::vector<double> x, std::vector<double> kx, std::vector<double> gx,
                                             double theta, const LinearFactorization& k_e_factor) {
  const std::size_t n = x.size();
  const double nu = std::sqrt(std::max(dot(x, kx), std::numeric_limits<double>::min()));
  for (std::size_t i = 0; i < n; ++i) {
    x[i] /= nu;
    kx[i] /= nu;
    gx[i] /= nu;
  }
  auto w = k_e_factor.solve(gx);
  if (!w) return core::unexpected(numerical_failure(std::move(w).error()));
  Vector r(n);
  Vector q(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = (*w)[i] - theta * x[i];
    q[i] = gx[i] - theta * kx[i];
  }
  // rᵀq = qᵀ·K_e⁻¹·q cannot be negative in exact arithmetic; where rounding makes it so, the
  // residual is lost in that rounding, and its size, not zero, is what bounds it.
  const double rho = std::sqrt(std::fabs(dot(r, q))) / std::fabs(theta);
  return RitzPair{std::move(x), theta, rho};
}

core::Expected<PencilSearch, FemError> krylov_search(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                     const LinearFactorization& k_e_factor, std::size_t modes,
                                                     std::size_t max_subspace) {
  const std::size_t n = k_e.ncols;
  const std::size_t nev = std::min(std::max<std::size_t>(modes, 3), n);
  const std::size_t bound = subspace_bound(n, nev, max_subspace);
  KrylovIteration basis(k_e, k_g, k_e_factor, modes);
  StartVectors random;

  std::vector<std::size_t> block;
  for (std::size_t i = 0; i < nev; ++i) {
    auto added = basis.add(random.draw(n));
    if (!added) return core::unexpected(std::move(added).error());
    if (*added) block.push_back(**added);
  }

  const std::size_t q = std::min(10 * nev, n);
  std::size_t previous_count = 0;
  std::size_t stalled = 0;
  for (;;) {
    auto ritz = basis.rayleigh_ritz();
    if (!ritz) return core::unexpected(std::move(ritz).error());
    if (ritz->gave_up) return to_search(std::move(*ritz), false);
    const std::size_t p = ritz->pairs.size();
    const bool done = converged(ritz->pairs);
    stalled = (done && p == previous_count) ? stalled + 1 : 0;
    previous_count = p;
    const std::size_t m = basis.size();
    if (m >= n || (ritz->enough && done) || (!ritz->enough && m >= q && stalled >= 8)) {
      return to_search(std::move(*ritz), m >= n);
    }
    if (m >= bound) {
      PencilSearch outgrown;
      outgrown.gave_up = fmt::format("the buckling eigen solver did not converge within a subspace of {} vectors", m);
      return outgrown;
    }

    std::vector<std::size_t> next;
    for (std::size_t k : block) {
      auto x = basis.solve(basis.g_vector(k));
      if (!x) return core::unexpected(std::move(x).error());
      auto added = basis.add(std::move(*x));
      if (!added) return core::unexpected(std::move(added).error());
      if (*added) next.push_back(**added);
    }
    if (next.empty()) {
      for (std::size_t i = 0; i < nev; ++i) {
        auto g = basis.apply_minus_k_g(random.draw(n));
        if (!g) return core::unexpected(std::move(g).error());
        auto x = basis.solve(*g);
        if (!x) return core::unexpected(std::move(x).error());
        auto added = basis.add(std::move(*x));
        if (!added) return core::unexpected(std::move(added).error());
        if (*added) next.push_back(**added);
      }
      if (next.empty()) {
        auto last = basis.rayleigh_ritz();
        if (!last) return core::unexpected(std::move(last).error());
        return to_search(std::move(*last), false);
      }
    }
    block = std::move(next);
  }
}

core::Expected<std::vector<EigenPair>, FemError> buckling_eigenpairs(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                                     const LinearFactorization& k_e_factor,
                                                                     std::size_t modes,
                                                                     const EigenSearchLimits& limits) {
  const std::size_t n = k_e.ncols;
  if (modes == 0 || n == 0 || k_g.ncols == 0 || sparse_frobenius_norm(k_g) == 0.0) return std::vector<EigenPair>{};

  std::optional<FemError> failure;
  for (std::size_t wanted : search_widths(modes, n)) {
    auto search = krylov_search(k_e, k_g, k_e_factor, wanted, limits.max_subspace);
    if (!search) return core::unexpected(std::move(search).error());
    if (search->gave_up) {
      // A wider search would only need a larger subspace, or lose its independence sooner.
      if (!failure) failure = basis_failure(std::move(*search->gave_up));
      break;
    }
    auto polished = polish_pairs(*search, k_e, k_g, k_e_factor);
    if (!polished) return core::unexpected(std::move(polished).error());
    auto checked = check_pairs(*search, modes, k_e, k_g);
    if (!checked) return core::unexpected(std::move(checked).error());
    if (checked->confirmed) return std::move(checked->pairs);
    failure = unconfirmed(checked->refusal);
  }
  if (n <= limits.max_dense_order) {
    auto search = dense_search(k_e, k_g, k_e_factor);
    if (!search) return core::unexpected(std::move(search).error());
    auto polished = polish_pairs(*search, k_e, k_g, k_e_factor);
    if (!polished) return core::unexpected(std::move(polished).error());
    auto checked = check_pairs(*search, modes, k_e, k_g);
    if (!checked) return core::unexpected(std::move(checked).error());
    if (checked->confirmed) return std::move(checked->pairs);
    failure = unconfirmed(checked->refusal);
  }
  return core::unexpected(std::move(*failure));
}

}  // namespace corvalith::fem
