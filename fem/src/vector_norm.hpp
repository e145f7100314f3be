// The Euclidean norm of a vector, summed in index order.
#pragma once

#include <cmath>
#include <span>

namespace corvalith::fem {

/// The sum of squares behind a Euclidean norm, taking the entries one at a time, for a norm of
/// values that are not kept in a vector.
class SquareSum {
 public:
  /// Adds v².
  void add(double v) { sum_ += v * v; }
  /// √ of the sum so far.
  [[nodiscard]] double norm() const { return std::sqrt(sum_); }

 private:
  double sum_ = 0.0;
};

/// √(Σ xᵢ²) in index order.
inline double euclidean_norm(std::span<const double> x) {
  SquareSum sum;
  for (const double v : x) sum.add(v);
  return sum.norm();
}

}  // namespace corvalith::fem
