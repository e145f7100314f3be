// The magnitude bound of a function never falls below what the extremes search finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The magnitude the extremes search reports: what a bound must never fall below.
double searched_magnitude(const PiecewisePolynomial& p) {
  const PolynomialExtremes e = polynomial_extremes(p);
  return std::max(std::fabs(e.minimum.value), std::fabs(e.maximum.value));
}

// Random pieces of degree up to five, some far from the origin and short, some with
// coefficients of very different sizes, some with nearly cancelling terms, some so
// small that the values are subnormal numbers.
PiecewisePolynomial random_function(std::mt19937_64& random) {
  const double scales[] = {1.0, 1.0, 1e-300, 1e-316};
  const double scale = scales[std::uniform_int_distribution<int>(0, 3)(random)];
  std::uniform_int_distribution<int> pieces(1, 3);
  std::uniform_int_distribution<int> sizes(0, 6);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponents(-6, 6);
  PiecewisePolynomial p;
  double start = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 1e7 * std::fabs(unit(random)) : 0.0;
  for (int k = pieces(random); k > 0; --k) {
    const double length = std::pow(10.0, exponents(random) / 2.0) * (0.1 + std::fabs(unit(random)));
    PolynomialCoefficients c;
    for (int i = sizes(random); i > 0; --i) c.push_back(unit(random) * std::pow(10.0, exponents(random)) * scale);
    p.pieces.push_back({c, start, start + length});
    start += length;
  }
  return p;
}

TEST(PolynomialMagnitudeBound, NeverBelowWhatTheSearchFinds) {
  // One fixed sample of functions, the same in every run: the count asserted below is a count over it.
  std::mt19937_64 random(20261216);
  int shown = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const PiecewisePolynomial p = random_function(random);
    const double found = searched_magnitude(p);
    ASSERT_TRUE(std::isfinite(found));
    if (found > 0.0) {
      EXPECT_FALSE(polynomial_magnitude_within(p, std::nextafter(found, 0.0))) << "trial " << trial;
      EXPECT_FALSE(polynomial_magnitude_within(p, found * 0.999)) << "trial " << trial;
    }
    shown += polynomial_magnitude_within(p, found * (1.0 + 1e-6));
  }
  // Most functions are shown within a millionth above their largest magnitude.
  EXPECT_GT(shown, 15000);
}

struct TightCase {
  const char* name;
  PiecewisePolynomial f;
  double magnitude;  // the largest |f|, exact
};

TEST(PolynomialMagnitudeBound, HalvingTightensTheBoundToTheExtreme) {
  // A uniformly loaded simply supported beam's deflection t − 2t³ + t⁴ on [0, 1] (largest 5/16
  // at ½), on a long span and shifted along a member; its Bernstein coefficients alone
  // reach ½. The moment of a fixed-end beam, t(1 − t) − 1/6 (largest 1/6 at both ends).
  const PolynomialCoefficients beam{0.0, 1.0, 0.0, -2.0, 1.0};
  PolynomialCoefficients span;
  for (std::size_t i = 0; i < beam.size(); ++i) span.push_back(beam[i] * 1e-3 / std::pow(6.0, double(i)));
  const std::vector<TightCase> cases{
      {"deflection", polynomial_single_piece(beam, 1.0), 5.0 / 16.0},
      {"deflection on six metres", polynomial_single_piece(span, 6.0), 5e-3 / 16.0},
      {"shifted deflection", PiecewisePolynomial{{{beam, 40.0, 41.0}}}, 5.0 / 16.0},
      {"fixed-end moment", polynomial_single_piece({-1.0 / 6.0, 1.0, -1.0}, 1.0), 1.0 / 6.0},
      {"two pieces", PiecewisePolynomial{{{{1.0, -1.0}, 0.0, 1.0}, {beam, 1.0, 2.0}}}, 1.0},
  };
  for (const TightCase& c : cases) {
    EXPECT_TRUE(polynomial_magnitude_within(c.f, c.magnitude * (1.0 + 1e-4))) << c.name;
    EXPECT_FALSE(polynomial_magnitude_within(c.f, c.magnitude * (1.0 - 1e-9))) << c.name;
  }
}

struct UnknownCase {
  const char* name;
  PiecewisePolynomial f;
  double limit;
  bool within;
};

TEST(PolynomialMagnitudeBound, ShowsNothingItCannotBound) {
  const PolynomialCoefficients degree_eight{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-9};
  const std::vector<UnknownCase> cases{
      {"empty function", PiecewisePolynomial{}, 1.0, false},
      {"piece without coefficients is zero", PiecewisePolynomial{{{{}, 0.0, 1.0}}}, 0.0, true},
      {"NaN limit", polynomial_single_piece({1.0}, 1.0), nan, false},
      {"negative limit", polynomial_single_piece({0.0}, 1.0), -1.0, false},
      {"infinite limit", polynomial_single_piece({1.0, 2.0}, 1.0), inf, true},
      {"NaN coefficient", polynomial_single_piece({0.0, nan}, 1.0), 1e300, false},
      {"infinite coefficient", polynomial_single_piece({inf}, 1.0), 1e300, false},
      {"reversed piece", PiecewisePolynomial{{{{1.0}, 1.0, 0.0}}}, 2.0, false},
      {"NaN end", PiecewisePolynomial{{{{1.0}, 0.0, nan}}}, 2.0, false},
      {"degree beyond the bound's room", polynomial_single_piece(degree_eight, 1.0), 2.0, false},
      {"an end above the limit", polynomial_single_piece({0.0, 1.0}, 2.0), 1.5, false},
  };
  for (const UnknownCase& c : cases) EXPECT_EQ(polynomial_magnitude_within(c.f, c.limit), c.within) << c.name;
}

}  // namespace
}  // namespace corvalith::fem
