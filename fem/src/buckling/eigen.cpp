// The buckling eigen solver: a Krylov search on −K_e⁻¹·K_g whose answer is only
// returned once a Sturm sequence count confirms it, widened to block searches (and for
// small systems replaced by a dense decomposition) until one is confirmed. The search spends one solve
// per block vector and step: residuals come from the Krylov relation, and only pairs that
// pass it get one true residual each. A step that adds a single vector takes its norm and its
// column of Vᵀ·K_e·V from the orthogonalisation's own coefficients, without a product of its own.

#include <fmt/format.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "assembly/sparse.hpp"
#include "buckling/eigen.hpp"
#include "buckling/krylov_basis.hpp"
#include "buckling/pencil_search.hpp"
#include "solvers/deferred_gate.hpp"

namespace corvalith::fem {
namespace {

using Vector = std::vector<double>;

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
// The Ritz pairs of one projection before their vectors are formed: θ descending, the
// coefficients z of each pair's vector in the basis, and its residual from the Krylov relation.
struct RitzValues {
  std::vector<double> theta;
  Eigen::MatrixXd z;
  std::vector<double> bound;
  bool enough = false;
  double spectral_radius = 0.0;
  std::optional<std::string> gave_up;
};

struct RitzResult {
  std::vector<RitzPair> pairs;
  bool enough = false;
  double spectral_radius = 0.0;
  std::optional<std::string> gave_up;
  bool complete = true;  ///< false when the pairs were given up at the first one above the stop
};

// The images A·v of a block, as the columns of w; for a lone image whose solve has not yet
// passed its residual gate, that solve and its right-hand side, whose gate takes K_e·x from
// the same pass over K_e as the orthogonalisation's product.
struct Images {
  Eigen::MatrixXd w;
  std::optional<UngatedSolution> ungated;
  std::span<const double> rhs;
};

// A block Krylov basis V, K_e-orthonormal, with the projections Vᵀ·K_e·V and Vᵀ·(−K_g)·V and
// the relation A·V = V·H (A = −K_e⁻¹·K_g) for every vector whose image has been added:
// column j of H holds the coefficients of A·v_j in the basis, so the residual of a Ritz
// pair follows from H without another solve.
class KrylovIteration {
 public:
  KrylovIteration(const SparseMatrix& k_e, const SparseMatrix& k_g, const LinearFactorization& factor,
                  std::size_t modes)
      : k_e_(k_e),
        k_g_(k_g),
        factor_(factor),
        modes_(modes),
        mirrored_e_(sparse_is_mirrored(k_e)),
        mirrored_g_(sparse_is_mirrored(k_g)),
        paired_(sparse_same_pattern(k_e, k_g)),
        basis_(static_cast<Eigen::Index>(k_e.ncols)) {}

  std::size_t size() const { return static_cast<std::size_t>(basis_.size()); }

  core::Expected<Vector, FemError> apply_minus_k_g(std::span<const double> v) const {
    auto product = sparse_mul_columns(k_g_, v, mirrored_g_);
    if (!product) return product;
    for (double& x : *product) x = -x;
    return product;
  }

  core::Expected<Vector, FemError> solve(std::span<const double> w) const {
    auto x = factor_.solve(w);
    if (!x) return core::unexpected(numerical_failure(std::move(x).error()));
    return std::move(*x);
  }

