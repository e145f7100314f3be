// An element's load functions for each load kind, and one-piece builds against the general one.

#include "corvalith/fem/member_load_functions.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>
#include "member_loads/member_load_functions_internal.hpp"

namespace corvalith::fem {
namespace {

double at(const PiecewisePolynomial& p, double x) {
  // A position outside the pieces has no value, and value() then throws, so a wrong position fails
  // the test instead of yielding a number.
  return polynomial_value_at(p, x).value();
}

TEST(MemberLoadFunctions, NoLoadsGiveOneZeroPieceEach) {
  const MemberLoadFunctions f = member_load_polynomials({}, 3.0);
  ASSERT_EQ(f.n.pieces.size(), 1u);
  // The coefficient lists keep their full length even when all are zero. A load varying linearly
  // along the element integrates to degree two in n and v and to degree three in m, hence three
  // and four coefficients.
  EXPECT_EQ(f.n.pieces[0].coefficients, (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(f.m.pieces[0].coefficients, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(f.v.pieces[0].end, 3.0);
  EXPECT_EQ(f.length, 3.0);
  EXPECT_EQ(f.n_end, 0.0);
  EXPECT_EQ(f.v_end, 0.0);
  EXPECT_EQ(f.m_end, 0.0);
  EXPECT_EQ(f.thermal_strain, 0.0);
  EXPECT_EQ(f.thermal_curvature, 0.0);
}

// Every value of the functions as its bits, pieces first: a zero's sign shows too.
std::vector<std::uint64_t> function_bits(const MemberLoadFunctions& f) {
  std::vector<std::uint64_t> bits;
  // Bits also make a NaN equal to an identical NaN, which the infinite and NaN lengths below
  // depend on. Compared as doubles, those cases could never match.
  const auto add = [&](double v) { bits.push_back(std::bit_cast<std::uint64_t>(v)); };
  for (const PiecewisePolynomial* p : {&f.n, &f.v, &f.m}) {
    add(static_cast<double>(p->pieces.size()));
    for (const PolynomialPiece& piece : p->pieces) {
      add(piece.start);
      add(piece.end);
      add(static_cast<double>(piece.coefficients.size()));
      for (const double c : piece.coefficients) add(c);
    }
  }
  for (const double v : {f.length, f.n_end, f.v_end, f.m_end, f.thermal_strain, f.thermal_curvature}) add(v);
  return bits;
}

// The general functions with the coefficients and values of the single piece in their place.
MemberLoadFunctions with_one_piece(MemberLoadFunctions general, const OnePieceLoadFunctions& one) {
  general.n.pieces[0].coefficients.assign(one.n.begin(), one.n.end());
  general.v.pieces[0].coefficients.assign(one.v.begin(), one.v.end());
  general.m.pieces[0].coefficients.assign(one.m.begin(), one.m.end());
  general.n_end = one.n_end;
  general.v_end = one.v_end;
  general.m_end = one.m_end;
  general.thermal_strain = one.thermal_strain;
  general.thermal_curvature = one.thermal_curvature;
  return general;
}

// No loads take a shortcut, and so does a thermal load of nothing, which adds no breakpoint and nothing to
// any value: both give the bits of the general way at any length, and so does the single piece of no loads.
TEST(MemberLoadFunctions, NoLoadsGiveTheBitsOfTheGeneralConstruction) {
  // A list that is not empty but adds nothing, to be compared with the empty list.
  const std::vector<LocalMemberLoad> nothing{LocalThermalLoad{0.0, 0.0}};
  // The extreme, negative and non-finite lengths are here because a shortcut that wrote plain
  // zeros would differ from real arithmetic on them, for instance where zero times infinity gives
  // NaN.
  for (const double length :
       {3.0, 1e-9, 0.1 + 0.2, 1e9, 7.25e-3, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    const MemberLoadFunctions general = member_load_functions_by_breakpoints({}, length);
    EXPECT_EQ(function_bits(member_load_polynomials({}, length)),
              function_bits(member_load_polynomials(nothing, length)))
        << length;
    EXPECT_EQ(function_bits(member_load_polynomials({}, length)), function_bits(general)) << length;
    const std::optional<OnePieceLoadFunctions> one = one_piece_load_functions({}, length);
    ASSERT_TRUE(one.has_value()) << length;
    EXPECT_EQ(function_bits(with_one_piece(general, *one)), function_bits(general)) << length;
  }
}

// Loads without a position inside the element make one piece the short way, with the general way's bits.
TEST(MemberLoadFunctions, OnePieceLoadsGiveTheBitsOfTheGeneralConstruction) {
  // The sets include negative zeros, loads exactly at either end, a force 1e-13 from the start and
  // a distributed load reaching past both ends. The force at 2.0 in the last set lies inside
  // length 4 but beyond length 0.3, so the same load is tried in both situations.
  const std::vector<std::vector<LocalMemberLoad>> load_sets{
      {},
      {LocalThermalLoad{0.0, 0.0}},
      {LocalDistributedLoad{0.0, 4.0, 0.0, 0.0, -8e3, -8e3}},
      {LocalDistributedLoad{0.0, 4.0, 1e3, -2.5e3, -3e3, -9.1e3}, LocalThermalLoad{1.2e-4, -3e-3},
       LocalThermalLoad{-0.0, 7e-5}},
      {LocalDistributedLoad{0.0, 4.0, -0.0, -0.0, -0.0, -0.0}},
      {LocalPointForce{0.0, 1e3, -5e3}, LocalPointForce{4.0, -0.0, 2e3}, LocalPointMoment{4.0, 7e2},
       LocalPointMoment{0.0, -1.5e3}},
      {LocalPointForce{1e-13, 1.0, 1.0}, LocalDistributedLoad{-1.0, 9.0, 0.0, 0.0, 1.0, 3.0}},
      {LocalPointForce{2.0, 1.0, 1.0}},
  };
  for (std::size_t k = 0; k < load_sets.size(); ++k) {
    // The third length is a few units in the last place below 4, which leaves loads placed at 4.0
    // just past the end. At 1e9 those positions fall well inside the element instead.
    for (const double length : {4.0, 0.1 + 0.2, 4.0 - 1e-15, 1e9}) {
      const MemberLoadFunctions general = member_load_functions_by_breakpoints(load_sets[k], length);
      EXPECT_EQ(function_bits(member_load_functions(load_sets[k], length)), function_bits(general))
          << "load set " << k << ", length " << length;
      // The coefficients alone, in the pieces the general way makes.
      const std::optional<OnePieceLoadFunctions> one = one_piece_load_functions(load_sets[k], length);
      // The short way must give a result exactly when the general way needs one piece. It may
      // neither refuse such a case nor accept one with an interior breakpoint.
      ASSERT_EQ(one.has_value(), general.n.pieces.size() == 1) << "load set " << k << ", length " << length;
      if (!one) continue;
      EXPECT_EQ(function_bits(with_one_piece(general, *one)), function_bits(general))
          << "load set " << k << ", length " << length;
    }
  }
  // A moment halfway along the element splits it in two, so there is no single piece to return.
  EXPECT_FALSE(one_piece_load_functions(std::vector<LocalMemberLoad>{LocalPointMoment{2.0, 1.0}}, 4.0).has_value());
}

// The functions accumulate from the start: v is the integral of the transverse load and m the
// integral of v. With q = -1500 and l = 4 this gives v_end = -6000, m_end = -12000 and n_end =
// 800.
TEST(MemberLoadFunctions, UniformLoad) {
  const double q = -1500.0, l = 4.0;
  const std::vector<LocalMemberLoad> loads{LocalDistributedLoad{0.0, l, 200.0, 200.0, q, q}};
  const MemberLoadFunctions f = member_load_polynomials_ext(loads, l);
  EXPECT_EQ(f.v_end, q * l);
  EXPECT_EQ(f.m_end, q * l * l / 2.0);
  EXPECT_EQ(f.n_end, 200.0 * l);
  EXPECT_DOUBLE_EQ(at(f.m, 1.0), q / 2.0);
  EXPECT_DOUBLE_EQ(at(f.v, 3.0), 3.0 * q);
}

TEST(MemberLoadFunctions, LinearlyVaryingPartialLoad) {
  // 0 at x = 1 rising to 300 N/m at x = 3 on a 4 m member.
  const std::vector<LocalMemberLoad> loads{LocalDistributedLoad{1.0, 3.0, 0.0, 0.0, 0.0, 300.0}};
  const MemberLoadFunctions f = member_load_polynomials_ext(loads, 4.0);
  EXPECT_EQ(member_load_breakpoints(loads, 4.0), (std::vector<double>{0.0, 1.0, 3.0, 4.0}));
  EXPECT_EQ(at(f.v, 0.5), 0.0);
  // The load grows by 150 N/m per metre, so one metre into it the triangle's area is 0.5·1·150 =
  // 75. At the end the whole triangle counts, 0.5·2·300 = 300.
  EXPECT_DOUBLE_EQ(at(f.v, 2.0), 0.5 * 1.0 * 150.0);
  EXPECT_DOUBLE_EQ(f.v_end, 300.0);
  // The resultant acts 2/3 along the loaded interval, at x = 7/3.
  EXPECT_NEAR(f.m_end, 300.0 * (4.0 - 7.0 / 3.0), 1e-9);
}

TEST(MemberLoadFunctions, PointLoadsAndMoments) {
  const double l = 2.0;
  struct Case {
    const char* name;
    std::vector<LocalMemberLoad> loads;
    std::vector<double> breakpoints;
    // Shear is sampled at 0.9 and 1.1, on either side of mid-span on this element of length 2, so
    // a jump at x = 1 shows as two different values.
    double v_mid_left, v_mid_right, m_end, v_end;
  };
  // A force at the end appears only in v_end, since no piece lies beyond it, while a force at the
  // start acts over the full length: 10·2 = 20. A positive point moment lowers m by its own
  // amount.
  const std::vector<Case> cases{
      {"force at mid-span", {LocalPointForce{1.0, 0.0, -10.0}}, {0.0, 1.0, 2.0}, 0.0, -10.0, -10.0, -10.0},
      {"force at the end", {LocalPointForce{l, 0.0, -10.0}}, {0.0, 2.0}, 0.0, 0.0, 0.0, -10.0},
      {"force within 1e-12·L of the end",
       {LocalPointForce{l * (1.0 - 1e-13), 0.0, -10.0}},
       {0.0, 2.0},
       0.0,
       0.0,
       0.0,
       -10.0},
      {"force at the start", {LocalPointForce{0.0, 0.0, 10.0}}, {0.0, 2.0}, 10.0, 10.0, 20.0, 10.0},
      {"moment at mid-span", {LocalPointMoment{1.0, 5.0}}, {0.0, 1.0, 2.0}, 0.0, 0.0, -5.0, 0.0},
      {"two forces 1e-13·L apart",
       {LocalPointForce{0.5, 0.0, 1.0}, LocalPointForce{0.5 + 2e-13, 0.0, 1.0}},
       {0.0, 0.5, 2.0},
       2.0,
       2.0,
       3.0,
       2.0},
  };
  for (const Case& c : cases) {
    // Names the failing row, since all cases share the same assertions.
    SCOPED_TRACE(c.name);
    const MemberLoadFunctions f = member_load_polynomials(c.loads, l);
    EXPECT_EQ(member_load_breakpoints(c.loads, l), c.breakpoints);
    EXPECT_EQ(at(f.v, 0.9), c.v_mid_left);
    EXPECT_EQ(at(f.v, 1.1), c.v_mid_right);
    // This also shows that a merged load acts from the shared breakpoint. Two unit forces at 0.5
    // give 2·1.5 = 3, whereas the second at its own position would give 2e-13 less, far more than
    // this comparison tolerates.
    EXPECT_DOUBLE_EQ(f.m_end, c.m_end);
    EXPECT_EQ(f.v_end, c.v_end);
    EXPECT_EQ(f.n_end, 0.0);
  }
}

// More loads than the short lists hold and than the short sort takes, in no order: the pieces still
// start at the breakpoints in ascending order, one per distinct position.
TEST(MemberLoadFunctions, ManyPointLoadsInAnyOrder) {
  const double l = 26.0;
  // No count may be a multiple of 11, since the positions below step through the remainders by 11.
  // The largest must also stay under the length of 26, so that every force lies inside the
  // element.
  for (const std::size_t count : {3u, 5u, 21u, 25u}) {
    SCOPED_TRACE(count);
    std::vector<LocalMemberLoad> loads;
    std::vector<double> expected{0.0};
    for (std::size_t k = 0; k < count; ++k) {
      // Because 11 shares no factor with the count, the remainders visit each position from 1 to
      // count exactly once. For count 3 the order is 1, 3, 2.
      loads.push_back(LocalPointForce{static_cast<double>((k * 11) % count + 1), 0.0, 1.0});
      expected.push_back(static_cast<double>(k + 1));
    }
    loads.push_back(LocalPointForce{3.0, 0.0, 1.0});  // a repeated position adds no breakpoint
    expected.push_back(l);
    const MemberLoadFunctions f = member_load_polynomials(loads, l);
    EXPECT_EQ(member_load_breakpoints(loads, l), expected);
    // There is one piece fewer than there are breakpoints. For count 3 the breakpoints are 0, 1,
    // 2, 3 and 26, which makes four pieces.
    ASSERT_EQ(f.v.pieces.size(), expected.size() - 1);
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
      EXPECT_EQ(f.v.pieces[i].start, expected[i]);
      EXPECT_EQ(f.v.pieces[i].end, expected[i + 1]);
    }
    // The repeated force adds no breakpoint but still counts in the sum: three unit forces and the
    // extra one give 4.
    EXPECT_EQ(f.v_end, static_cast<double>(count + 1));
  }
}

TEST(MemberLoadFunctions, ThermalLoadsOnlyFillTheSums) {
  const std::vector<LocalMemberLoad> loads{LocalThermalLoad{1e-4, 2e-3}, LocalThermalLoad{1e-4, -1e-3}};
  const MemberLoadFunctions f = member_load_functions(loads, 5.0);
  // Strains and curvatures of several thermal loads add up. Exact comparison works because 2e-3
  // and 1e-3 are stored as doubles exactly a factor of two apart, so their difference has no
  // rounding.
  EXPECT_EQ(f.thermal_strain, 2e-4);
  EXPECT_EQ(f.thermal_curvature, 1e-3);
  EXPECT_EQ(f.n.pieces.size(), 1u);
  EXPECT_EQ(f.m_end, 0.0);
}

// The query describes the load over one interval between breakpoints, as a value at the interval's
// start and a slope for each direction. The load from 2 to 3 is absent on [0, 1] and is a constant
// 10 with slope 0 on [2, 2.5].
TEST(MemberLoadFunctions, DistributedLoadOutsideAnIntervalContributesNothing) {
  const std::vector<LocalMemberLoad> loads{LocalDistributedLoad{2.0, 3.0, 0.0, 0.0, 10.0, 10.0}};
  const auto [px, py] = distributed_load_at(loads, 0.0, 1.0);
  EXPECT_EQ(py, (std::array<double, 2>{0.0, 0.0}));
  const auto inside = distributed_load_at(loads, 2.0, 2.5);
  EXPECT_EQ(inside.second, (std::array<double, 2>{10.0, 0.0}));
  (void)px;
}

TEST(MemberLoadFunctions, ScalingAndFiniteness) {
  // Scaling multiplies the intensities and leaves the positions 1.0 and 2.0 alone, so a load case
  // factor cannot move a load along the element.
  const LocalMemberLoad scaled = scale_member_load(LocalDistributedLoad{1.0, 2.0, 1.0, 2.0, 3.0, 4.0}, -2.0);
  EXPECT_EQ(std::get<LocalDistributedLoad>(scaled), (LocalDistributedLoad{1.0, 2.0, -2.0, -4.0, -6.0, -8.0}));
  EXPECT_EQ(std::get<LocalPointMoment>(scale_member_load(LocalPointMoment{0.5, 3.0}, 2.0)),
            (LocalPointMoment{0.5, 6.0}));
  EXPECT_EQ(std::get<LocalThermalLoad>(scale_member_load(LocalThermalLoad{1.0, 2.0}, 0.5)),
            (LocalThermalLoad{0.5, 1.0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(member_load_is_finite(LocalPointForce{1.0, 2.0, 3.0}));
  // One non-finite field is enough to reject a load, whether it is a position, as here, or a
  // magnitude, as in the next two checks.
  EXPECT_FALSE(member_load_is_finite(LocalPointForce{nan, 2.0, 3.0}));
  EXPECT_FALSE(member_load_is_finite(LocalDistributedLoad{0.0, 1.0, 0.0, 0.0, 0.0, INFINITY}));
  EXPECT_FALSE(member_load_is_finite(LocalThermalLoad{0.0, nan}));
  // A thermal load acts on the whole element and has no position, which is why it never introduces
  // a breakpoint.
  EXPECT_TRUE(member_load_positions(LocalThermalLoad{}).empty());
}

}  // namespace
}  // namespace corvalith::fem
