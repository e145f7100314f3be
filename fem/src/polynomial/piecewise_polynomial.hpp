#pragma once
// Operations on coefficient lists and the definite integral of a piecewise polynomial.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {

/// The integral over all pieces; NaN for the empty function.
double polynomial_integral(const PiecewisePolynomial& p);

/// Horner's value of the coefficient list at t (0 for an empty list).
double coefficients_value_at(const std::vector<double>& coefficients, double t);

/// (c, c0/1, c1/2, …).
std::vector<double> coefficients_antiderivative(const std::vector<double>& coefficients, double c);

}  // namespace corvalith::fem
