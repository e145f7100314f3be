#pragma once
// The real roots of polynomials and of the derivative of a piece.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {

/// The real roots in (0, h) at which the polynomial changes sign, ascending.
std::vector<double> real_roots(const std::vector<double>& coefficients, double h);

/// The real roots in (0, h) of the derivative.
std::vector<double> derivative_roots(const std::vector<double>& coefficients, double h);

}  // namespace corvalith::fem
