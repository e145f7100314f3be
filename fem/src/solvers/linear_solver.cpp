// The defaults of a solver that knows no better: a factorisation in place is one with a copy,
// one that borrows K is one in place, and a sequence of matrices is factorised matrix by matrix afresh.

#include "corvalith/fem/linear_solver.hpp"

#include <memory>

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
