#pragma once
// The coefficients of one polynomial piece that starts at 0, and the steps the member functions take on it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "corvalith/fem/piecewise_polynomial.hpp"
#include "member_results.hpp"

namespace corvalith::analysis {

/// The coefficients of one piece from 0. The longest function of a member, its second-order deflection,
/// has four more than the moment of its loads; loads with longer pieces go the general way.
struct Series {
  std::array<double, 12> c;  ///< only the first size are set: a million members make zeroing the rest cost
  std::size_t size = 0;
};

/// The longest load piece a Series takes through every step.
constexpr std::size_t kLongestLoadPiece = 8;

// Each step below does what the piecewise operation of its name does to a single piece at 0,
// operation for operation, so that every coefficient comes out with the same bits.

/// The coefficients as a Series.
inline Series series_of(std::span<const double> coefficients) {
  Series s;
  s.size = coefficients.size();
  std::copy(coefficients.begin(), coefficients.end(), s.c.begin());
  return s;
}

/// polynomial_scale.
inline void scale(Series& s, double factor) {
  for (std::size_t i = 0; i < s.size; ++i) s.c[i] *= factor;
}

/// polynomial_add_linear.
inline void add_linear(Series& s, double a, double b) {
  const double start = 0.0;
  for (; s.size < 2; ++s.size) s.c[s.size] = 0.0;
  s.c[0] += a + b * start;
  s.c[1] += b;
}

/// polynomial_derivative.
inline Series derivative(const Series& s) {
  Series d;
  if (s.size < 2) {
    d.c[0] = 0.0;
    d.size = 1;
    return d;
  }
  for (std::size_t i = 1; i < s.size; ++i) d.c[i - 1] = static_cast<double>(i) * s.c[i];
  d.size = s.size - 1;
  return d;
}

/// polynomial_antiderivative from the constant.
inline Series antiderivative(const Series& s, double constant) {
  Series r;
  r.c[0] = constant;
  for (std::size_t i = 0; i < s.size; ++i) r.c[i + 1] = s.c[i] / static_cast<double>(i + 1);
  r.size = s.size + 1;
  return r;
}

/// polynomial_combine of two pieces on the same bounds.
inline Series combine(const Series& p, const Series& q, double factor) {
  Series r;
  r.size = std::max(p.size, q.size);
  for (std::size_t j = 0; j < r.size; ++j) {
    const double pj = j < p.size ? p.c[j] : 0.0;
    const double qj = j < q.size ? q.c[j] : 0.0;
    r.c[j] = pj + factor * qj;
  }
  return r;
}

/// member_deflection on the single piece.
inline Series deflection(const Series& v, const Series& m, const DeflectionSection& section,
                         const std::array<double, 6>& d, double length) {
  if (section.axial_bar) {
    Series w;
    w.c[0] = d[1];
    w.c[1] = (d[4] - d[1]) / length;
    w.size = 2;
    return w;
  }
  Series curvature = m;
  scale(curvature, 1.0 / section.ei);
  add_linear(curvature, section.thermal_curvature, 0.0);
  return antiderivative(combine(antiderivative(curvature, d[2]), v, -section.shear_ratio), d[1]);
}

/// The piece of the Series on [start, end].
fem::PolynomialPiece series_piece(const Series& s, double start, double end);

/// Whether a and b are the same double, sign of zero included.
bool same_bits(double a, double b);

/// Whether p is one piece from +0 to length, with at most kLongestLoadPiece coefficients, and 0 < length:
/// then every step above on it gives what the piecewise operations give.
bool single_piece_from_zero(const fem::PiecewisePolynomial& p, double length);

}  // namespace corvalith::analysis
