// Operations on coefficient lists and the definite integral of a piecewise polynomial.
#pragma once

#include <array>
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

// The three sums below are inline: the load functions of a million members call them on lists of three
// or four coefficients, whose steps the compiler then lays out without the loop.

/// Coefficient i of the antiderivative (constant, c0/1, c1/2, …), the same quotient wherever a sum reads it.
inline double antiderivative_coefficient(std::span<const double> coefficients, double constant, std::size_t i) {
  return i == 0 ? constant : coefficients[i - 1] / static_cast<double>(i);
}

/// The integral over [0, t] of one piece with these coefficients, as polynomial_integral sums it (no constant added).
inline double coefficients_integral(std::span<const double> coefficients, double t) {
  // Horner's steps over (c0/1, c1/2, …), as polynomial_antiderivative forms them, without storing them.
  double b = 0.0;
  for (std::size_t i = coefficients.size(); i-- > 0;) b = b * t + coefficients[i] / static_cast<double>(i + 1);
  return b * t;
}

/// The integral over [0, t] of that piece's antiderivative from `constant`, as polynomial_antiderivative_integral sums
/// it.
inline double coefficients_antiderivative_integral(std::span<const double> coefficients, double constant, double t) {
  double b = 0.0;
  for (std::size_t i = coefficients.size() + 1; i-- > 0;) {
    b = b * t + antiderivative_coefficient(coefficients, constant, i) / static_cast<double>(i + 1);
  }
  return b * t;
}

/// Horner's value of the coefficient list at t (0 for an empty list).
inline double coefficients_value_at(std::span<const double> coefficients, double t) {
  double b = 0.0;
  for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it) b = b * t + *it;
  return b;
}

/// The same for a list whose length the type holds, by the same steps without the loop.
template <std::size_t N>
double coefficients_value_at(const std::array<double, N>& coefficients, double t) {
  double b = 0.0;
  for (std::size_t i = N; i-- > 0;) b = b * t + coefficients[i];
  return b;
}

/// The same for a written-out list.
double coefficients_value_at(std::initializer_list<double> coefficients, double t);

/// (c, c0/1, c1/2, …).
PolynomialCoefficients coefficients_antiderivative(const PolynomialCoefficients& coefficients, double c);

}  // namespace corvalith::fem
