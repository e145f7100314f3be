// Values, samples, extremes, roots, integrals and combinations of piecewise polynomials.

#include "corvalith/fem/piecewise_polynomial.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>
#include "polynomial/piecewise_polynomial_internal.hpp"
#include "polynomial/roots.hpp"

namespace corvalith::fem {
namespace {

// Coefficients run from the constant term upwards and are measured from the piece's own start, not
// from zero. Both pieces give 2 at x = 1, so the function is continuous, and it falls to 0 at x =
// 3.
PiecewisePolynomial two_pieces() {
  // 1 + x on [0, 1], then 2 − (x − 1) on [1, 3].
  return PiecewisePolynomial{{{{1.0, 1.0}, 0.0, 1.0}, {{2.0, -1.0}, 1.0, 3.0}}};
}

// With no pieces there is no domain. A lookup at a position then returns nothing, functions that
// must return a number give NaN, and those that return a list give an empty one.
TEST(PiecewisePolynomial, EmptyFunction) {
  const PiecewisePolynomial empty;
  EXPECT_FALSE(polynomial_value_at(empty, 0.0));
  EXPECT_TRUE(std::isnan(polynomial_value_at_start(empty)));
  EXPECT_TRUE(std::isnan(polynomial_value_at_end(empty)));
  EXPECT_TRUE(std::isnan(polynomial_integral(empty)));
  for (const PolynomialPoint& p : {polynomial_maximum(empty), polynomial_minimum(empty)}) {
    EXPECT_TRUE(std::isnan(p.x));
    EXPECT_TRUE(std::isnan(p.value));
  }
  EXPECT_TRUE(polynomial_samples(empty, 4).empty());
  EXPECT_TRUE(polynomial_zero_crossings(empty).empty());
}

TEST(PiecewisePolynomial, ValueAtBreakpointsAndEnds) {
  const PiecewisePolynomial f = two_pieces();
  EXPECT_EQ(polynomial_value_at(f, 0.5), 1.5);
  EXPECT_EQ(polynomial_value_at(f, 1.0), 2.0);  // the later piece at an interior breakpoint
  EXPECT_EQ(polynomial_value_at(f, 3.0), 0.0);  // the end of the last piece
  // The domain is closed and has no tolerance: the next double above 3 is already outside, and so
  // is -1e-300 at the other end.
  EXPECT_FALSE(polynomial_value_at(f, std::nextafter(3.0, 4.0)));
  EXPECT_FALSE(polynomial_value_at(f, -1e-300));
  // A NaN position fails every range comparison and must not end up in a piece.
  EXPECT_FALSE(polynomial_value_at(f, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(polynomial_value_at_start(f), 1.0);
  EXPECT_EQ(polynomial_value_at_end(f), 0.0);
}

TEST(PiecewisePolynomial, HornerPropagatesNonFiniteHigherCoefficients) {
  EXPECT_EQ(coefficients_value_at({}, 2.0), 0.0);
  // Horner's scheme works from the highest coefficient down: (3·2 + 2)·2 + 1 = 17.
  EXPECT_EQ(coefficients_value_at({1.0, 2.0, 3.0}, 2.0), 17.0);
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity times zero is NaN, so a broken coefficient shows even at t = 0, where returning the
  // constant term directly would hide it.
  EXPECT_TRUE(std::isnan(coefficients_value_at({1.0, inf}, 0.0)));
}

TEST(PiecewisePolynomial, SamplesRepeatSharedBreakpoints) {
  // Zero steps still give both ends of each piece, so two pieces make four samples and the
  // breakpoint at 1 appears twice. A function that jumps there would show both of its values.
  const auto samples = polynomial_samples(two_pieces(), 0);
  ASSERT_EQ(samples.size(), 4u);
  const std::vector<double> xs{0.0, 1.0, 1.0, 3.0};
  const std::vector<double> values{1.0, 2.0, 2.0, 0.0};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].x, xs[i]);
    EXPECT_EQ(samples[i].value, values[i]);
  }
  const auto fine = polynomial_samples(polynomial_single_piece({0.0, 1.0}, 0.3), 3);
  ASSERT_EQ(fine.size(), 4u);
  // Positions are the piece length times a fraction, computed in that order. The exact comparison
  // depends on it, because dividing differently could change the last bit.
  EXPECT_EQ(fine[1].x, 0.3 * (1.0 / 3.0));
  // The last sample must be the end itself and not a rounded neighbour, which would lie outside
  // the domain if it were larger.
  EXPECT_EQ(fine[3].x, 0.3);
}

struct ExtremeCase {
  const char* name;
  PiecewisePolynomial f;
  PolynomialPoint max;
  PolynomialPoint min;
};

TEST(PiecewisePolynomial, MaximumAndMinimum) {
  // On a tie the smallest x wins: (x − 1)² is 1 at both 0 and 2, and the maximum is reported at 0.
  // A piece without coefficients counts as zero, which makes it the maximum beside a piece of −1.
  // For 4x − x² the maximum comes from the derivative's root at 2.
  const std::vector<ExtremeCase> cases{
      {"constant: the start wins the tie", polynomial_single_piece({4.0}, 2.0), {0.0, 4.0}, {0.0, 4.0}},
      {"touching parabola", polynomial_single_piece({1.0, -2.0, 1.0}, 2.0), {0.0, 1.0}, {1.0, 0.0}},
      {"two pieces", two_pieces(), {1.0, 2.0}, {3.0, 0.0}},
      {"zero piece", PiecewisePolynomial{{{{}, 0.0, 1.0}, {{-1.0}, 1.0, 2.0}}}, {0.0, 0.0}, {1.0, -1.0}},
      {"interior maximum", polynomial_single_piece({0.0, 4.0, -1.0}, 3.0), {2.0, 4.0}, {0.0, 0.0}},
  };
  for (const ExtremeCase& c : cases) {
    const PolynomialPoint max = polynomial_maximum(c.f);
    const PolynomialPoint min = polynomial_minimum(c.f);
    EXPECT_EQ(max.x, c.max.x) << c.name;
    EXPECT_EQ(max.value, c.max.value) << c.name;
    EXPECT_EQ(min.x, c.min.x) << c.name;
    EXPECT_EQ(min.value, c.min.value) << c.name;
  }
}

TEST(PiecewisePolynomial, ExtremesWithAMemoAreThoseWithoutToTheBit) {
  // t(t − 1)(t − 2)(t − 3): its first derivative has three roots, its second two.
  const std::vector<double> w{0.0, -6.0, 11.0, -6.0, 1.0};
  // Adds a straight line, as when a deflection is measured from its chord. This shifts the first
  // derivative by a constant and leaves the second derivative unchanged, so the roots of the
  // second derivative can serve both functions.
  const auto with = [](std::vector<double> c, double c0, double c1) {
    c[0] += c0;
    c[1] += c1;
    return c;
  };
  std::vector<double> moved = w;
  moved[2] = 11.5;
  std::vector<double> turned = w;
  turned[3] = -2.0;  // a second derivative without roots
  // Each after the one before it in one memo: the same higher terms (kept and taken), then
  // the same terms on a shorter piece, other terms of degree two or three, fewer terms,
  // two pieces.
  const std::vector<std::pair<const char*, PiecewisePolynomial>> sequence{
      {"deflection", polynomial_single_piece(w, 3.5)},
      {"from its chord", polynomial_single_piece(with(w, -0.5, -0.25), 3.5)},
      {"shorter piece", polynomial_single_piece(with(w, -0.5, -0.25), 2.0)},
      {"moved curvature", polynomial_single_piece(with(moved, -0.5, -0.25), 3.5)},
      {"another cubic term", polynomial_single_piece(with(turned, -0.5, -0.25), 3.5)},
      {"cubic", polynomial_single_piece({0.0, -6.0, 11.0, -6.0}, 3.5)},
      {"two pieces", PiecewisePolynomial{{{w, 0.0, 1.5}, {with(w, 1.0, -2.0), 1.5, 3.5}}}},
      {"deflection again", polynomial_single_piece(w, 3.5)},
      {"another cubic term again", polynomial_single_piece(turned, 3.5)},
      {"deflection once more", polynomial_single_piece(w, 3.5)},
  };
  const auto same = [](const PolynomialPoint& a, const PolynomialPoint& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
  };
  // One memo lives through the whole sequence, so each function meets what the previous ones left
  // behind. A root kept from other coefficients or from a longer piece would make the result
  // differ from the search without a memo.
  CriticalPointMemo memo;
  for (const auto& [name, f] : sequence) {
    const PolynomialExtremes kept = polynomial_extremes(f, memo);
    const PolynomialExtremes plain = polynomial_extremes(f);
    EXPECT_TRUE(same(kept.minimum, plain.minimum)) << name;
    EXPECT_TRUE(same(kept.maximum, plain.maximum)) << name;
  }
  // Depth one keeps the second derivative's roots, where a deflection's and its chord's searches meet.
  const std::vector<double> critical = derivative_roots(std::vector<double>{-6.0, 22.0, -18.0, 4.0}, 3.5);
  ASSERT_EQ(critical.size(), 2u);
  // A new memo, so that what is read below comes from this one search alone.
  CriticalPointMemo fresh;
  polynomial_extremes(sequence.front().second, fresh);
  EXPECT_EQ(fresh.depths[1].count, 2u);
  EXPECT_EQ(fresh.depths[1].roots[0], critical[0]);
  EXPECT_EQ(fresh.depths[1].roots[1], critical[1]);
}

struct CrossingCase {
  const char* name;
  PiecewisePolynomial f;
  std::vector<double> crossings;
};

TEST(PiecewisePolynomial, ZeroCrossings) {
  // A crossing needs a change of sign inside a piece. A root at the start, a parabola that just
  // touches zero and a jump from 1 to −1 at a breakpoint all give none. The same holds for
  // two_pieces, which reaches zero only at the end of its domain.
  const std::vector<CrossingCase> cases{
      {"root at the start", polynomial_single_piece({0.0, 1.0}, 2.0), {}},
      {"x - 1 crosses at exactly 1", polynomial_single_piece({-1.0, 1.0}, 2.0), {1.0}},
      {"touching without sign change", polynomial_single_piece({1.0, -2.0, 1.0}, 2.0), {}},
      {"jump through zero at a breakpoint", PiecewisePolynomial{{{{1.0}, 0.0, 1.0}, {{-1.0}, 1.0, 2.0}}}, {}},
      {"two roots of a parabola", polynomial_single_piece({2.0, -3.0, 1.0}, 3.0), {1.0, 2.0}},
      {"one root per piece", two_pieces(), {}},
      {"cubic with three roots", polynomial_single_piece({-6.0, 11.0, -6.0, 1.0}, 4.0), {1.0, 2.0, 3.0}},
  };
  for (const CrossingCase& c : cases) {
    const auto found = polynomial_zero_crossings(c.f);
    // The sizes must match before the loop indexes both lists with one counter.
    ASSERT_EQ(found.size(), c.crossings.size()) << c.name;
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], c.crossings[i], 1e-12) << c.name;
  }
}

