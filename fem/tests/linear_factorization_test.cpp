// A factorisation that knows no better solves several right-hand sides one by one, and stops
// at the first it refuses.

#include "corvalith/fem/linear_solver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::fem {
namespace {

// x = b / d for a diagonal d; refuses a right-hand side with a negative entry, and counts its solves.
class DiagonalFactorization final : public LinearFactorization {
 public:
  explicit DiagonalFactorization(std::vector<double> d) : d_(std::move(d)) {}
  std::string description() const override { return "diagonal"; }
  std::size_t dimension() const override { return d_.size(); }
  core::Expected<std::vector<double>, SolverError> solve(std::span<const double> b) const override {
    ++solves;
    std::vector<double> x(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (b[i] < 0.0) return core::unexpected(SolverError{SolverError::NonFiniteRhsEntry{i}});
      x[i] = b[i] / d_[i];
    }
    return x;
  }
  mutable int solves = 0;

 private:
  std::vector<double> d_;
};

TEST(LinearFactorization, SolvesColumnsOneByOneUnlessItKnowsBetter) {
  DiagonalFactorization f({1.0, 2.0, 4.0});
  auto x = f.solve_columns(std::vector<double>{1, 2, 4, 2, 4, 8}, 2);
  ASSERT_TRUE(x);
  EXPECT_EQ(*x, (std::vector<double>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(f.solves, 2);

  // The second column is refused as its own solve refuses it; the third is never tried.
  f.solves = 0;
  auto refused = f.solve_columns(std::vector<double>{1, 1, 1, 1, -1, 1, 1, 1, 1}, 3);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (SolverError{SolverError::NonFiniteRhsEntry{1}}));
  EXPECT_EQ(f.solves, 2);

  auto short_b = f.solve_columns(std::vector<double>{1, 2, 3, 4}, 2);
  ASSERT_FALSE(short_b);
  EXPECT_EQ(short_b.error(), (SolverError{SolverError::DimensionMismatch{3, 3, 4}}));
  auto none = f.solve_columns({}, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace corvalith::fem
