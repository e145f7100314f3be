// The coefficients of one polynomial piece that starts at 0, and the steps the member functions take on it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "corvalith/fem/piecewise_polynomial.hpp"
#include "member_results.hpp"

namespace corvalith::analysis {

/// The coefficients of one piece from 0. The longest function of a member, its second-order deflection,
/// has four more than the moment of its loads; loads with longer pieces go the general way.
struct Series {
  std::array<double, 12> c;  ///< only the first size are set: a million members make zeroing the rest cost
  std::size_t size = 0;
};

/// The coefficients of one piece from 0 whose number the type holds: the functions of a member whose loads
/// make one piece have lengths known beforehand, and every step on them then runs without a loop.
template <std::size_t N>
struct FixedSeries {
  std::array<double, N> c;
  static constexpr std::size_t size = N;
};

/// The longest load piece a Series takes through every step.
constexpr std::size_t kLongestLoadPiece = 8;

// Each step below does what the piecewise operation of its name does to a single piece at 0,
// operation for operation, so that every coefficient comes out with the same bits; each is written
// once for both kinds of series.

/// The coefficients as a Series.
inline Series series_of(std::span<const double> coefficients) {
  Series s;
  s.size = coefficients.size();
  std::copy(coefficients.begin(), coefficients.end(), s.c.begin());
  return s;
}

/// The coefficients as a FixedSeries.
template <std::size_t N>
FixedSeries<N> series_of(const std::array<double, N>& coefficients) {
  return FixedSeries<N>{coefficients};
}

/// polynomial_scale.
template <typename S>
void scale(S& s, double factor) {
  for (std::size_t i = 0; i < s.size; ++i) s.c[i] *= factor;
}

/// polynomial_add_linear.
template <typename S>
void add_linear(S& s, double a, double b) {
  const double start = 0.0;
  if constexpr (std::is_same_v<S, Series>) {
    for (; s.size < 2; ++s.size) s.c[s.size] = 0.0;
  } else {
    static_assert(S::size >= 2, "a fixed series has room for the linear terms");
  }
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

/// Writes polynomial_antiderivative of s from the constant into r, which has room for one more.
template <typename In, typename Out>
void write_antiderivative(const In& s, double constant, Out& r) {
  r.c[0] = constant;
  for (std::size_t i = 0; i < s.size; ++i) r.c[i + 1] = s.c[i] / static_cast<double>(i + 1);
}

/// polynomial_antiderivative from the constant.
inline Series antiderivative(const Series& s, double constant) {
  Series r;
  write_antiderivative(s, constant, r);
  r.size = s.size + 1;
  return r;
}

/// polynomial_antiderivative from the constant.
template <std::size_t N>
FixedSeries<N + 1> antiderivative(const FixedSeries<N>& s, double constant) {
  FixedSeries<N + 1> r;
  write_antiderivative(s, constant, r);
  return r;
}

/// Writes polynomial_combine of two pieces on the same bounds into r, of the longer one's length.
template <typename P, typename Q, typename Out>
void write_combination(const P& p, const Q& q, double factor, Out& r) {
  for (std::size_t j = 0; j < r.size; ++j) {
    const double pj = j < p.size ? p.c[j] : 0.0;
    const double qj = j < q.size ? q.c[j] : 0.0;
    r.c[j] = pj + factor * qj;
  }
}

/// polynomial_combine of two pieces on the same bounds.
inline Series combine(const Series& p, const Series& q, double factor) {
  Series r;
  r.size = std::max(p.size, q.size);
  write_combination(p, q, factor, r);
  return r;
}

/// polynomial_combine of two pieces on the same bounds.
template <std::size_t P, std::size_t Q>
FixedSeries<std::max(P, Q)> combine(const FixedSeries<P>& p, const FixedSeries<Q>& q, double factor) {
  FixedSeries<std::max(P, Q)> r;
  write_combination(p, q, factor, r);
  return r;
}

/// The deflection of an axial bar: the chord between its end displacements.
inline FixedSeries<2> chord_deflection(const std::array<double, 6>& d, double length) {
  return FixedSeries<2>{{d[1], (d[4] - d[1]) / length}};
}

/// member_deflection on the single piece of a member that bends.
template <typename V, typename M>
auto bending_deflection(const V& v, const M& m, const DeflectionSection& section, const std::array<double, 6>& d) {
  M curvature = m;
  scale(curvature, 1.0 / section.ei);
  add_linear(curvature, section.thermal_curvature, 0.0);
  return antiderivative(combine(antiderivative(curvature, d[2]), v, -section.shear_ratio), d[1]);
}

/// member_deflection on the single piece.
inline Series deflection(const Series& v, const Series& m, const DeflectionSection& section,
                         const std::array<double, 6>& d, double length) {
  if (section.axial_bar) {
    const FixedSeries<2> chord = chord_deflection(d, length);
    Series w;
    std::copy(chord.c.begin(), chord.c.end(), w.c.begin());
    w.size = chord.size;
    return w;
  }
  return bending_deflection(v, m, section, d);
}

/// The piece of the Series on [start, end].
fem::PolynomialPiece series_piece(const Series& s, double start, double end);

/// Whether a and b are the same double, sign of zero included.
bool same_bits(double a, double b);

/// Whether p is one piece from +0 to length, with at most kLongestLoadPiece coefficients, and 0 < length:
/// then every step above on it gives what the piecewise operations give.
bool single_piece_from_zero(const fem::PiecewisePolynomial& p, double length);

}  // namespace corvalith::analysis
