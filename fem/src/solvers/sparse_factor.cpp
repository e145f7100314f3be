#include "solvers/sparse_factor.hpp"

#include <cholmod.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "assembly/sparse.hpp"
#include "solvers/blas_workspace.hpp"

namespace corvalith::fem {

struct CholmodFactor::State {
  std::size_t n = 0;
  cholmod_common common{};
  cholmod_factor* factor = nullptr;
  cholmod_sparse* upper = nullptr;  ///< K's upper triangle, kept for a refactorisation
  bool started = false;

  ~State() {
    if (upper != nullptr) cholmod_l_free_sparse(&upper, &common);
    if (factor != nullptr) cholmod_l_free_factor(&factor, &common);
    if (started) cholmod_l_finish(&common);
  }
};

namespace {

using Failure = std::variant<NotPositivePivot, SolverError>;

SolverError solver_failure(std::string text) {
  return SolverError{SolverError::SolverFailure{std::move(text)}};
}

const char* status_text(int status) {
  return status == CHOLMOD_TOO_LARGE ? "IndexOverflow" : "OutOfMemory";
}

// Exhausted memory inside CHOLMOD is the same event as a failed allocation anywhere
// else: it ends the run as std::bad_alloc, never as a finding about the model.
void throw_if_out_of_memory(const cholmod_common& c) {
  if (c.status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
}

void configure(cholmod_common& c, SparseCholeskyKernel kernel) {
  // Standard output carries the program's documents: CHOLMOD must never print.
  c.print = 0;
  c.error_handler = nullptr;
  // An LDLᵀ factor would accept an indefinite matrix; the pivots must be tested as LLᵀ.
  c.final_ll = 1;
  c.final_asis = 0;
  c.nmethods = 1;
  c.method[0].ordering = CHOLMOD_AMD;
  c.postorder = 1;
  switch (kernel) {
    case SparseCholeskyKernel::Simplicial:
      c.supernodal = CHOLMOD_SIMPLICIAL;
      break;
    case SparseCholeskyKernel::Supernodal:
      c.supernodal = CHOLMOD_SUPERNODAL;
      break;
    case SparseCholeskyKernel::Auto:
      // CHOLMOD goes supernodal at flops/nnz(L) >= switch; the rule is strictly above 40.
      c.supernodal = CHOLMOD_AUTO;
      c.supernodal_switch = std::nextafter(40.0, std::numeric_limits<double>::infinity());
      break;
  }
}

// The upper triangle of the symmetric K as a CHOLMOD matrix (stype 1), or null without memory.
cholmod_sparse* upper_triangle(const SparseMatrix& k, cholmod_common& c) {
  std::size_t upper = 0;
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const ColumnRange r = sparse_column(k, j);
    for (std::size_t q = r.first; q < r.last; ++q) upper += k.row_indices[q] <= j ? 1 : 0;
  }
  cholmod_sparse* a = cholmod_l_allocate_sparse(k.nrows, k.ncols, upper, 1, 1, 1, CHOLMOD_REAL, &c);
  if (a == nullptr) return nullptr;
  auto* ap = static_cast<SuiteSparse_long*>(a->p);
  auto* ai = static_cast<SuiteSparse_long*>(a->i);
  auto* ax = static_cast<double*>(a->x);
  std::size_t pos = 0;
  for (std::size_t j = 0; j < k.ncols; ++j) {
    ap[j] = static_cast<SuiteSparse_long>(pos);
    const ColumnRange r = sparse_column(k, j);
    for (std::size_t q = r.first; q < r.last; ++q) {
      if (k.row_indices[q] > j) continue;
      ai[pos] = static_cast<SuiteSparse_long>(k.row_indices[q]);
      ax[pos] = k.values[q];
      ++pos;
    }
  }
  ap[k.ncols] = static_cast<SuiteSparse_long>(pos);
  return a;
}

// Writes K's upper values into a, which holds the upper triangle of a matrix of K's pattern;
// false when the entry counts tell that the pattern is another.
bool refill_upper_triangle(const SparseMatrix& k, cholmod_sparse* a) {
  auto* ax = static_cast<double*>(a->x);
  const auto* ap = static_cast<const SuiteSparse_long*>(a->p);
  const auto stored = static_cast<std::size_t>(ap[k.ncols]);
  std::size_t pos = 0;
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const ColumnRange r = sparse_column(k, j);
    for (std::size_t q = r.first; q < r.last; ++q) {
      if (k.row_indices[q] > j) continue;
      if (pos == stored) return false;
      ax[pos++] = k.values[q];
    }
    if (pos != static_cast<std::size_t>(ap[j + 1])) return false;
  }
  return pos == stored;
}

}  // namespace

