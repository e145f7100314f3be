// The defaults of a solver that knows no better: a factorisation in place is one with a copy,
// one that borrows K is one in place, a sequence of matrices is factorised matrix by matrix afresh,
// and several right-hand sides are solved one by one.

#include "corvalith/fem/linear_solver.hpp"

#include <memory>
#include <vector>

namespace corvalith::fem {
namespace {

class FreshFactorizer final : public PatternFactorizer {
 public:
  explicit FreshFactorizer(const LinearSolver& solver) : solver_(solver) {}

  core::Expected<std::unique_ptr<LinearFactorization>, SolverError> factorize(const SparseMatrix& k) override {
    return solver_.factorize(k);
  }

 private:
  const LinearSolver& solver_;
};

}  // namespace

core::Expected<std::vector<double>, SolverError> LinearFactorization::solve_columns(std::span<const double> b,
                                                                                    std::size_t columns) const {
  const std::size_t n = dimension();
  if (b.size() != n * columns) return core::unexpected(SolverError{SolverError::DimensionMismatch{n, n, b.size()}});
  std::vector<double> x;
  x.reserve(b.size());
  for (std::size_t q = 0; q < columns; ++q) {
    auto column = solve(b.subspan(q * n, n));
    if (!column) return column;
    x.insert(x.end(), column->begin(), column->end());
  }
  return x;
}

core::Expected<std::unique_ptr<LinearFactorization>, SolverError> LinearSolver::factorize_in_place(
    const SparseMatrix& k) const {
  return factorize(k);
}

core::Expected<std::unique_ptr<LinearFactorization>, SolverError> LinearSolver::factorize_lending(
    SparseMatrix& k) const {
  return factorize_in_place(k);
}

std::unique_ptr<PatternFactorizer> LinearSolver::pattern_factorizer() const {
  return std::make_unique<FreshFactorizer>(*this);
}

}  // namespace corvalith::fem