TEST(RealRoots, NearZeroCriticalPointIsTheRoot) {
  // (t − 1)³ − 3e-8·(t − 1): both critical points 1 ∓ 1e-4 lie within 1e-12·S of zero, the
  // ends have opposite signs, so the first critical point itself is reported.
  const std::vector<double> c{-1.0 + 3e-8, 3.0 - 3e-8, -3.0, 1.0};
  const auto critical = derivative_roots(c, 2.0);
  ASSERT_EQ(critical.size(), 2u);
  EXPECT_NEAR(critical[0], 1.0 - 1e-4, 1e-9);
  const auto roots = real_roots(c, 2.0);
  // Solved exactly, the cubic has three roots, 1 and 1 ∓ 1.73e-4. They are too close together to
  // tell apart at this tolerance, so a single one is reported, equal to the first critical point
  // to the last bit.
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0], critical[0]);
}

// Input that cannot have an isolated root gives an empty list and not an error: no varying term,
// an interval of zero or NaN length, coefficients that are all zero, or a NaN among them.
TEST(RealRoots, DegenerateInputsHaveNoRoots) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(real_roots({}, 1.0).empty());
  EXPECT_TRUE(real_roots({1.0}, 1.0).empty());
  EXPECT_TRUE(real_roots({-1.0, 1.0}, 0.0).empty());
  EXPECT_TRUE(real_roots({-1.0, 1.0}, nan).empty());
  EXPECT_TRUE(real_roots({0.0, 0.0, 0.0}, 1.0).empty());
  EXPECT_TRUE(real_roots({nan, 1.0}, 1.0).empty());
  // The degree-one term is negligible against the constant: nothing of degree one is left.
  EXPECT_TRUE(real_roots({1.0, 1e-13}, 1.0).empty());
  EXPECT_TRUE(derivative_roots({5.0}, 1.0).empty());
  // The derivative is −2 + 2t, whose root at 1 lies inside [0, 3].
  const auto d = derivative_roots({0.0, -2.0, 1.0}, 3.0);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], 1.0);
}