  /// A·v_k for each k of the block, as the columns of a matrix; a lone image of the last vector
  /// added is left to pass its solve's residual gate in add_block.
  core::Expected<Images, FemError> images(const std::vector<std::size_t>& block) const {
    Images out{Eigen::MatrixXd(basis_.rows(), static_cast<Eigen::Index>(block.size())), std::nullopt, {}};
    Eigen::MatrixXd& w = out.w;
    if (block.size() == 1 && recent_g_.cols() == 1 && static_cast<Eigen::Index>(block[0]) == recent_first_) {
      const std::span<const double> g(recent_g_.data(), static_cast<std::size_t>(recent_g_.rows()));
      if (auto ungated = solve_before_gate(factor_, k_e_, mirrored_e_, g)) {
        if (!*ungated) return core::unexpected(numerical_failure(std::move(*ungated).error()));
        w.col(0) = Eigen::Map<const Eigen::VectorXd>((*ungated)->x.data(), w.rows());
        out.ungated = std::move(**ungated);
        out.rhs = g;
        return out;
      }
    }
    for (std::size_t q = 0; q < block.size(); ++q) {
      const auto j = static_cast<Eigen::Index>(block[q]);
      core::Expected<Vector, FemError> x = Vector{};
      if (j >= recent_first_ && j - recent_first_ < recent_g_.cols()) {
        const auto g = recent_g_.col(j - recent_first_);
        x = solve(std::span<const double>(g.data(), static_cast<std::size_t>(g.size())));
      } else {
        const Eigen::VectorXd v = basis_.column(j);
        CORVALITH_TRY(g, apply_minus_k_g(std::span<const double>(v.data(), v.size())));
        x = solve(g);
      }
      if (!x) return core::unexpected(std::move(x).error());
      w.col(static_cast<Eigen::Index>(q)) = Eigen::Map<const Eigen::VectorXd>(x->data(), w.rows());
    }
    return out;
  }

  /// Adds the K_e-orthonormalised parts of the columns of w that do not lie in the span of the
  /// basis, in order, and returns their indices; column q is A·v_{of[q]} when `of` is given.
  core::Expected<std::vector<std::size_t>, FemError> add_block(Images images, const std::vector<std::size_t>* of) {
    Eigen::MatrixXd w = std::move(images.w);
    const Eigen::Index n = basis_.rows();
    const Eigen::Index m0 = basis_.size();
    const Eigen::Index count = w.cols();
    std::vector<double> initial(static_cast<std::size_t>(count));
    // Two classical Gram–Schmidt passes against the basis as it was, block by block.
    Eigen::MatrixXd coefficients = Eigen::MatrixXd::Zero(m0, count);
    // The coefficients Vᵀ·K_e·w of the last pass, and in kw the product K_e·w it took them from.
    Eigen::MatrixXd last(m0, count);
    core::Expected<Vector, FemError> kw = Vector{};
    const auto kw_columns = [&] { return Eigen::Map<const Eigen::MatrixXd>(kw->data(), n, count); };
    if (of != nullptr && m0 > 0) {
      // The first pass of an image A·v_j needs no product with the basis: A is self-adjoint
      // in the K_e inner product, so Vᵀ·K_e·A·v_j = Vᵀ·(−K_g)·v_j, column j of the projection.
      for (Eigen::Index q = 0; q < count; ++q) {
        coefficients.col(q) = t_g_.col(static_cast<Eigen::Index>((*of)[static_cast<std::size_t>(q)])).head(m0);
      }
      basis_.subtract_times(w, coefficients);
      kw = images.ungated ? k_e_times_gating(w.col(0), *images.ungated, images.rhs) : k_e_times(w);
      if (!kw) return core::unexpected(std::move(kw).error());
      // ‖w‖_K from its parts in and off the K_e-orthonormal basis.
      for (Eigen::Index q = 0; q < count; ++q) {
        const double off = k_norm(w.col(q), kw_columns().col(q));
        initial[static_cast<std::size_t>(q)] = std::sqrt(coefficients.col(q).squaredNorm() + off * off);
      }
      last = basis_.project_out(w, kw_columns(), m0);
      coefficients += last;
    } else {
      kw = images.ungated ? k_e_times_gating(w.col(0), *images.ungated, images.rhs) : k_e_times(w);
      if (!kw) return core::unexpected(std::move(kw).error());
      for (Eigen::Index q = 0; q < count; ++q) {
        initial[static_cast<std::size_t>(q)] = k_norm(w.col(q), kw_columns().col(q));
      }
      for (int pass = 0; pass < 2 && m0 > 0; ++pass) {
        if (pass > 0) {
          kw = k_e_times(w);
          if (!kw) return core::unexpected(std::move(kw).error());
        }
        last = basis_.project_out(w, kw_columns(), m0);
        coefficients += last;
      }
    }
    if (count == 1) {
      return add_lone(std::move(w), kw_columns().col(0), coefficients.col(0), last.col(0), initial[0], of);
    }
    // Then, column by column, against the vectors this block has added.
    std::vector<std::size_t> added;
    Eigen::MatrixXd new_k(n, count);
    Eigen::MatrixXd new_g(n, count);
    for (Eigen::Index q = 0; q < count; ++q) {
      const double f = initial[static_cast<std::size_t>(q)];
      Eigen::VectorXd h = Eigen::VectorXd::Zero(m0 + count);
      h.head(m0) = coefficients.col(q);
      if (!std::isfinite(f) || f == 0.0) {
        if (of != nullptr) record_image((*of)[static_cast<std::size_t>(q)], std::move(h));
        continue;
      }
      Eigen::VectorXd v = w.col(q);
      for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t a = 0; a < added.size(); ++a) {
          const auto at = static_cast<Eigen::Index>(a);
          const double c = new_k.col(at).dot(v);
          v -= c * basis_.column(m0 + at);
          h[m0 + at] += c;
        }
      }
      CORVALITH_TRY(kv, k_e_times(v));
      const Eigen::Map<const Eigen::VectorXd> kv_column(kv.data(), n);
      const double b = k_norm(v, kv_column);
      if (std::isnan(b) || b <= 1e-10 * f) {
        if (of != nullptr) record_image((*of)[static_cast<std::size_t>(q)], std::move(h));
        continue;
      }
      v /= b;
      const auto at = static_cast<Eigen::Index>(added.size());
      new_k.col(at) = kv_column / b;
      CORVALITH_TRY(g, apply_minus_k_g(std::span<const double>(v.data(), v.size())));
      new_g.col(at) = Eigen::Map<const Eigen::VectorXd>(g.data(), n);
      h[m0 + at] = b;
      if (of != nullptr) record_image((*of)[static_cast<std::size_t>(q)], std::move(h));
      basis_.push(v);
      added.push_back(static_cast<std::size_t>(m0 + at));
    }
    const auto a = static_cast<Eigen::Index>(added.size());
    extend_projections(m0, new_k.leftCols(a), Eigen::MatrixXd(m0 + a, 0), new_g.leftCols(a));
    // The next step's images start from these products.
    recent_first_ = m0;
    recent_g_ = new_g.leftCols(a);
    return added;
  }

