#include "series.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace corvalith::analysis {

Series series_of(const fem::PolynomialCoefficients& coefficients) {
  Series s;
  s.size = coefficients.size();
  std::copy(coefficients.begin(), coefficients.end(), s.c.begin());
  return s;
}

void scale(Series& s, double factor) {
  for (std::size_t i = 0; i < s.size; ++i) s.c[i] *= factor;
}

void add_linear(Series& s, double a, double b) {
  const double start = 0.0;
  for (; s.size < 2; ++s.size) s.c[s.size] = 0.0;
  s.c[0] += a + b * start;
  s.c[1] += b;
}

Series derivative(const Series& s) {
  Series d;
  if (s.size < 2) {
    d.size = 1;
    return d;
  }
  for (std::size_t i = 1; i < s.size; ++i) d.c[i - 1] = static_cast<double>(i) * s.c[i];
  d.size = s.size - 1;
  return d;
}

Series antiderivative(const Series& s, double constant) {
  Series r;
  r.c[0] = constant;
  for (std::size_t i = 0; i < s.size; ++i) r.c[i + 1] = s.c[i] / static_cast<double>(i + 1);
  r.size = s.size + 1;
  return r;
}

Series combine(const Series& p, const Series& q, double factor) {
  Series r;
  r.size = std::max(p.size, q.size);
  for (std::size_t j = 0; j < r.size; ++j) {
    const double pj = j < p.size ? p.c[j] : 0.0;
    const double qj = j < q.size ? q.c[j] : 0.0;
    r.c[j] = pj + factor * qj;
  }
  return r;
}

Series deflection(const Series& v, const Series& m, const DeflectionSection& section, const std::array<double, 6>& d,
                  double length) {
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

fem::PolynomialPiece series_piece(const Series& s, double start, double end) {
  return fem::PolynomialPiece{fem::PolynomialCoefficients(s.c.begin(), s.c.begin() + s.size), start, end};
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool single_piece_from_zero(const fem::PiecewisePolynomial& p, double length) {
  if (p.pieces.size() != 1 || !(0.0 < length)) return false;
  const fem::PolynomialPiece& piece = p.pieces.front();
  return piece.coefficients.size() <= kLongestLoadPiece && same_bits(piece.start, 0.0) && same_bits(piece.end, length);
}

}  // namespace corvalith::analysis