CholmodFactor::CholmodFactor(std::unique_ptr<State> state) : state_(std::move(state)) {}
CholmodFactor::~CholmodFactor() = default;

std::unique_ptr<CholmodFactor::State> CholmodFactor::release() {
  return std::move(state_);
}

std::size_t CholmodFactor::order() const {
  return state_->n;
}

bool CholmodFactor::supernodal() const {
  return state_->factor != nullptr && state_->factor->is_super != 0;
}

std::vector<std::size_t> CholmodFactor::permutation() const {
  std::vector<std::size_t> perm(state_->n);
  if (state_->factor == nullptr) return perm;
  const auto* p = static_cast<const SuiteSparse_long*>(state_->factor->Perm);
  for (std::size_t j = 0; j < state_->n; ++j) perm[j] = static_cast<std::size_t>(p[j]);
  return perm;
}

std::vector<double> CholmodFactor::diagonal() const {
  std::vector<double> d(state_->n);
  const cholmod_factor* f = state_->factor;
  if (f == nullptr) return d;
  const auto* x = static_cast<const double*>(f->x);
  if (f->is_super) {
    const auto* super = static_cast<const SuiteSparse_long*>(f->super);
    const auto* pi = static_cast<const SuiteSparse_long*>(f->pi);
    const auto* px = static_cast<const SuiteSparse_long*>(f->px);
    for (std::size_t s = 0; s < f->nsuper; ++s) {
      const SuiteSparse_long first = super[s];
      const SuiteSparse_long columns = super[s + 1] - first;
      const SuiteSparse_long rows = pi[s + 1] - pi[s];
      for (SuiteSparse_long jj = 0; jj < columns; ++jj) {
        d[static_cast<std::size_t>(first + jj)] = x[px[s] + jj * rows + jj];
      }
    }
  } else {
    const auto* p = static_cast<const SuiteSparse_long*>(f->p);
    for (std::size_t j = 0; j < state_->n; ++j) d[j] = x[p[j]];
  }
  return d;
}

std::size_t CholmodFactor::value_count() const {
  const cholmod_factor* f = state_->factor;
  if (f == nullptr) return 0;
  return f->is_super ? f->xsize : f->nzmax;
}

std::optional<std::vector<double>> CholmodFactor::solve(std::span<const double> b) const {
  const std::size_t n = state_->n;
  if (n == 0) return std::vector<double>{};
  cholmod_common& c = state_->common;
  const cholmod_factor* f = state_->factor;
  // The solve's work matrices are made here, in the shapes CHOLMOD asks for, and the
  // solve reuses them: CHOLMOD's own allocation of them is not checked before use.
  struct Dense {
    cholmod_common& c;
    cholmod_dense* m = nullptr;
    ~Dense() { cholmod_l_free_dense(&m, &c); }
  };
  const auto make = [&](Dense& d, std::size_t rows, std::size_t columns, std::size_t leading) {
    d.m = cholmod_l_allocate_dense(rows, columns, leading, CHOLMOD_REAL, &c);
    throw_if_out_of_memory(c);
    return d.m != nullptr;
  };
  Dense rhs{c}, x{c}, y{c}, e{c};
  if (!make(rhs, n, 1, n) || !make(x, n, 1, n)) return std::nullopt;
  if (f->is_super ? !make(y, n, 1, n) || !make(e, 1, std::max<std::size_t>(f->maxesize, 1), 1) : !make(y, 1, n, 1)) {
    return std::nullopt;
  }
  auto* rx = static_cast<double*>(rhs.m->x);
  for (std::size_t i = 0; i < n; ++i) rx[i] = b[i];
  const int solved = cholmod_l_solve2(CHOLMOD_A, state_->factor, rhs.m, nullptr, &x.m, nullptr, &y.m, &e.m, &c);
  throw_if_out_of_memory(c);
  if (!solved || x.m == nullptr) return std::nullopt;
  const auto* sx = static_cast<const double*>(x.m->x);
  return std::vector<double>(sx, sx + n);
}