  /// add_block's end for a single column w: w = w' − V·last after the last pass, kw = K_e·w',
  /// `total` the coefficients of both passes and f the K-norm of the column before them.
  core::Expected<std::vector<std::size_t>, FemError> add_lone(Eigen::MatrixXd w,
                                                              const Eigen::Ref<const Eigen::VectorXd>& kw,
                                                              const Eigen::Ref<const Eigen::VectorXd>& total,
                                                              const Eigen::Ref<const Eigen::VectorXd>& last, double f,
                                                              const std::vector<std::size_t>* of) {
    const Eigen::Index n = w.rows();
    const Eigen::Index m0 = total.size();
    Eigen::VectorXd h = Eigen::VectorXd::Zero(m0 + 1);
    h.head(m0) = total;
    // The vector needs no product of its own with K_e: w = w' − V·c with c = Vᵀ·K_e·w', so
    // Vᵀ·K_e·w = c − T_e·c and wᵀ·K_e·w = wᵀ·K_e·w' − (c − T_e·c)ᵀ·c.
    std::vector<std::size_t> added;
    Eigen::VectorXd t;
    double b = 0.0;
    if (std::isfinite(f) && f != 0.0) {
      t = last - t_e_.topLeftCorner(m0, m0) * last;
      const double inner = w.col(0).dot(kw) - t.dot(last);
      b = std::isnan(inner) ? 0.0 : std::sqrt(std::max(inner, 0.0));
    }
    Eigen::MatrixXd known_e(m0 + 1, 1);
    Eigen::MatrixXd new_g(n, 0);
    if (b > 1e-10 * f) {
      w /= b;
      known_e.col(0).head(m0) = t / b;
      known_e(m0, 0) = 1.0;
      CORVALITH_TRY(
          g, sparse_mul_columns(k_g_, std::span<const double>(w.data(), static_cast<std::size_t>(n)), mirrored_g_));
      new_g = -Eigen::Map<const Eigen::MatrixXd>(g.data(), n, 1);
      h[m0] = b;
      basis_.push(w.col(0));
      added.push_back(static_cast<std::size_t>(m0));
    }
    if (of != nullptr) record_image((*of)[0], std::move(h));
    extend_projections(m0, Eigen::MatrixXd(n, 0), known_e.leftCols(new_g.cols()), new_g);
    recent_first_ = m0;
    recent_g_ = std::move(new_g);
    return added;
  }