TEST(RealRoots, DegreesBeyondTheStackRoomAndOneSignedCoefficients) {
  // t¹⁷ − 1 on [0, 2]: more coefficients than the search keeps on the stack.
  std::vector<double> high(18, 0.0);
  high.front() = -1.0;
  high.back() = 1.0;
  const auto roots = real_roots(high, 2.0);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0], 1.0);
  // (t² − 1)·t¹⁶ written out: the derivative's one sign change is found through the heap as well.
  std::vector<double> wide(19, 0.0);
  wide[16] = -1.0;
  wide[18] = 1.0;
  const auto critical = derivative_roots(wide, 2.0);
  ASSERT_EQ(critical.size(), 1u);
  // The derivative 18t¹⁷ − 16t¹⁵ vanishes where t² = 16/18, near 0.943. It is also zero at t = 0,
  // but that is the start of the interval and is not reported, hence the single root.
  EXPECT_NEAR(critical[0], std::sqrt(16.0 / 18.0), 1e-15);
  // No two coefficients of opposite signs: nothing changes sign for t ≥ 0.
  for (const std::vector<double>& c :
       {std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{-1.0, -0.0, -2.0, -1e-3}}) {
    EXPECT_TRUE(real_roots(c, 5.0).empty());
  }
}

TEST(PiecewisePolynomial, IntegralAndAntiderivative) {
  const PiecewisePolynomial f = two_pieces();
  // The first piece contributes 1 + 0.5 = 1.5 and the second, over its length of 2, contributes 4
  // − 2 = 2.
  EXPECT_EQ(polynomial_integral(f), 1.5 + 2.0);
  const PiecewisePolynomial a = polynomial_antiderivative(f, 10.0);
  ASSERT_EQ(a.pieces.size(), 2u);
  EXPECT_EQ(a.pieces[0].coefficients, (std::vector<double>{10.0, 1.0, 0.5}));
  // Each piece starts from the value the previous one ended with, which keeps the antiderivative
  // continuous: 10 + 1.5 = 11.5 here, and 13.5 at the end.
  EXPECT_EQ(a.pieces[1].coefficients, (std::vector<double>{11.5, 2.0, -0.5}));
  EXPECT_EQ(polynomial_value_at_end(a), 13.5);
  // An empty coefficient list integrates to the constant alone.
  EXPECT_EQ(coefficients_antiderivative({}, 3.0), (std::vector<double>{3.0}));
}

