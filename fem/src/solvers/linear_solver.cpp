// The default factoriser of a sequence of matrices: every matrix afresh.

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

std::unique_ptr<PatternFactorizer> LinearSolver::pattern_factorizer() const {
  return std::make_unique<FreshFactorizer>(*this);
}

}  // namespace corvalith::fem