  /// The Rayleigh–Ritz pairs of the pencil on the first m basis vectors; residual bounds from
  /// the Krylov relation only when the images of all m vectors have been added.
  RitzValues rayleigh_ritz(std::size_t m_count, bool with_bounds) const {
    const auto m = static_cast<Eigen::Index>(m_count);
    const Eigen::MatrixXd t_e = t_e_.topLeftCorner(m, m);
    const Eigen::MatrixXd t_g = t_g_.topLeftCorner(m, m);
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
    RitzValues result;
    if (eigen.info() != Eigen::Success) {
      result.gave_up = "the eigen decomposition of the projected pencil did not converge";
      return result;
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

    result.spectral_radius = largest;
    result.enough = candidates.size() >= modes_;
    const std::size_t count = std::min(modes_, candidates.size());
    result.z.resize(m, static_cast<Eigen::Index>(count));
    for (std::size_t k = 0; k < count; ++k) {
      const Eigen::Index col = candidates[k];
      result.theta.push_back(theta[col]);
      result.z.col(static_cast<Eigen::Index>(k)) = z.col(col);
      if (with_bounds) result.bound.push_back(relation_residual(z.col(col), theta[col]));
    }
    return result;
  }

  /// The Ritz vectors of the values, each with its residual from one solve; none when the
  /// pair with the largest relation residual has a true residual above `give_up_above`.
  core::Expected<RitzResult, FemError> pairs(const RitzValues& values, double give_up_above) const {
    RitzResult result;
    result.enough = values.enough;
    result.spectral_radius = values.spectral_radius;
    result.gave_up = values.gave_up;
    if (values.gave_up) return result;
    // Only the vectors that are checked are formed: the worst by its relation residual first,
    // and the others, with one solve for all of them, once it has passed.
    std::size_t worst = 0;
    for (std::size_t k = 1; k < values.bound.size(); ++k) {
      if (!(values.bound[k] <= values.bound[worst])) worst = k;
    }
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < values.theta.size(); ++k) {
      if (values.bound.empty() || k != worst) others.push_back(k);
    }
    std::vector<std::optional<RitzPair>> found(values.theta.size());
    if (!values.bound.empty()) {
      CORVALITH_TRY(first, pairs_of(values, {worst}));
      if (!(first.front().residual <= give_up_above)) {
        result.complete = false;
        return result;
      }
      found[worst] = std::move(first.front());
    }
    CORVALITH_TRY(rest, pairs_of(values, others));
    for (std::size_t i = 0; i < others.size(); ++i) found[others[i]] = std::move(rest[i]);
    for (std::optional<RitzPair>& pair : found) result.pairs.push_back(std::move(*pair));
    return result;
  }

 private:
  static RitzValues lost_independence() {
    RitzValues lost;
    lost.gave_up = "the Krylov basis lost its linear independence";
    return lost;
  }

