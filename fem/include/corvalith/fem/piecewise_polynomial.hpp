// Functions of the position x along a member: lists of polynomial pieces.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/fem/inline_vector.hpp"

namespace corvalith::fem {

/// The coefficients of one piece: up to six (a quintic deflection) without heap memory.
using PolynomialCoefficients = InlineVector<double, 6>;

/// c0 + c1·t + c2·t² + … with t = x − start, on [start, end]; no coefficients is zero.
struct PolynomialPiece {
  PolynomialCoefficients coefficients;
  double start = 0.0;
  double end = 0.0;

  friend bool operator==(const PolynomialPiece&, const PolynomialPiece&) = default;
};

/// The pieces of one function: a single one, the common case, without heap memory.
using PolynomialPieces = InlineVector<PolynomialPiece, 1>;

/// Pieces in increasing x; the empty list is no function at all.
struct PiecewisePolynomial {
  PolynomialPieces pieces;

  friend bool operator==(const PiecewisePolynomial&, const PiecewisePolynomial&) = default;
};

/// A position and the function's value there.
struct PolynomialPoint {
  double x = 0.0;
  double value = 0.0;
};

/// One piece with these coefficients on [0, length].
PiecewisePolynomial polynomial_single_piece(PolynomialCoefficients coefficients, double length);

/// The piece with these coefficients on [start, end], its list sized at once.
PolynomialPiece polynomial_piece(std::span<const double> coefficients, double start, double end);

/// The value at x (the later piece at an interior breakpoint); none outside the domain.
std::optional<double> polynomial_value_at(const PiecewisePolynomial& p, double x);

/// The first piece at its start; NaN for the empty function.
double polynomial_value_at_start(const PiecewisePolynomial& p);

/// The last piece at its end; NaN for the empty function.
double polynomial_value_at_end(const PiecewisePolynomial& p);

/// n + 1 evenly spaced samples per piece (n raised to 1 when 0), ends included.
std::vector<PolynomialPoint> polynomial_samples(const PiecewisePolynomial& p, std::size_t n);

/// The smallest and the largest value, each at its first position.
struct PolynomialExtremes {
  PolynomialPoint minimum;
  PolynomialPoint maximum;
};

/// Both extremes from one search of each piece; (NaN, NaN) each for the empty function.
PolynomialExtremes polynomial_extremes(const PiecewisePolynomial& p);

/// The critical points a search found at each depth of its derivatives, kept for the
/// next search: a deflection and the same deflection from its chord differ only in
/// their two lowest terms, so below the first derivative their searches are the same.
struct CriticalPointMemo {
  /// One depth's last search: the derivative's terms from degree one, h, and its roots.
  struct Entry {
    std::size_t terms = 0;  ///< 0: nothing kept
    double h = 0.0;
    std::array<double, 8> coefficients{};
    std::size_t count = 0;
    std::array<double, 8> roots{};
  };
  std::array<Entry, 3> depths;
};

/// The same extremes to the bit, taking what memo keeps where a search meets the same
/// terms again and keeping this search's for the next.
PolynomialExtremes polynomial_extremes(const PiecewisePolynomial& p, CriticalPointMemo& memo);

/// Whether bounds show that no value polynomial_extremes finds exceeds limit in magnitude (false if unshown).
bool polynomial_magnitude_within(const PiecewisePolynomial& p, double limit);

/// The largest value and its first position; (NaN, NaN) for the empty function.
PolynomialPoint polynomial_maximum(const PiecewisePolynomial& p);

/// The smallest value and its first position; (NaN, NaN) for the empty function.
PolynomialPoint polynomial_minimum(const PiecewisePolynomial& p);

/// Positions where a piece changes sign inside it, ascending.
std::vector<double> polynomial_zero_crossings(const PiecewisePolynomial& p);

/// The continuous antiderivative that equals c at the start.
PiecewisePolynomial polynomial_antiderivative(const PiecewisePolynomial& p, double c);

/// The same, reusing the function's own storage.
PiecewisePolynomial polynomial_antiderivative(PiecewisePolynomial&& p, double c);

/// The derivative piece by piece (a constant piece becomes the coefficient list (0)).
PiecewisePolynomial polynomial_derivative(const PiecewisePolynomial& p);

/// Every coefficient times factor.
PiecewisePolynomial polynomial_scale(const PiecewisePolynomial& p, double factor);

/// The same, reusing the function's own storage.
PiecewisePolynomial polynomial_scale(PiecewisePolynomial&& p, double factor);

/// p + a + b·x, x absolute.
PiecewisePolynomial polynomial_add_linear(const PiecewisePolynomial& p, double a, double b);

/// The same, reusing the function's own storage.
PiecewisePolynomial polynomial_add_linear(PiecewisePolynomial&& p, double a, double b);

/// p + factor·q on the union of both domains, absent functions counting as zero.
PiecewisePolynomial polynomial_combine(const PiecewisePolynomial& p, const PiecewisePolynomial& q, double factor);

}  // namespace corvalith::fem
