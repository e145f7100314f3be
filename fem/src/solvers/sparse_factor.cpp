// The CHOLMOD calls: settings, ordering, numeric factorisation, solves, inertia and the factor's shape.

#include "solvers/sparse_factor.hpp"

#include <cholmod.h>
#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "assembly/sparse.hpp"
#include "corvalith/fem/huge_pages.hpp"
#include "solvers/blas_workspace.hpp"

namespace corvalith::fem {

struct CholmodFactor::State {
  std::size_t n = 0;
  cholmod_common common{};
  cholmod_factor* factor = nullptr;
  std::vector<double> permuted_values;  ///< the values of the matrix factorised as it stands, for a refill
  bool started = false;

  ~State() {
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

static_assert(sizeof(std::size_t) == sizeof(SuiteSparse_long), "K's indices are handed to CHOLMOD as they are");

// K as CHOLMOD reads it, a header over K's own arrays: nothing is copied. With stype 1
// CHOLMOD reads only the upper triangle, so the stored lower one costs nothing. The
// unsigned indices are read as the signed integers of their width; every index of a
// matrix that fits in memory is below 2^63.
class MatrixView {
 public:
  explicit MatrixView(const SparseMatrix& k) {
    a_.nrow = k.nrows;
    a_.ncol = k.ncols;
    a_.nzmax = k.row_indices.size();
    a_.p = const_cast<std::size_t*>(k.column_pointers.data());
    a_.nz = k.column_counts.empty() ? nullptr : const_cast<std::size_t*>(k.column_counts.data());
    // CHOLMOD wants arrays even for a matrix without entries.
    a_.i = k.row_indices.empty() ? &no_index_ : const_cast<std::size_t*>(k.row_indices.data());
    a_.x = k.values.empty() ? &no_value_ : const_cast<double*>(k.values.data());
    a_.stype = 1;
    a_.itype = CHOLMOD_LONG;
    a_.xtype = CHOLMOD_REAL;
    a_.dtype = CHOLMOD_DOUBLE;
    a_.sorted = 1;
    a_.packed = k.column_counts.empty() ? 1 : 0;
  }
  MatrixView(const MatrixView&) = delete;
  MatrixView& operator=(const MatrixView&) = delete;

  /// The header CHOLMOD reads; never freed by CHOLMOD.
  cholmod_sparse* get() { return &a_; }

 private:
  cholmod_sparse a_{};
  std::size_t no_index_ = 0;
  double no_value_ = 0.0;
};

}  // namespace

// The matrix the analysed kernel factorises as it stands, P·K·Pᵀ's lower triangle for the
// supernodal and its upper one for the simplicial kernel: the very matrix CHOLMOD would
// make by transposing K's upper triangle on each factorisation, columns sorted as its
// transposes leave them. Made once per analysis; a factorisation only gathers its values.
struct PermutedTriangle {
  std::vector<SuiteSparse_long> column_pointers;
  std::vector<SuiteSparse_long> row_indices;
  std::vector<std::size_t> sources;  ///< the position in K's values of each entry
  int stype = 0;
  std::size_t k_values = 0;  ///< the number of stored values of the K it was made from
};

namespace {

PermutedTriangle permuted_triangle(const SparseMatrix& k, const cholmod_factor& f) {
  const std::size_t n = k.ncols;
  const auto* perm = static_cast<const SuiteSparse_long*>(f.Perm);
  std::vector<std::size_t> inverse(n);
  for (std::size_t j = 0; j < n; ++j) inverse[static_cast<std::size_t>(perm[j])] = j;
  const bool lower = f.is_super != 0;
  // Each upper entry of K at its place in the permuted triangle: (row, column).
  const auto place = [&](std::size_t row, std::size_t column) {
    const std::size_t a = inverse[row];
    const std::size_t b = inverse[column];
    return lower ? std::pair{std::max(a, b), std::min(a, b)} : std::pair{std::min(a, b), std::max(a, b)};
  };
  PermutedTriangle t;
  t.stype = lower ? -1 : 1;
  t.k_values = k.values.size();
  // The entries are gathered by their row first, then dealt out to their columns in row
  // order: each column then holds its rows ascending, as CHOLMOD's transposes leave them.
  std::vector<std::size_t> row_start(n + 1, 0);
  t.column_pointers.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnRange r = sparse_column(k, j);
    for (std::size_t q = r.first; q < r.last; ++q) {
      if (k.row_indices[q] > j) continue;
      const auto [row, column] = place(k.row_indices[q], j);
      ++row_start[row + 1];
      ++t.column_pointers[column + 1];
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    row_start[j + 1] += row_start[j];
    t.column_pointers[j + 1] += t.column_pointers[j];
  }
  const std::size_t entries = row_start[n];
  // Each entry by row: its column and its place in K's values.
  std::vector<std::pair<std::size_t, std::size_t>> by_row(entries);
  {
    std::vector<std::size_t> next(row_start.begin(), row_start.end() - 1);
    for (std::size_t j = 0; j < n; ++j) {
      const ColumnRange r = sparse_column(k, j);
      for (std::size_t q = r.first; q < r.last; ++q) {
        if (k.row_indices[q] > j) continue;
        const auto [row, column] = place(k.row_indices[q], j);
        by_row[next[row]++] = {column, q};
      }
    }
  }
  t.row_indices.resize(entries);
  t.sources.resize(entries);
  std::vector<SuiteSparse_long> next(t.column_pointers.begin(), t.column_pointers.end() - 1);
  for (std::size_t row = 0; row < n; ++row) {
    for (std::size_t m = row_start[row]; m < row_start[row + 1]; ++m) {
      const auto [column, source] = by_row[m];
      const auto at = static_cast<std::size_t>(next[column]++);
      t.row_indices[at] = static_cast<SuiteSparse_long>(row);
      t.sources[at] = source;
    }
  }
  return t;
}

// The header of the permuted triangle with these values; never freed by CHOLMOD.
cholmod_sparse permuted_header(const PermutedTriangle& t, std::vector<double>& values) {
  cholmod_sparse a{};
  a.nrow = t.column_pointers.size() - 1;
  a.ncol = a.nrow;
  a.nzmax = t.row_indices.size();
  a.p = const_cast<SuiteSparse_long*>(t.column_pointers.data());
  a.i = const_cast<SuiteSparse_long*>(t.row_indices.data());
  a.x = values.data();
  a.stype = t.stype;
  a.itype = CHOLMOD_LONG;
  a.xtype = CHOLMOD_REAL;
  a.dtype = CHOLMOD_DOUBLE;
  a.sorted = 1;
  a.packed = 1;
  return a;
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

static_assert(std::is_same_v<SuiteSparse_long, std::int64_t>, "the supernodes are viewed in place");

std::optional<SupernodeLayout> CholmodFactor::supernodes() const {
  const cholmod_factor* f = state_->factor;
  if (f == nullptr || f->is_super == 0) return std::nullopt;
  const auto view = [](const void* p, std::size_t size) {
    return std::span<const std::int64_t>(static_cast<const std::int64_t*>(p), size);
  };
  const std::size_t supernodes = f->nsuper;
  const auto* pi = static_cast<const SuiteSparse_long*>(f->pi);
  return SupernodeLayout{.first_columns = view(f->super, supernodes + 1),
                         .row_starts = view(f->pi, supernodes + 1),
                         .rows = view(f->s, static_cast<std::size_t>(pi[supernodes])),
                         .permutation = view(f->Perm, f->n)};
}

std::optional<std::vector<double>> CholmodFactor::solve(std::span<const double> b, std::size_t columns) const {
  const std::size_t n = state_->n;
  if (n == 0 || columns == 0) return std::vector<double>{};
  cholmod_common& c = state_->common;
  const cholmod_factor* f = state_->factor;
  // The solve's work matrices are made here, in the shapes CHOLMOD asks for, and the
  // solve reuses them: CHOLMOD's own allocation of them is not checked before use.
  struct Dense {
    cholmod_common& c;
    cholmod_dense* m = nullptr;
    ~Dense() { cholmod_l_free_dense(&m, &c); }
  };
  const auto make = [&](Dense& d, std::size_t rows, std::size_t width, std::size_t leading) {
    d.m = cholmod_l_allocate_dense(rows, width, leading, CHOLMOD_REAL, &c);
    throw_if_out_of_memory(c);
    return d.m != nullptr;
  };
  Dense rhs{c}, x{c}, y{c}, e{c};
  if (!make(rhs, n, columns, n) || !make(x, n, columns, n)) return std::nullopt;
  // The supernodal solve works on all columns at once; the simplicial one four at a time, transposed.
  const std::size_t chunk = std::min<std::size_t>(columns, 4);
  if (f->is_super ? !make(y, n, columns, n) || !make(e, columns, std::max<std::size_t>(f->maxesize, 1), columns)
                  : !make(y, chunk, n, chunk)) {
    return std::nullopt;
  }
  auto* rx = static_cast<double*>(rhs.m->x);
  std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n * columns), rx);
  const int solved = cholmod_l_solve2(CHOLMOD_A, state_->factor, rhs.m, nullptr, &x.m, nullptr, &y.m, &e.m, &c);
  throw_if_out_of_memory(c);
  if (!solved || x.m == nullptr) return std::nullopt;
  const auto* sx = static_cast<const double*>(x.m->x);
  return std::vector<double>(sx, sx + n * columns);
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

// A factor's values from this size on are worth handing the heap's free memory back for:
// the memory handed back is faulted in again, 4 KiB at a time, as the heap reuses it, which
// costs a mid-sized run (a 100 MiB factor) a tenth of its time for little memory.
constexpr std::size_t kLargeFactorBytes = std::size_t{256} << 20;

// The factor is by far the largest block of a large run. Memory freed before it (the
// assembly's triplets, the file text) would otherwise stay resident in the heap beside
// it; handed back first, the peak is what is alive, not what was.
void return_free_heap_before(const cholmod_factor& f) {
  // A refill writes into values that are there already.
  if (f.xtype != CHOLMOD_PATTERN) return;
  std::size_t values = f.xsize;
  if (!f.is_super) {
    const auto* counts = static_cast<const SuiteSparse_long*>(f.ColCount);
    values = 0;
    for (std::size_t j = 0; j < f.n; ++j) values += static_cast<std::size_t>(counts[j]);
  }
  if (values >= kLargeFactorBytes / sizeof(double)) malloc_trim(0);
}

// A supernodal factor's values are made here, before the numeric step writes them, so that
// they can be asked for in huge pages: the factor is the largest block of fresh memory a
// run touches. CHOLMOD fills a numeric factor it is given as it would one it made.
void give_huge_pages_to_values(cholmod_factor& f, cholmod_common& c) {
  if (!f.is_super || f.xtype != CHOLMOD_PATTERN) return;
  if (!cholmod_l_change_factor(CHOLMOD_REAL, true, true, true, true, &f, &c)) {
    if (c.status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    return;
  }
  prefer_huge_pages(f.x, f.xsize * sizeof(double));
}

// How the numeric step reads its matrix: K's upper triangle, which CHOLMOD permutes
// first, or a matrix already in the permuted form the kernel takes as it stands.
enum class Input : std::uint8_t { Unpermuted, Permuted };

// The numeric factorisation of a into the state's analysed factor.
core::Expected<std::unique_ptr<CholmodFactor>, Failure> factorize_numeric(std::unique_ptr<CholmodFactor::State> state,
                                                                          cholmod_sparse* a, Input input) {
  cholmod_common& c = state->common;
  // A supernodal factor runs on the BLAS library, whose buffer must be had first.
  if (state->factor->is_super && !hold_blas_workspace()) throw std::bad_alloc();

  return_free_heap_before(*state->factor);
  give_huge_pages_to_values(*state->factor, c);
  if (input == Input::Permuted) {
    // CHOLMOD permutes its input unless the factor's ordering is the natural one; the
    // permutation itself stays with the factor for the solves.
    const int ordering = state->factor->ordering;
    state->factor->ordering = CHOLMOD_NATURAL;
    cholmod_l_factorize(a, state->factor, &c);
    state->factor->ordering = ordering;
  } else {
    cholmod_l_factorize(a, state->factor, &c);
  }
  const int status = c.status;
  // The workspace is sized for the factorisation; the solves take what they need.
  cholmod_l_free_work(&c);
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

// Analyses K's pattern into the state's factor.
core::Expected<void, SolverError> analyze_into(CholmodFactor::State& state, const SparseMatrix& k) {
  cholmod_common& c = state.common;
  MatrixView a(k);
  state.factor = cholmod_l_analyze(a.get(), &c);
  if (state.factor == nullptr || c.status < CHOLMOD_OK) {
    const int status = c.status;
    if (status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    return core::unexpected(solver_failure(std::string("symbolic factorization: ") + status_text(status)));
  }
  // Sized for the analysis: the numeric step sizes its own.
  cholmod_l_free_work(&c);
  return {};
}

}  // namespace

core::Expected<std::unique_ptr<CholmodFactor>, Failure> cholmod_factorize(const SparseMatrix& k,
                                                                          SparseCholeskyKernel kernel) {
  init_single_threaded();
  auto state = started_state(k.ncols, kernel);
  if (state->n == 0) return std::make_unique<CholmodFactor>(std::move(state));
  if (auto analysed = analyze_into(*state, k); !analysed) return core::unexpected(Failure{analysed.error()});
  MatrixView a(k);
  return factorize_numeric(std::move(state), a.get(), Input::Unpermuted);
}

CholmodSymbolic::CholmodSymbolic(std::unique_ptr<CholmodFactor::State> state, PermutedTriangle triangle,
                                 SparseCholeskyKernel kernel)
    : state_(std::move(state)), triangle_(std::make_unique<PermutedTriangle>(std::move(triangle))), kernel_(kernel) {}
CholmodSymbolic::~CholmodSymbolic() = default;

core::Expected<std::unique_ptr<CholmodSymbolic>, SolverError> cholmod_analyze_pattern(const SparseMatrix& k,
                                                                                      SparseCholeskyKernel kernel) {
  init_single_threaded();
  auto state = started_state(k.ncols, kernel);
  if (state->n == 0) return std::make_unique<CholmodSymbolic>(std::move(state), PermutedTriangle{}, kernel);
  CORVALITH_TRY_VOID(analyze_into(*state, k));
  PermutedTriangle triangle = permuted_triangle(k, *state->factor);
  return std::make_unique<CholmodSymbolic>(std::move(state), std::move(triangle), kernel);
}

core::Expected<std::unique_ptr<CholmodFactor>, Failure> cholmod_factorize_analysed(
    const CholmodSymbolic& symbolic, const SparseMatrix& k, std::unique_ptr<CholmodFactor> spent) {
  init_single_threaded();
  if (k.nrows != symbolic.state().n || k.ncols != symbolic.state().n) {
    return core::unexpected(Failure{solver_failure("the matrix is not of the analysed order")});
  }
  const PermutedTriangle& triangle = symbolic.triangle();
  if (k.ncols != 0 && k.values.size() != triangle.k_values) {
    return core::unexpected(Failure{solver_failure("the matrix is not of the analysed pattern")});
  }
  std::unique_ptr<CholmodFactor::State> state;
  // The supernodal kernel clears and recomputes every value of L from K, so a spent factor of
  // this analysis is refilled in place, without new storage. A simplicial factor is not reused:
  // it has left the form the analysis gave it.
  if (spent != nullptr && spent->supernodal() && spent->order() == k.ncols) {
    state = spent->release();
  } else {
    state = started_state(k.ncols, symbolic.kernel());
    if (state->n == 0) return std::make_unique<CholmodFactor>(std::move(state));
    // The numeric step fills a copy, so the analysis serves every later matrix unchanged.
    state->factor = cholmod_l_copy_factor(symbolic.state().factor, &state->common);
    if (state->factor == nullptr) throw std::bad_alloc();
  }
  std::vector<double>& values = state->permuted_values;
  values.resize(triangle.sources.size());
  for (std::size_t m = 0; m < values.size(); ++m) values[m] = k.values[triangle.sources[m]];
  cholmod_sparse a = permuted_header(triangle, values);
  return factorize_numeric(std::move(state), &a, Input::Permuted);
}

core::Expected<std::size_t, SolverError> negative_pivot_count(const SparseMatrix& k,
                                                              std::span<const std::size_t> ordering) {
  init_single_threaded();
  if (k.ncols == 0) return std::size_t{0};
  if (!ordering.empty() && ordering.size() != k.ncols) {
    return core::unexpected(solver_failure("the inertia count's ordering is not of the matrix's order"));
  }
  CholmodFactor::State state;
  state.n = k.ncols;
  cholmod_common& c = state.common;
  cholmod_l_start(&c);
  state.started = true;
  configure(c, SparseCholeskyKernel::Simplicial);
  // Kept as L·D·Lᵀ: D carries the signs that count the negative eigenvalues.
  c.final_ll = 0;
  c.final_asis = 1;
  MatrixView a(k);
  if (ordering.empty()) {
    state.factor = cholmod_l_analyze(a.get(), &c);
  } else {
    // The ordering is taken as it stands: only the elimination tree and the column counts
    // are left to find, the ordering's own work saved.
    c.method[0].ordering = CHOLMOD_GIVEN;
    c.postorder = 0;
    std::vector<SuiteSparse_long> perm(ordering.begin(), ordering.end());
    state.factor = cholmod_l_analyze_p(a.get(), perm.data(), nullptr, 0, &c);
  }
  if (state.factor != nullptr && c.status >= CHOLMOD_OK) cholmod_l_factorize(a.get(), state.factor, &c);
  const int status = c.status;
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