  // The Ritz pairs `which` of the values, their vectors formed from the basis together.
  core::Expected<std::vector<RitzPair>, FemError> pairs_of(const RitzValues& values,
                                                           const std::vector<std::size_t>& which) const {
    if (which.empty()) return std::vector<RitzPair>{};
    const auto count = static_cast<Eigen::Index>(which.size());
    Eigen::MatrixXd z(values.z.rows(), count);
    std::vector<double> theta;
    for (Eigen::Index c = 0; c < count; ++c) {
      const std::size_t k = which[static_cast<std::size_t>(c)];
      z.col(c) = values.z.col(static_cast<Eigen::Index>(k));
      theta.push_back(values.theta[k]);
    }
    const Eigen::MatrixXd x = basis_.times(z);
    // Both products of every column in one pass over the pattern.
    CORVALITH_TRY(products, k_e_and_minus_k_g(std::span<const double>(x.data(), static_cast<std::size_t>(x.size()))));
    return ritz_pairs(Vector(x.data(), x.data() + x.size()), std::move(products.first), std::move(products.second),
                      theta, factor_);
  }

  // K_e·W, column after column in one vector, which the callers view as a matrix in place.
  core::Expected<Vector, FemError> k_e_times(const Eigen::Ref<const Eigen::MatrixXd>& w) const {
    // One pass over K_e serves every column.
    const auto entries = static_cast<std::size_t>(w.size());
    Eigen::MatrixXd packed;
    if (w.outerStride() != w.rows()) packed = w;
    const double* x = w.outerStride() != w.rows() ? packed.data() : w.data();
    CORVALITH_TRY(k, sparse_mul_columns(k_e_, std::span<const double>(x, entries), mirrored_e_));
    return k;
  }

  // K_e·w, with K_e·x of the ungated solution x taken in the same pass and handed to its gate.
  core::Expected<Vector, FemError> k_e_times_gating(const Eigen::Ref<const Eigen::VectorXd>& w,
                                                    const UngatedSolution& ungated, std::span<const double> rhs) const {
    const Eigen::Index n = w.size();
    Eigen::MatrixXd both(n, 2);
    both.col(0) = w;
    both.col(1) = Eigen::Map<const Eigen::VectorXd>(ungated.x.data(), n);
    CORVALITH_TRY(k,
                  sparse_mul_columns(k_e_, std::span<const double>(both.data(), static_cast<std::size_t>(both.size())),
                                     mirrored_e_));
    auto gated =
        pass_residual_gate(factor_, ungated, rhs, std::span<const double>(k).subspan(static_cast<std::size_t>(n)));
    if (!gated) return core::unexpected(numerical_failure(std::move(gated).error()));
    k.resize(static_cast<std::size_t>(n));
    return k;
  }

  // K_e·X and −K_g·X of the columns of X, in one pass when both matrices store the same positions.
  core::Expected<std::pair<Vector, Vector>, FemError> k_e_and_minus_k_g(std::span<const double> x) const {
    CORVALITH_TRY(products, sparse_mul_columns_pair(k_e_, k_g_, x, paired_, mirrored_e_ && mirrored_g_));
    for (double& entry : products.second) entry = -entry;
    return products;
  }

  // ‖v‖_K from v and K_e·v.
  static double k_norm(const Eigen::Ref<const Eigen::VectorXd>& v, const Eigen::Ref<const Eigen::VectorXd>& kv) {
    const double inner = v.dot(kv);
    if (std::isnan(inner)) return 0.0;
    return std::sqrt(std::max(inner, 0.0));
  }

  void record_image(std::size_t j, Eigen::VectorXd h) {
    if (h_.size() <= j) h_.resize(j + 1);
    h_[j] = std::move(h);
  }

  // The projections grow by the new vectors' columns: old rows by products over the basis,
  // the new square block directly. T_e's columns come from the products with new_k, or ready
  // in known_e when it has one per new vector.
  void extend_projections(Eigen::Index m0, const Eigen::Ref<const Eigen::MatrixXd>& new_k,
                          const Eigen::Ref<const Eigen::MatrixXd>& known_e,
                          const Eigen::Ref<const Eigen::MatrixXd>& new_g) {
    const Eigen::Index a = new_g.cols();
    const Eigen::Index m = m0 + a;
    t_e_.conservativeResize(m, m);
    t_g_.conservativeResize(m, m);
    if (a == 0) return;
    auto [e_col, g_col] = basis_.transpose_times(new_k, new_g, m);
    if (known_e.cols() == a) e_col = known_e;
    for (Eigen::Index j = 0; j < a; ++j) {
      for (Eigen::Index i = 0; i <= m0 + j; ++i) {
        t_e_(i, m0 + j) = e_col(i, j);
        t_e_(m0 + j, i) = e_col(i, j);
        t_g_(i, m0 + j) = g_col(i, j);
        t_g_(m0 + j, i) = g_col(i, j);
      }
    }
  }

