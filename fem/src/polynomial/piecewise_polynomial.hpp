#pragma once
// Operations on coefficient lists and the definite integral of a piecewise polynomial.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {

/// The integral over all pieces; NaN for the empty function.
double polynomial_integral(const PiecewisePolynomial& p);

/// polynomial_integral(polynomial_antiderivative(p, c)) by the same operations, without storing the antiderivative.
double polynomial_antiderivative_integral(const PiecewisePolynomial& p, double c);

/// The integral over [0, t] of one piece with these coefficients, as polynomial_integral sums it (no constant added).
double coefficients_integral(std::span<const double> coefficients, double t);

/// The integral over [0, t] of that piece's antiderivative from `constant`, as polynomial_antiderivative_integral sums
/// it.
double coefficients_antiderivative_integral(std::span<const double> coefficients, double constant, double t);

/// Horner's value of the coefficient list at t (0 for an empty list).
double coefficients_value_at(std::span<const double> coefficients, double t);

/// The same for a written-out list.
double coefficients_value_at(std::initializer_list<double> coefficients, double t);

/// (c, c0/1, c1/2, …).
PolynomialCoefficients coefficients_antiderivative(const PolynomialCoefficients& coefficients, double c);

}  // namespace corvalith::fem
