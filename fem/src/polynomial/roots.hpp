// The real roots of polynomials and of the derivative of a piece.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {

/// Room for n doubles: on the stack for the degrees members carry, else on the heap.
class RootScratch {
 public:
  /// Room for n doubles, not initialised when on the stack.
  explicit RootScratch(std::size_t n) : heap_(n > local_.size() ? n : 0) {}

  /// The first of the n doubles.
  double* data() { return heap_.empty() ? local_.data() : heap_.data(); }

 private:
  std::array<double, 16> local_;
  std::vector<double> heap_;
};

/// The real roots in (0, h) at which the polynomial changes sign, ascending.
std::vector<double> real_roots(const std::vector<double>& coefficients, double h);

/// The real roots in (0, h) of the derivative.
std::vector<double> derivative_roots(const std::vector<double>& coefficients, double h);

/// The same roots of the derivative of c[0], …, c[size − 1], written to roots (room
/// for size of them, never more than size − 2 are written); how many there are. With a
/// memo, the roots come from it where a search at that depth had the same inputs, and
/// each depth's search is kept there.
std::size_t derivative_roots(const double* c, std::size_t size, double h, double* roots,
                             CriticalPointMemo* memo = nullptr);

}  // namespace corvalith::fem