  // ‖A·x − θ·x‖_K / (|θ|·‖x‖_K) for x = V·y from A·V = V·H: the K-norm of a combination of
  // basis vectors is taken with the projection Vᵀ·K_e·V, so nothing n-long is formed.
  double relation_residual(const Eigen::Ref<const Eigen::VectorXd>& y, double theta) const {
    const Eigen::Index m = y.size();
    const Eigen::Index rows = basis_.size();
    Eigen::VectorXd r = Eigen::VectorXd::Zero(rows);
    for (Eigen::Index j = 0; j < m; ++j) {
      const auto ju = static_cast<std::size_t>(j);
      if (ju >= h_.size()) continue;
      const Eigen::VectorXd& h = h_[ju];
      const Eigen::Index length = std::min(rows, h.size());
      r.head(length) += y[j] * h.head(length);
    }
    r.head(m) -= theta * y;
    const double nu2 = y.dot(t_e_.topLeftCorner(m, m) * y);
    const double r2 = r.dot(t_e_.topLeftCorner(rows, rows) * r);
    return std::sqrt(std::max(r2, 0.0) / std::max(nu2, std::numeric_limits<double>::min())) / std::fabs(theta);
  }

  const SparseMatrix& k_e_;
  const SparseMatrix& k_g_;
  const LinearFactorization& factor_;
  std::size_t modes_;
  // Each matrix mirrored entry for entry: its products may sum row by row.
  bool mirrored_e_;
  bool mirrored_g_;
  // K_g stored in K_e's positions: products with both on one vector read the pattern once.
  bool paired_;
  KrylovBasis basis_;
  Eigen::MatrixXd t_e_;
  Eigen::MatrixXd t_g_;
  std::vector<Eigen::VectorXd> h_;
  // −K_g·v for the vectors the last block added, from index recent_first_ on.
  Eigen::Index recent_first_ = 0;
  Eigen::MatrixXd recent_g_;
};

PencilSearch to_search(RitzResult ritz, bool whole_space) {
  return PencilSearch{std::move(ritz.pairs), ritz.spectral_radius, whole_space, std::move(ritz.gave_up)};
}

// The stop asks this residual of every wanted pair.
constexpr double kConverged = 1e-10;

bool converged(const std::vector<RitzPair>& pairs) {
  return std::all_of(pairs.begin(), pairs.end(), [](const RitzPair& p) { return p.residual <= kConverged; });
}

// The relation's residual carries its own rounding, which on large ill-conditioned systems
// can stay above the stop while the true residual is below it: pairs get their true residual
// once the relation is near the stop, or once it has stopped falling. A relation that still
// halves each step is converging, not stalled: a true residual then costs a solve in vain.
constexpr double kWorthChecking = 10 * kConverged;
constexpr double kStagnantFloor = 1e-6;
constexpr double kStalledShare = 0.9;

double worst_bound(const std::vector<double>& bounds) {
  double worst = 0.0;
  for (double b : bounds) worst = std::isnan(b) ? std::numeric_limits<double>::infinity() : std::max(worst, b);
  return worst;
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
// The first search grows from a single vector: a block of one needs about half the solves
// of a block as wide as the wanted pairs (each solve then also feeds every wanted pair),
// and a mode it may miss, one of a close or multiple pair, is what the Sturm count refuses
// and the wider, block searches find.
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
  CORVALITH_TRY(pairs,
                ritz_pairs(std::move(x), std::move(kx), std::move(gx), std::span<const double>(&theta, 1), k_e_factor));
  return std::move(pairs.front());
}