TEST(PiecewisePolynomial, IntegralIsTheAntiderivativeAtTheEndToTheBit) {
  const double third = 1.0 / 3.0;
  // The second function has an empty piece and a coefficient of −0.0, so its integral is a zero
  // whose sign matters. The third mixes magnitudes from 1e-9 to 2.5e4 over uneven pieces, where
  // summing in another order would change the last bits.
  const std::vector<PiecewisePolynomial> functions{
      two_pieces(),
      PiecewisePolynomial{{{{}, 0.0, 0.7}, {{-0.0}, 0.7, 1.1}}},
      PiecewisePolynomial{{{{0.1, -third, 7e3, 1e-9, -2.2, 0.3, 5e-5, third}, 0.0, 0.37},
                           {{third, 2.5e4, -1e-7}, 0.37, 2.91},
                           {{-1.1, 0.0, 0.0, 4.4}, 2.91, 6.0}}},
  };
  for (const PiecewisePolynomial& f : functions) {
    const double expected = polynomial_value_at_end(polynomial_antiderivative(f, 0.0));
    // The sign is checked separately because the equality below treats 0.0 and −0.0 as the same.
    EXPECT_EQ(std::signbit(polynomial_integral(f)), std::signbit(expected));
    EXPECT_EQ(polynomial_integral(f), expected);
    // The integral of the antiderivative, formed without it, has its bits too.
    for (const double c : {0.0, -0.0, 2.5}) {
      const double twice = polynomial_integral(polynomial_antiderivative(f, c));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(polynomial_antiderivative_integral(f, c)),
                std::bit_cast<std::uint64_t>(twice))
          << c;
    }
  }
  EXPECT_TRUE(std::isnan(polynomial_antiderivative_integral(PiecewisePolynomial{}, 1.0)));
}

