#pragma once
// The coefficients of one polynomial piece that starts at 0, and the steps the member functions take on it.

#include <array>
#include <cstddef>

#include "corvalith/fem/piecewise_polynomial.hpp"
#include "member_results.hpp"

namespace corvalith::analysis {

/// The coefficients of one piece from 0. The longest function of a member, its second-order deflection,
/// has four more than the moment of its loads; loads with longer pieces go the general way.
struct Series {
  std::array<double, 12> c{};
  std::size_t size = 0;
};

/// The longest load piece a Series takes through every step.
constexpr std::size_t kLongestLoadPiece = 8;

// Each step below does what the piecewise operation of its name does to a single piece at 0,
// operation for operation, so that every coefficient comes out with the same bits.

/// The coefficients as a Series.
Series series_of(const fem::PolynomialCoefficients& coefficients);

/// polynomial_scale.
void scale(Series& s, double factor);

/// polynomial_add_linear.
void add_linear(Series& s, double a, double b);

/// polynomial_derivative.
Series derivative(const Series& s);

/// polynomial_antiderivative from the constant.
Series antiderivative(const Series& s, double constant);

/// polynomial_combine of two pieces on the same bounds.
Series combine(const Series& p, const Series& q, double factor);

/// member_deflection on the single piece.
Series deflection(const Series& v, const Series& m, const DeflectionSection& section, const std::array<double, 6>& d,
                  double length);

/// The piece of the Series on [start, end].
fem::PolynomialPiece series_piece(const Series& s, double start, double end);

/// Whether a and b are the same double, sign of zero included.
bool same_bits(double a, double b);

/// Whether p is one piece from +0 to length, with at most kLongestLoadPiece coefficients, and 0 < length:
/// then every step above on it gives what the piecewise operations give.
bool single_piece_from_zero(const fem::PiecewisePolynomial& p, double length);

}  // namespace corvalith::analysis