core::Expected<std::vector<RitzPair>, FemError> ritz_pairs(std::vector<double> x, std::vector<double> kx,
                                                           std::vector<double> gx, std::span<const double> theta,
                                                           const LinearFactorization& k_e_factor) {
  const std::size_t count = theta.size();
  const std::size_t n = count == 0 ? 0 : x.size() / count;
  for (std::size_t k = 0; k < count; ++k) {
    double* xk = x.data() + k * n;
    double* kxk = kx.data() + k * n;
    double* gxk = gx.data() + k * n;
    double inner = 0.0;
    for (std::size_t i = 0; i < n; ++i) inner += xk[i] * kxk[i];
    const double nu = std::sqrt(std::max(inner, std::numeric_limits<double>::min()));
    for (std::size_t i = 0; i < n; ++i) {
      xk[i] /= nu;
      kxk[i] /= nu;
      gxk[i] /= nu;
    }
  }
  // One solve for every column, each gated as a solve of its own.
  auto w = k_e_factor.solve_columns(gx, count);
  if (!w) return core::unexpected(numerical_failure(std::move(w).error()));
  std::vector<RitzPair> pairs;
  pairs.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t first = k * n;
    const auto column = [&](const Vector& v) {
      return Vector(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(first + n));
    };
    double rq = 0.0;
    for (std::size_t i = first; i < first + n; ++i) {
      const double r = (*w)[i] - theta[k] * x[i];
      const double q = gx[i] - theta[k] * kx[i];
      rq += r * q;
    }
    // rᵀq = qᵀ·K_e⁻¹·q cannot be negative in exact arithmetic; where rounding makes it so, the
    // residual is lost in that rounding, and its size, not zero, is what bounds it.
    const double rho = std::sqrt(std::fabs(rq)) / std::fabs(theta[k]);
    pairs.push_back(RitzPair{column(x), theta[k], rho, column(*w)});
  }
  return pairs;
}

core::Expected<PencilSearch, FemError> krylov_search(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                     const LinearFactorization& k_e_factor, std::size_t modes,
                                                     std::size_t max_subspace, std::size_t block_width) {
  const std::size_t n = k_e.ncols;
  const std::size_t nev = std::min(std::max<std::size_t>(modes, 3), n);
  const std::size_t width = std::clamp<std::size_t>(block_width, 1, nev);
  const std::size_t bound = subspace_bound(n, nev, max_subspace);
  KrylovIteration basis(k_e, k_g, k_e_factor, modes);
  StartVectors random;
  const auto draws = [&](std::size_t count) {
    Eigen::MatrixXd w(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(count));
    for (std::size_t i = 0; i < count; ++i) {
      const Vector v = random.draw(n);
      w.col(static_cast<Eigen::Index>(i)) = Eigen::Map<const Eigen::VectorXd>(v.data(), w.rows());
    }
    return w;
  };

  CORVALITH_TRY(first, basis.add_block(Images{draws(width), std::nullopt, {}}, nullptr));
  std::vector<std::size_t> block = std::move(first);

  const std::size_t q = std::min(10 * nev, n);
  std::size_t previous_count = 0;
  std::size_t stalled = 0;
  double previous_worst = std::numeric_limits<double>::infinity();
  for (;;) {
    const std::size_t m = basis.size();
    // The next block is made before the pairs are judged: its solves give the Krylov
    // relation the residuals come from, and are the next step when they are not small.
    const bool grows = m < n && m < bound;
    std::vector<std::size_t> next;
    if (grows) {
      CORVALITH_TRY(images, basis.images(block));
      CORVALITH_TRY(added, basis.add_block(std::move(images), &block));
      next = std::move(added);
    }
    const RitzValues values = basis.rayleigh_ritz(m, grows);
    if (values.gave_up) return to_search(RitzResult{{}, false, 0.0, values.gave_up}, false);
    const std::size_t p = values.theta.size();

    // Only pairs whose relation residual is small are formed and checked with a true residual.
    std::optional<RitzResult> ritz;
    bool done = false;
    const double worst = worst_bound(values.bound);
    const bool checks =
        !grows || worst <= kWorthChecking || (worst <= kStagnantFloor && worst > kStalledShare * previous_worst);
    previous_worst = worst;
    if (checks) {
      // A growing basis that fails the stop takes its next step, so a failing pair ends the check.
      CORVALITH_TRY(formed, basis.pairs(values, grows ? kConverged : std::numeric_limits<double>::infinity()));
      ritz = std::move(formed);
      done = ritz->complete && converged(ritz->pairs);
    }
    stalled = (done && p == previous_count) ? stalled + 1 : 0;
    previous_count = p;
    if (m >= n || (values.enough && done) || (!values.enough && m >= q && stalled >= 8)) {
      return to_search(std::move(*ritz), m >= n);
    }
    if (m >= bound) {
      PencilSearch outgrown;
      outgrown.gave_up = fmt::format("the buckling eigen solver did not converge within a subspace of {} vectors", m);
      return outgrown;
    }

    if (next.empty()) {
      Eigen::MatrixXd fresh = draws(width);
      for (Eigen::Index i = 0; i < fresh.cols(); ++i) {
        const Eigen::VectorXd r = fresh.col(i);
        CORVALITH_TRY(g, basis.apply_minus_k_g(std::span<const double>(r.data(), r.size())));
        CORVALITH_TRY(x, basis.solve(g));
        fresh.col(i) = Eigen::Map<const Eigen::VectorXd>(x.data(), fresh.rows());
      }
      CORVALITH_TRY(added, basis.add_block(Images{std::move(fresh), std::nullopt, {}}, nullptr));
      next = std::move(added);
      if (next.empty()) {
        const RitzValues last = basis.rayleigh_ritz(basis.size(), false);
        CORVALITH_TRY(formed, basis.pairs(last, std::numeric_limits<double>::infinity()));
        return to_search(std::move(formed), false);
      }
    }
    block = std::move(next);
  }
}

