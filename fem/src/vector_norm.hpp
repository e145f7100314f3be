#pragma once
// The Euclidean norm of a vector, summed in index order.

#include <cmath>
#include <span>

namespace corvalith::fem {

/// √(Σ xᵢ²) in index order.
inline double euclidean_norm(std::span<const double> x) {
  double sum = 0.0;
  for (const double v : x) sum += v * v;
  return std::sqrt(sum);
}

}  // namespace corvalith::fem