namespace {

// A state of order n whose common carries the kernel's settings.
std::unique_ptr<CholmodFactor::State> started_state(std::size_t n, SparseCholeskyKernel kernel) {
  auto state = std::make_unique<CholmodFactor::State>();
  state->n = n;
  if (n == 0) return state;
  cholmod_l_start(&state->common);
  state->started = true;
  configure(state->common, kernel);
  return state;
}

// The numeric factorisation of a into the state's analysed factor; frees a, or keeps it in the state.
core::Expected<std::unique_ptr<CholmodFactor>, Failure> factorize_numeric(std::unique_ptr<CholmodFactor::State> state,
                                                                          cholmod_sparse* a, bool keep = false) {
  cholmod_common& c = state->common;
  // A supernodal factor runs on the BLAS library, whose buffer must be had first.
  if (state->factor->is_super && !hold_blas_workspace()) {
    cholmod_l_free_sparse(&a, &c);
    throw std::bad_alloc();
  }

  cholmod_l_factorize(a, state->factor, &c);
  const int status = c.status;
  if (keep) {
    state->upper = a;
  } else {
    cholmod_l_free_sparse(&a, &c);
  }
  if (status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
  if (status == CHOLMOD_NOT_POSDEF) {
    const std::size_t minor = state->factor->minor;
    const auto* perm = static_cast<const SuiteSparse_long*>(state->factor->Perm);
    // A position past the end leaves the diagnosis without a pivot equation.
    const std::size_t equation = minor < state->n ? static_cast<std::size_t>(perm[minor]) : state->n;
    return core::unexpected(Failure{NotPositivePivot{equation}});
  }
  if (status == CHOLMOD_TOO_LARGE) {
    return core::unexpected(Failure{solver_failure("out of memory for the numeric factorization")});
  }
  if (status < CHOLMOD_OK) {
    return core::unexpected(Failure{solver_failure("numeric factorization failed")});
  }
  return std::make_unique<CholmodFactor>(std::move(state));
}

// Analyses a into the state's factor; frees a on failure only.
core::Expected<void, SolverError> analyze_into(CholmodFactor::State& state, cholmod_sparse* a) {
  cholmod_common& c = state.common;
  state.factor = cholmod_l_analyze(a, &c);
  if (state.factor == nullptr || c.status < CHOLMOD_OK) {
    const int status = c.status;
    cholmod_l_free_sparse(&a, &c);
    if (status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    return core::unexpected(solver_failure(std::string("symbolic factorization: ") + status_text(status)));
  }
  return {};
}

// The upper triangle of K for the state's common; throws without memory.
core::Expected<cholmod_sparse*, SolverError> state_upper_triangle(const SparseMatrix& k, CholmodFactor::State& state) {
  cholmod_common& c = state.common;
  cholmod_sparse* a = upper_triangle(k, c);
  throw_if_out_of_memory(c);
  if (a == nullptr) {
    return core::unexpected(solver_failure(std::string("symbolic factorization: ") + status_text(c.status)));
  }
  return a;
}

}  // namespace

core::Expected<std::unique_ptr<CholmodFactor>, Failure> cholmod_factorize(const SparseMatrix& k,
                                                                          SparseCholeskyKernel kernel) {
  init_single_threaded();
  auto state = started_state(k.ncols, kernel);
  if (state->n == 0) return std::make_unique<CholmodFactor>(std::move(state));
  auto a = state_upper_triangle(k, *state);
  if (!a) return core::unexpected(Failure{std::move(a).error()});
  if (auto analysed = analyze_into(*state, *a); !analysed) return core::unexpected(Failure{analysed.error()});
  return factorize_numeric(std::move(state), *a);
}

CholmodSymbolic::CholmodSymbolic(std::unique_ptr<CholmodFactor::State> state, SparseCholeskyKernel kernel)
    : state_(std::move(state)), kernel_(kernel) {}
CholmodSymbolic::~CholmodSymbolic() = default;

core::Expected<std::unique_ptr<CholmodSymbolic>, SolverError> cholmod_analyze_pattern(const SparseMatrix& k,
                                                                                      SparseCholeskyKernel kernel) {
  init_single_threaded();
  auto state = started_state(k.ncols, kernel);
  if (state->n == 0) return std::make_unique<CholmodSymbolic>(std::move(state), kernel);
  auto a = state_upper_triangle(k, *state);
  if (!a) return core::unexpected(std::move(a).error());
  if (auto analysed = analyze_into(*state, *a); !analysed) return core::unexpected(analysed.error());
  cholmod_sparse* matrix = *a;
  cholmod_l_free_sparse(&matrix, &state->common);
  return std::make_unique<CholmodSymbolic>(std::move(state), kernel);
}

core::Expected<std::unique_ptr<CholmodFactor>, Failure> cholmod_factorize_analysed(
    const CholmodSymbolic& symbolic, const SparseMatrix& k, std::unique_ptr<CholmodFactor> spent) {
  init_single_threaded();
  if (k.nrows != symbolic.state().n || k.ncols != symbolic.state().n) {
    return core::unexpected(Failure{solver_failure("the matrix is not of the analysed order")});
  }
  // The supernodal kernel clears and recomputes every value of L from K, so a spent factor of
  // this analysis is refilled in place, without new storage. A simplicial factor is not reused:
  // it has left the form the analysis gave it.
  if (spent != nullptr && spent->supernodal() && spent->order() == k.ncols) {
    std::unique_ptr<CholmodFactor::State> state = spent->release();
    cholmod_sparse* upper = std::exchange(state->upper, nullptr);
    if (upper != nullptr && !refill_upper_triangle(k, upper)) cholmod_l_free_sparse(&upper, &state->common);
    if (upper == nullptr) {
      auto a = state_upper_triangle(k, *state);
      if (!a) return core::unexpected(Failure{std::move(a).error()});
      upper = *a;
    }
    return factorize_numeric(std::move(state), upper, true);
  }
  auto state = started_state(k.ncols, symbolic.kernel());
  if (state->n == 0) return std::make_unique<CholmodFactor>(std::move(state));
  auto a = state_upper_triangle(k, *state);
  if (!a) return core::unexpected(Failure{std::move(a).error()});
  // The numeric step fills a copy, so the analysis serves every later matrix unchanged.
  state->factor = cholmod_l_copy_factor(symbolic.state().factor, &state->common);
  if (state->factor == nullptr) {
    cholmod_sparse* matrix = *a;
    cholmod_l_free_sparse(&matrix, &state->common);
    throw std::bad_alloc();
  }
  return factorize_numeric(std::move(state), *a, true);
}

core::Expected<std::size_t, SolverError> negative_pivot_count(const SparseMatrix& k) {
  init_single_threaded();
  if (k.ncols == 0) return std::size_t{0};
  CholmodFactor::State state;
  state.n = k.ncols;
  cholmod_common& c = state.common;
  cholmod_l_start(&c);
  state.started = true;
  configure(c, SparseCholeskyKernel::Simplicial);
  // Kept as L·D·Lᵀ: D carries the signs that count the negative eigenvalues.
  c.final_ll = 0;
  c.final_asis = 1;
  cholmod_sparse* a = upper_triangle(k, c);
  if (a == nullptr) return core::unexpected(solver_failure("out of memory for the inertia count"));
  state.factor = cholmod_l_analyze(a, &c);
  if (state.factor != nullptr && c.status >= CHOLMOD_OK) cholmod_l_factorize(a, state.factor, &c);
  const int status = c.status;
  cholmod_l_free_sparse(&a, &c);
  if (state.factor == nullptr || status == CHOLMOD_NOT_POSDEF) {
    return core::unexpected(solver_failure("the inertia count met a zero pivot"));
  }
  if (status < CHOLMOD_OK) return core::unexpected(solver_failure("the inertia count failed"));
  const cholmod_factor* f = state.factor;
  if (f->is_super || f->is_ll) return core::unexpected(solver_failure("the inertia count needs an LDLᵀ factor"));
  const auto* p = static_cast<const SuiteSparse_long*>(f->p);
  const auto* x = static_cast<const double*>(f->x);
  std::size_t negative = 0;
  for (std::size_t j = 0; j < state.n; ++j) {
    const double d = x[p[j]];
    if (!std::isfinite(d) || d == 0.0) return core::unexpected(solver_failure("the inertia count met a zero pivot"));
    negative += d < 0.0 ? 1 : 0;
  }
  return negative;
}

void init_single_threaded() {
  omp_set_max_active_levels(0);
}

}  // namespace corvalith::fem