core::Expected<CountedPairs, FemError> counted_eigenpairs(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                          const LinearFactorization& k_e_factor, std::size_t modes,
                                                          const EigenSearchLimits& limits) {
  const std::size_t n = k_e.ncols;
  if (modes == 0 || n == 0 || k_g.ncols == 0 || sparse_frobenius_norm(k_g) == 0.0) return CountedPairs{};

  const auto counted = [](CheckedPairs& checked) {
    return CountedPairs{std::move(checked.pairs), checked.count, checked.below, checked.short_list};
  };
  std::optional<FemError> failure;
  bool first = true;
  for (std::size_t wanted : search_widths(modes, n)) {
    const std::size_t block_width = first ? 1 : wanted;
    first = false;
    CORVALITH_TRY(search, krylov_search(k_e, k_g, k_e_factor, wanted, limits.max_subspace, block_width));
    if (search.gave_up) {
      // A wider search would only need a larger subspace, or lose its independence sooner.
      if (!failure) failure = basis_failure(std::move(*search.gave_up));
      break;
    }
    CORVALITH_TRY_VOID(polish_pairs(search, k_e, k_g, k_e_factor));
    CORVALITH_TRY(checked, check_pairs(search, modes, k_e, k_g, k_e_factor, limits.count_bound));
    if (checked.confirmed) return counted(checked);
    failure = unconfirmed(checked.refusal);
  }
  if (n <= limits.max_dense_order) {
    CORVALITH_TRY(search, dense_search(k_e, k_g, k_e_factor));
    CORVALITH_TRY_VOID(polish_pairs(search, k_e, k_g, k_e_factor));
    CORVALITH_TRY(checked, check_pairs(search, modes, k_e, k_g, k_e_factor, limits.count_bound));
    if (checked.confirmed) return counted(checked);
    failure = unconfirmed(checked.refusal);
  }
  return core::unexpected(std::move(*failure));
}

core::Expected<std::vector<EigenPair>, FemError> buckling_eigenpairs(const SparseMatrix& k_e, const SparseMatrix& k_g,
                                                                     const LinearFactorization& k_e_factor,
                                                                     std::size_t modes,
                                                                     const EigenSearchLimits& limits) {
  CORVALITH_TRY(counted, counted_eigenpairs(k_e, k_g, k_e_factor, modes, limits));
  return std::move(counted.pairs);
}

}  // namespace corvalith::fem