TEST(PiecewisePolynomial, DerivativeScaleAndLinearTerm) {
  const PiecewisePolynomial f{{{{4.0}, 0.0, 1.0}, {{1.0, 2.0, 3.0}, 1.0, 2.0}, {{}, 2.0, 3.0}}};
  const PiecewisePolynomial d = polynomial_derivative(f);
  // A constant piece and an empty one both differentiate to a single zero coefficient, so each
  // piece of the derivative has at least one. Piece bounds carry over unchanged.
  EXPECT_EQ(d.pieces[0].coefficients, (std::vector<double>{0.0}));
  EXPECT_EQ(d.pieces[1].coefficients, (std::vector<double>{2.0, 6.0}));
  EXPECT_EQ(d.pieces[2].coefficients, (std::vector<double>{0.0}));
  EXPECT_EQ(d.pieces[1].start, 1.0);

  const PiecewisePolynomial s = polynomial_scale(f, -2.0);
  EXPECT_EQ(s.pieces[1].coefficients, (std::vector<double>{-2.0, -4.0, -6.0}));
  // Scaling leaves an empty piece empty, unlike the derivative above.
  EXPECT_TRUE(s.pieces[2].coefficients.empty());

  const PiecewisePolynomial l = polynomial_add_linear(f, 1.0, 0.5);
  EXPECT_EQ(l.pieces[0].coefficients, (std::vector<double>{5.0, 0.5}));
  EXPECT_EQ(l.pieces[1].coefficients, (std::vector<double>{2.5, 2.5, 3.0}));
  EXPECT_EQ(l.pieces[2].coefficients, (std::vector<double>{2.0, 0.5}));
}

TEST(PiecewisePolynomial, CombineOnTheUnionOfDomains) {
  const PiecewisePolynomial p = polynomial_single_piece({0.0, 1.0}, 1.0);  // x on [0, 1]
  const PiecewisePolynomial q{{{{1.0, 0.0, 1.0}, 0.5, 2.0}}};              // 1 + (x − 0.5)² on [0.5, 2]
  // Computes p + 2q. The pieces break at every bound of either function, here 0, 0.5, 1 and 2, and
  // outside its own domain a function counts as zero.
  const PiecewisePolynomial r = polynomial_combine(p, q, 2.0);
  ASSERT_EQ(r.pieces.size(), 3u);
  EXPECT_EQ(r.pieces[0], (PolynomialPiece{{0.0, 1.0}, 0.0, 0.5}));
  // From 0.5 onwards p reads 0.5 + t in the new local coordinate, and 2q adds 2 + 2t², which gives
  // 2.5, 1 and 2.
  EXPECT_EQ(r.pieces[1], (PolynomialPiece{{2.5, 1.0, 2.0}, 0.5, 1.0}));
  // q re-expanded about 1: 1.25 + (x − 1) + (x − 1)².
  EXPECT_EQ(r.pieces[2], (PolynomialPiece{{2.5, 2.0, 2.0}, 1.0, 2.0}));

  // A gap between the domains becomes a zero piece.
  const PiecewisePolynomial gap = polynomial_combine(p, PiecewisePolynomial{{{{3.0}, 2.0, 3.0}}}, 1.0);
  ASSERT_EQ(gap.pieces.size(), 3u);
  EXPECT_TRUE(gap.pieces[1].coefficients.empty());
  EXPECT_EQ(gap.pieces[1].start, 1.0);
  EXPECT_EQ(gap.pieces[2].coefficients, (std::vector<double>{3.0}));
}

}  // namespace
}  // namespace corvalith::fem
