// Properties of every shape family, built-up parts turned and placed, and the orientation-aware getters.

#include "corvalith/core/section_properties.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "sections/built_up.hpp"
#include "sections/section_properties_internal.hpp"
#include "sections/shape_families.hpp"

namespace corvalith::core {
namespace {

// Checks the areas, second moments, shear areas, bounding boxes and centroids of section shapes
// against values worked out separately in the tests. Simple shapes use closed formulas, rolled
// profiles use rectangles plus numerically integrated root fillets, and sloped flanges use a
// closed integral. Later tests turn, flip and place single parts, then join them into built-up
// sections, where parallel-axis sums give the expected values. The last test reads a section
// through getters that swap axes when it is turned by 90 degrees. Tolerance checks are used where
// rounding may differ, and exact equality where the result or the order of operations is fixed.
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Relative closeness for values computed along a different road than the code's.
void expect_close(double expected, double actual, double rel, const std::string& what) {
  // The tolerance scales with the size of the expected value, so 0.03 at 1e-14 allows 3e-16. The
  // tiny constant keeps it above zero when the expected value is zero.
  EXPECT_NEAR(expected, actual, std::abs(expected) * rel + 1e-300) << what;
}

// A root-fillet spandrel integrated numerically, slice by slice parallel to one
// face, so that the closed formulas of the code are checked independently.
struct Spandrel {
  double area;
  double offset;  // centroid distance from each face
  double own;     // second moment about its own centroidal axis
};

// The spandrel is the area between two perpendicular faces and an arc of radius r that touches
// both. It is as wide as r at the face and shrinks to nothing at distance r. Its symmetry lets one
// offset serve both faces.
Spandrel numeric_spandrel(double r) {
  const int n = 200000;
  const double dy = r / n;
  double area = 0.0, first = 0.0, second = 0.0;
  for (int i = 0; i < n; ++i) {
    // Sampling the middle of each slice gives the midpoint rule, whose error falls with the square
    // of the slice height; 200000 slices leave room for the 1e-9 tolerance used later.
    const double y = (i + 0.5) * dy;  // distance from the face
    const double width = r - std::sqrt(r * r - (r - y) * (r - y));
    area += width * dy;
    first += width * y * dy;
    second += width * y * y * dy;
  }
  const double offset = first / area;
  // The sums are taken about the face, so the parallel-axis term is subtracted to reach the
  // spandrel's own centroidal axis.
  return {area, offset, second - area * offset * offset};
}

// The second argument is the dimension at right angles to the axis. Swapping the arguments gives
// the moment about the other axis, as in rect_own(tf, b) for a flange about the vertical axis.
double rect_own(double w, double h) {
  return w * h * h * h / 12.0;
}

TEST(SectionProperties, ClosedFormulaShapes) {
  struct Case {
    std::string name;
    SectionShape shape;
    double area, inertia_h, inertia_v, width, height, shear_v, shear_h;
  };
  const double d = 0.2, hd = 0.1, ht = 0.005, hi = hd - 2 * ht;
  const double hollow_circle_area = kPi / 4 * (hd * hd - hi * hi);
  const double hr_area = 0.1 * 0.05 - 0.09 * 0.04;
  // The shear areas are fixed shares of the area: 5/6 for the rectangle (0.03 gives 0.025), 0.9
  // for the circle and 2/π for the hollow circle. The hollow rectangle divides its area by side
  // length: with sides 0.05 and 0.1, two thirds go to the vertical direction and one third to the
  // horizontal.
  const std::vector<Case> cases = {
      {"rectangle", RectangularShape{0.1, 0.3}, 0.03, 0.1 * 0.027 / 12, 0.3 * 0.001 / 12, 0.1, 0.3, 0.025, 0.025},
      {"circle", CircularShape{d}, kPi * d * d / 4, kPi * std::pow(d, 4) / 64, kPi * std::pow(d, 4) / 64, d, d,
       0.9 * kPi * d * d / 4, 0.9 * kPi * d * d / 4},
      {"hollow rectangle", HollowRectangularShape{0.05, 0.1, 0.005}, hr_area,
       (0.05 * 0.001 - 0.04 * std::pow(0.09, 3)) / 12, (0.1 * std::pow(0.05, 3) - 0.09 * std::pow(0.04, 3)) / 12, 0.05,
       0.1, hr_area * 2 / 3, hr_area / 3},
      {"hollow circle", HollowCircularShape{hd, ht}, hollow_circle_area, kPi / 64 * (std::pow(hd, 4) - std::pow(hi, 4)),
       kPi / 64 * (std::pow(hd, 4) - std::pow(hi, 4)), hd, hd, 2 * hollow_circle_area / kPi,
       2 * hollow_circle_area / kPi},
  };
  for (const Case& c : cases) {
    const SectionProperties p = section_properties(c.shape);
    expect_close(c.area, p.area, 1e-14, c.name + " area");
    expect_close(c.inertia_h, p.inertia_horizontal, 1e-13, c.name + " inertia_horizontal");
    expect_close(c.inertia_v, p.inertia_vertical, 1e-13, c.name + " inertia_vertical");
    ASSERT_TRUE(p.geometry) << c.name;
    // Box and centroid are compared exactly because they come straight from one dimension, and
    // halving a double of this size does not round.
    EXPECT_EQ(c.width, p.geometry->width) << c.name;
    EXPECT_EQ(c.height, p.geometry->height) << c.name;
    EXPECT_EQ(c.width / 2, p.geometry->centroid_x) << c.name;
    EXPECT_EQ(c.height / 2, p.geometry->centroid_y) << c.name;
    ASSERT_TRUE(p.shear_area_vertical && p.shear_area_horizontal) << c.name;
    expect_close(c.shear_v, *p.shear_area_vertical, 1e-14, c.name + " shear_area_vertical");
    expect_close(c.shear_h, *p.shear_area_horizontal, 1e-14, c.name + " shear_area_horizontal");
    // These shapes are computed whole, so no list of elementary parts exists for them.
    EXPECT_FALSE(shape_elementary_parts(c.shape)) << c.name;
  }
}

TEST(SectionProperties, RectangleUsesTheStatedOperationOrder) {
  const SectionProperties p = section_properties(RectangularShape{0.1, 0.3});
  // Floating-point products depend on their order in the last bit. The exact comparisons here fix
  // both the factor and the sequence of multiplications, so a harmless-looking regrouping can fail
  // this test.
  EXPECT_EQ(p.area * 0.8333333333333334, *p.shear_area_vertical);
  const SectionProperties c = section_properties(CircularShape{0.3});
  EXPECT_EQ(((0.3 * kPi) * 0.3) * 0.25, c.area);
}

TEST(SectionProperties, GenericHasNoGeometryAndNoShearArea) {
  // The shape holds an area and one second moment only. The missing moment is reported as NaN,
  // while box and shear areas are absent rather than zero.
  const SectionProperties p = section_properties(GenericShape{0.01, 2e-5});
  EXPECT_EQ(0.01, p.area);
  EXPECT_EQ(2e-5, p.inertia_horizontal);
  EXPECT_TRUE(std::isnan(p.inertia_vertical));
  EXPECT_FALSE(p.geometry);
  EXPECT_FALSE(p.shear_area_vertical);
  EXPECT_FALSE(p.shear_area_horizontal);
}

TEST(SectionProperties, IProfileMatchesRectanglesMinusCutOutsPlusFillets) {
  const double h = 0.3, b = 0.15, tw = 0.0071, tf = 0.0107, r = 0.015;
  const IProfileShape shape{h, b, tw, tf, r};
  const auto pieces = shape_elementary_parts(shape);
  ASSERT_TRUE(pieces);
  // Two flanges and a web make three rectangles, and the four root fillets bring the count to
  // seven.
  EXPECT_EQ(7u, pieces->size());

  const Spandrel s = numeric_spandrel(r);
  const double hw = h - 2 * tf;
  const double area = 2 * b * tf + tw * hw + 4 * (1 - kPi / 4) * r * r;
  // The full box minus the two cut-outs beside the web gives the rectangles about mid-height. Each
  // fillet is then moved from its own centroid by h/2 - tf - offset, because it sits against the
  // inner face of a flange.
  const double ih =
      b * h * h * h / 12 - (b - tw) * hw * hw * hw / 12 + 4 * (s.own + s.area * std::pow(h / 2 - tf - s.offset, 2));
  const double iv =
      2 * tf * b * b * b / 12 + hw * tw * tw * tw / 12 + 4 * (s.own + s.area * std::pow(tw / 2 + s.offset, 2));

  const SectionProperties p = section_properties(shape);
  expect_close(area, p.area, 1e-9, "area");
  expect_close(ih, p.inertia_horizontal, 1e-9, "inertia_horizontal");
  expect_close(iv, p.inertia_vertical, 1e-9, "inertia_vertical");
  // Traced by hand: flanges 0.00321, web 0.0071 × 0.2786 = 0.001978 and fillets 0.000193 add up to
  // 0.005381, which is 53.81e-4. This fixed number catches an error that the formula above might
  // share with the code.
  EXPECT_NEAR(53.81e-4, p.area, 0.01e-4);
  EXPECT_NEAR(8356e-8, p.inertia_horizontal, 1e-8);
  ASSERT_TRUE(p.geometry);
  EXPECT_EQ(b, p.geometry->width);
  EXPECT_EQ(h, p.geometry->height);
  EXPECT_NEAR(b / 2, p.geometry->centroid_x, 1e-16);
  EXPECT_NEAR(h / 2, p.geometry->centroid_y, 1e-16);
  ASSERT_TRUE(p.shear_area_vertical && p.shear_area_horizontal);
  // The flanges are removed except for a strip as wide as the web and two radii: 0.005381 -
  // 0.00321 + 0.0371 × 0.0107 gives about 0.002568. The comparison is exact, so the order of terms
  // matters.
  EXPECT_EQ(p.area - 2.0 * b * tf + (2.0 * r + tw) * tf, *p.shear_area_vertical);
  EXPECT_EQ(p.area - hw * tw, *p.shear_area_horizontal);
}

TEST(SectionProperties, ZeroRootRadiusGivesExactlyTheRectangles) {
  const double h = 0.3, b = 0.15, tw = 0.0071, tf = 0.0107;
  const auto pieces = shape_elementary_parts(IProfileShape{h, b, tw, tf, 0.0});
  ASSERT_TRUE(pieces);
  ASSERT_EQ(7u, pieces->size());
  // Places 0 to 2 hold the rectangles and 3 to 6 the fillets. With a zero radius the fillets stay
  // in the list as empty pieces, so the places of the pieces do not shift.
  for (std::size_t i = 3; i < 7; ++i) {
    EXPECT_EQ(0.0, (*pieces)[i].area);
    EXPECT_EQ(0.0, (*pieces)[i].inertia_horizontal);
  }
  // An empty fillet still has a definite place, the corner where web and lower flange meet: x =
  // 0.075 - 0.00355 = 0.07145. A centroid found by dividing by the zero area would be NaN and
  // spoil the sums.
  EXPECT_EQ(b / 2 - tw / 2, (*pieces)[3].centroid_x);
  EXPECT_EQ(tf, (*pieces)[3].centroid_y);
  const SectionProperties p = section_properties(IProfileShape{h, b, tw, tf, 0.0});
  const double hw = h - 2 * tf;
  // Exact equality holds only if the two flanges are added first and the web last.
  EXPECT_EQ((b * tf + b * tf) + tw * hw, p.area);
  expect_close(b * h * h * h / 12 - (b - tw) * hw * hw * hw / 12, p.inertia_horizontal, 1e-13, "inertia");
}

TEST(SectionProperties, NonFiniteRadiusStillCountsAsAFillet) {
  // A test such as r > 0 is false for NaN and would quietly drop the fillets, turning bad input
  // into a plausible area. The NaN has to come through in the results instead.
  const SectionProperties p = section_properties(IProfileShape{0.3, 0.15, 0.0071, 0.0107, kNaN});
  EXPECT_TRUE(std::isnan(p.area));
  EXPECT_TRUE(std::isnan(*p.shear_area_vertical));
}

TEST(SectionProperties, ChannelCentroidLiesOnTheWebSide) {
  const double h = 0.2, b = 0.08, tw = 0.006, tf = 0.011, r = 0.013;
  const ChannelShape shape{h, b, tw, tf, r};
  const auto pieces = shape_elementary_parts(shape);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(5u, pieces->size());

  const Spandrel s = numeric_spandrel(r);
  const double hw = h - 2 * tf;
  const double area = 2 * b * tf + tw * hw + 2 * s.area;
  // Distances run from the outer face of the web, where x is zero. The flanges have the full width
  // b and the web only the height between them, so the corners are not counted twice.
  const double cx = (2 * b * tf * b / 2 + tw * hw * tw / 2 + 2 * s.area * (tw + s.offset)) / area;
  const double ih =
      b * h * h * h / 12 - (b - tw) * hw * hw * hw / 12 + 2 * (s.own + s.area * std::pow(h / 2 - tf - s.offset, 2));
  // The centroid lies on neither the web's axis nor the flanges', so every piece needs a
  // parallel-axis term here. About the horizontal axis, symmetry makes the simpler cut-out formula
  // enough.
  const double iv = 2 * (rect_own(tf, b) + b * tf * std::pow(b / 2 - cx, 2)) + rect_own(hw, tw) +
                    tw * hw * std::pow(tw / 2 - cx, 2) + 2 * (s.own + s.area * std::pow(tw + s.offset - cx, 2));

  const SectionProperties p = section_properties(shape);
  expect_close(area, p.area, 1e-9, "area");
  expect_close(ih, p.inertia_horizontal, 1e-9, "inertia_horizontal");
  expect_close(iv, p.inertia_vertical, 1e-9, "inertia_vertical");
  ASSERT_TRUE(p.geometry);
  expect_close(cx, p.geometry->centroid_x, 1e-9, "centroid_x");
  // For these dimensions the centroid is about 0.0256 from the web face, well short of the middle
  // at 0.04. A mirrored channel would fail here.
  EXPECT_LT(p.geometry->centroid_x, b / 2);
  EXPECT_NEAR(h / 2, p.geometry->centroid_y, 1e-16);
  // Both expectations describe the same quantity. Taking 2·b·tf from the area and adding (tw +
  // r)·tf leaves the fillets, tf·r and a web of height h - tf. The second check is looser because
  // its area includes the numerically integrated spandrel.
  expect_close(2 * (1 - kPi / 4) * r * r + tf * r + (h - tf) * tw, *p.shear_area_vertical, 1e-14, "shear_v");
  expect_close(area - 2 * b * tf + (tw + r) * tf, *p.shear_area_vertical, 1e-9, "shear_v as area");
  EXPECT_EQ(p.area - hw * tw, *p.shear_area_horizontal);
}

TEST(SectionProperties, ChannelWithNonFiniteAreaTakesTheAreaAsShearArea) {
  const SectionProperties p =
      section_properties(ChannelShape{0.2, std::numeric_limits<double>::infinity(), 0.006, 0.011, 0.013});
  // With an infinite width, area minus flanges would be infinity minus infinity, which is NaN. NaN
  // equals nothing, so this comparison passes only if the area itself is handed on.
  EXPECT_EQ(p.area, *p.shear_area_vertical);
}

TEST(SectionProperties, EqualLegAngleIsSymmetricAboutItsDiagonal) {
  const double h = 0.1, b = 0.1, t = 0.01, r = 0.012;
  const auto pieces = shape_elementary_parts(AngleShape{h, b, t, r});
  ASSERT_TRUE(pieces);
  EXPECT_EQ(3u, pieces->size());

  const Spandrel s = numeric_spandrel(r);
  // The upright leg takes the full height and the other leg only b - t, so the shared corner
  // counts once: 0.001 + 0.0009 before the fillet.
  const double area = h * t + (b - t) * t + s.area;
  const double cx = (h * t * t / 2 + (b - t) * t * ((b - t) / 2 + t) + s.area * (t + s.offset)) / area;
  const double iv = rect_own(h, t) + h * t * std::pow(t / 2 - cx, 2) + rect_own(t, b - t) +
                    (b - t) * t * std::pow((b - t) / 2 + t - cx, 2) + s.own + s.area * std::pow(t + s.offset - cx, 2);

  const SectionProperties p = section_properties(AngleShape{h, b, t, r});
  expect_close(area, p.area, 1e-9, "area");
  expect_close(cx, p.geometry->centroid_x, 1e-9, "centroid_x");
  expect_close(iv, p.inertia_vertical, 1e-9, "inertia_vertical");
  EXPECT_NEAR(p.geometry->centroid_x, p.geometry->centroid_y, 1e-15);
  expect_close(p.inertia_horizontal, p.inertia_vertical, 1e-12, "equal inertias");
  // Each shear area takes a full leg, corner included. Together they give 0.002, more than the
  // 0.0019 of the two legs in the area, so they are not a division of it.
  EXPECT_EQ(h * t, *p.shear_area_vertical);
  EXPECT_EQ(t * b, *p.shear_area_horizontal);
}

TEST(SectionProperties, TSectionByParallelAxes) {
  const double h = 0.2, b = 0.15, tw = 0.01, tf = 0.02;
  const double area = b * tf + tw * (h - tf);
  // Heights run from the bottom of the web, with the flange on top. The flange centroid is at 0.19
  // and the web's at 0.09, which puts the section centroid at 0.000732 / 0.0048 = 0.1525.
  const double cy = (b * tf * (h - tf / 2) + tw * (h - tf) * (h - tf) / 2) / area;
  const double ih = rect_own(b, tf) + b * tf * std::pow(h - tf / 2 - cy, 2) + rect_own(tw, h - tf) +
                    tw * (h - tf) * std::pow((h - tf) / 2 - cy, 2);
  const SectionProperties p = section_properties(TSectionShape{h, b, tw, tf});
  EXPECT_EQ(2u, shape_elementary_parts(TSectionShape{h, b, tw, tf})->size());
  expect_close(area, p.area, 1e-14, "area");
  expect_close(cy, p.geometry->centroid_y, 1e-14, "centroid_y");
  expect_close(ih, p.inertia_horizontal, 1e-13, "inertia_horizontal");
  // Flange and web share the vertical axis of symmetry, so their own moments simply add up.
  expect_close(rect_own(tf, b) + rect_own(h - tf, tw), p.inertia_vertical, 1e-13, "inertia_vertical");
  // The web counts up to the middle of the flange: (0.2 - 0.01) × 0.01 = 0.0019.
  EXPECT_EQ((h - 0.5 * tf) * tw, *p.shear_area_vertical);
  EXPECT_EQ(tf * b, *p.shear_area_horizontal);
}

TEST(SectionProperties, AsymmetricIIsCentredOnTheWiderFlange) {
  const double h = 0.5, bt = 0.2, tt = 0.02, bb = 0.3, tb = 0.03, tw = 0.01;
  const double hw = h - tt - tb;
  const double area = bt * tt + bb * tb + tw * hw;
  // Heights run from the underside of the bottom flange. As that flange is the larger one, the
  // centroid comes out at about 0.185, below mid-height at 0.25. Swapping top and bottom would
  // move it above.
  const double cy = (bb * tb * tb / 2 + bt * tt * (h - tt / 2) + tw * hw * (tb + hw / 2)) / area;
  const double ih = rect_own(bb, tb) + bb * tb * std::pow(tb / 2 - cy, 2) + rect_own(bt, tt) +
                    bt * tt * std::pow(h - tt / 2 - cy, 2) + rect_own(tw, hw) + tw * hw * std::pow(tb + hw / 2 - cy, 2);

  const SectionProperties p = section_properties(AsymmetricIShape{h, bt, tt, bb, tb, tw});
  EXPECT_EQ(3u, shape_elementary_parts(AsymmetricIShape{h, bt, tt, bb, tb, tw})->size());
  expect_close(area, p.area, 1e-14, "area");
  expect_close(ih, p.inertia_horizontal, 1e-13, "inertia_horizontal");
  EXPECT_EQ(bb, p.geometry->width);
  // The box is as wide as the wider flange, and the narrower one is centred in it, so x is 0.15
  // rather than half the top width.
  EXPECT_NEAR(bb / 2, p.geometry->centroid_x, 1e-16);
  expect_close(cy, p.geometry->centroid_y, 1e-14, "centroid_y");
  EXPECT_EQ(hw * tw, *p.shear_area_vertical);
  EXPECT_EQ(p.area - hw * tw, *p.shear_area_horizontal);

  // A flange width that is not a number does not decide the bounding box.
  const SectionProperties q = section_properties(AsymmetricIShape{h, kNaN, tt, bb, tb, tw});
  // std::max returns NaN or the finite width depending on the order of its arguments, so the
  // choice has to treat NaN explicitly or keep a suitable order.
  EXPECT_EQ(bb, q.geometry->width);
}

TEST(SectionProperties, FlatTaperedIEqualsThePlainI) {
  struct Case {
    double root_radius;
  };
  // With zero slope and the second radius also zero, the tapered shape must reduce to the plain
  // one. Running it with and without a root radius separates an error in the fillets from one in
  // the flanges.
  for (const Case c : {Case{0.0}, Case{0.015}}) {
    const SectionProperties plain = section_properties(IProfileShape{0.3, 0.15, 0.0071, 0.0107, c.root_radius});
    const SectionProperties tapered =
        section_properties(TaperedIShape{0.3, 0.15, 0.0071, 0.0107, c.root_radius, 0.0, 0.0});
    const std::string what = "root radius " + std::to_string(c.root_radius);
    expect_close(plain.area, tapered.area, 1e-12, what + " area");
    expect_close(plain.inertia_horizontal, tapered.inertia_horizontal, 1e-12, what + " inertia_horizontal");
    expect_close(plain.inertia_vertical, tapered.inertia_vertical, 1e-12, what + " inertia_vertical");
    expect_close(*plain.shear_area_vertical, *tapered.shear_area_vertical, 1e-12, what + " shear_v");
    expect_close(*plain.shear_area_horizontal, *tapered.shear_area_horizontal, 1e-11, what + " shear_h");
    EXPECT_EQ(0.15 / 2, tapered.geometry->centroid_x);
    EXPECT_EQ(0.3 / 2, tapered.geometry->centroid_y);
  }
}

TEST(SectionProperties, SlopedFlangesWithoutRadiiMatchTheirClosedIntegral) {
  const double h = 0.3, b = 0.125, tw = 0.0108, tf = 0.0162, s = 0.14;
  // Quarter shape: web strip up to h/2, then the flange above y = c + s·x.
  const double c = h / 2 - tf - s * b / 4;
  // The constant c sets the flange thickness to tf at x = b/4: there c + s·x is 0.129425 +
  // 0.004375 = 0.1338, which is 0.15 - 0.0162. The flange is thicker at the web and thinner at the
  // tip.
  const double top = h / 2, x0 = tw / 2, x1 = b / 2;
  const double quarter_area = x0 * top + (top - c) * (x1 - x0) - s * (x1 * x1 - x0 * x0) / 2;
  // Integrating y² upwards from the sloped line gives a difference of cubes over 3, and
  // integrating the cube along x gives the fourth powers over 4·s. The formula divides by the
  // slope, so it cannot serve for flat flanges.
  const double quarter_ih =
      x0 * std::pow(top, 3) / 3 +
      (std::pow(top, 3) * (x1 - x0) - (std::pow(c + s * x1, 4) - std::pow(c + s * x0, 4)) / (4 * s)) / 3;
  const SectionProperties p = section_properties(TaperedIShape{h, b, tw, tf, 0.0, 0.0, s});
  // The quarter is measured from the section's own centre lines, so four times its values is the
  // whole, with no shift of axes.
  expect_close(4 * quarter_area, p.area, 1e-13, "area");
  expect_close(4 * quarter_ih, p.inertia_horizontal, 1e-13, "inertia_horizontal");
  EXPECT_EQ(b, p.geometry->width);
  EXPECT_EQ(h, p.geometry->height);
}

TEST(SectionProperties, PartOrientation) {
  struct Case {
    std::string name;
    SectionPart part;
    double width, height, centroid_x, centroid_y;
  };
  const SectionProperties angle = section_properties(AngleShape{0.1, 0.06, 0.008, 0.0});
  // The unequal angle has no symmetry, so a wrong turn or flip shows up in its centroid, which
  // lies near (0.0143, 0.0343) in a box of 0.06 by 0.1.
  const double acx = angle.geometry->centroid_x, acy = angle.geometry->centroid_y;
  const auto part = [](SectionShape shape, bool rotated, bool flip_y, bool flip_x) {
    SectionPart p;
    p.shape = std::move(shape);
    p.rotated_90 = rotated;
    p.flipped_y = flip_y;
    p.flipped_x = flip_x;
    return p;
  };
  // A quarter turn sends (x, y) to (height - y, x), so the angle's centroid moves to about
  // (0.0657, 0.0143) and width and height trade places. Flipping y measures the centroid from the
  // opposite horizontal edge and flipping x from the opposite vertical one; neither changes the
  // box.
  const std::vector<Case> cases = {
      {"rectangle turned", part(RectangularShape{0.1, 0.3}, true, false, false), 0.3, 0.1, 0.15, 0.05},
      {"angle as is", part(AngleShape{0.1, 0.06, 0.008, 0.0}, false, false, false), 0.06, 0.1, acx, acy},
      {"angle turned", part(AngleShape{0.1, 0.06, 0.008, 0.0}, true, false, false), 0.1, 0.06, 0.1 - acy, acx},
      {"angle flipped y", part(AngleShape{0.1, 0.06, 0.008, 0.0}, false, true, false), 0.06, 0.1, acx, 0.1 - acy},
      {"angle flipped x", part(AngleShape{0.1, 0.06, 0.008, 0.0}, false, false, true), 0.06, 0.1, 0.06 - acx, acy},
      {"angle turned and flipped", part(AngleShape{0.1, 0.06, 0.008, 0.0}, true, true, true), 0.1, 0.06,
       0.1 - (0.1 - acy), 0.06 - acx},
  };
  for (const Case& c : cases) {
    const SectionProperties p = section_part_properties(c.part);
    ASSERT_TRUE(p.geometry) << c.name;
    EXPECT_EQ(c.width, p.geometry->width) << c.name;
    EXPECT_EQ(c.height, p.geometry->height) << c.name;
    // The centroids go through one or two subtractions, such as 0.1 - (0.1 - acy), so a few units
    // in the last place are allowed. The box sizes are only swapped and must match exactly.
    EXPECT_DOUBLE_EQ(c.centroid_x, p.geometry->centroid_x) << c.name;
    EXPECT_DOUBLE_EQ(c.centroid_y, p.geometry->centroid_y) << c.name;
  }

  const SectionProperties rect = section_properties(RectangularShape{0.1, 0.3});
  // Relies on the turned rectangle staying the first row of the table above.
  const SectionProperties turned = section_part_properties(cases[0].part);
  EXPECT_EQ(rect.inertia_vertical, turned.inertia_horizontal);
  EXPECT_EQ(rect.inertia_horizontal, turned.inertia_vertical);
  const SectionProperties hollow =
      section_part_properties(part(HollowRectangularShape{0.05, 0.1, 0.005}, true, false, false));
  const SectionProperties upright = section_properties(HollowRectangularShape{0.05, 0.1, 0.005});
  // The solid rectangle has the same shear area in both directions, so a missing swap would go
  // unnoticed there. The hollow one has different values and shows it.
  EXPECT_EQ(*upright.shear_area_vertical, *hollow.shear_area_horizontal);
  EXPECT_EQ(*upright.shear_area_horizontal, *hollow.shear_area_vertical);
}

TEST(SectionProperties, PartPlacement) {
  SectionPart part;
  part.shape = AngleShape{0.1, 0.06, 0.008, 0.0};
  part.offset_x = 1.0;
  part.offset_y = -2.0;
  const SectionProperties p = section_part_properties(part);
  const PartBounds bounds = section_part_bounds(part);
  // The offset places the centre of the bounding box, not the centroid: with a width of 0.06 the
  // left edge is at 1.0 - 0.03. For an unsymmetric shape the two points differ.
  EXPECT_EQ(1.0 - 0.03, bounds.left);
  EXPECT_EQ(-2.0 - 0.05, bounds.bottom);
  EXPECT_EQ(1.0 + 0.03, bounds.right);
  EXPECT_EQ(-2.0 + 0.05, bounds.top);
  const SectionPoint c = section_part_centroid(part);
  // The centroid in section coordinates is the lower left corner of the box plus the centroid
  // within the box, here about 0.97 + 0.0143 = 0.9843.
  EXPECT_DOUBLE_EQ(bounds.left + p.geometry->centroid_x, c.x);
  EXPECT_DOUBLE_EQ(bounds.bottom + p.geometry->centroid_y, c.y);

  SectionPart generic;
  generic.shape = GenericShape{0.01, 1e-5};
  // Without a geometry there is no box to place, and all four edges are NaN, so callers must check
  // for that before comparing edges.
  const PartBounds none = section_part_bounds(generic);
  EXPECT_TRUE(std::isnan(none.left) && std::isnan(none.bottom) && std::isnan(none.right) && std::isnan(none.top));
  EXPECT_TRUE(std::isnan(section_part_centroid(generic).x));
}

// Builds an unturned part whose bounding box is centred at (x, y).
SectionPart placed(SectionShape shape, double x, double y) {
  SectionPart p;
  p.shape = std::move(shape);
  p.offset_x = x;
  p.offset_y = y;
  return p;
}

TEST(SectionProperties, BuiltUpSideBySideAndStacked) {
  const double b = 0.1, h = 0.2;
  // The two rectangles touch at x = 0 and form one block of 0.2 by 0.2, so the built-up result can
  // be compared with a single rectangle. About the vertical axis, the own moments 3.33e-5 plus the
  // shifts 2 × 0.02 × 0.05² = 1e-4 give the block's 1.333e-4. About the horizontal axis nothing is
  // shifted.
  const SectionProperties side = section_properties(
      BuiltUpShape{{placed(RectangularShape{b, h}, -0.05, 0.0), placed(RectangularShape{b, h}, 0.05, 0.0)}});
  EXPECT_DOUBLE_EQ(2 * b * h, side.area);
  EXPECT_DOUBLE_EQ(2 * rect_own(b, h), side.inertia_horizontal);
  EXPECT_DOUBLE_EQ(rect_own(h, 2 * b), side.inertia_vertical);
  ASSERT_TRUE(side.geometry);
  EXPECT_DOUBLE_EQ(2 * b, side.geometry->width);
  EXPECT_DOUBLE_EQ(h, side.geometry->height);
  EXPECT_DOUBLE_EQ(b, side.geometry->centroid_x);
  EXPECT_DOUBLE_EQ(h / 2, side.geometry->centroid_y);
  // Shear areas of parts are added without regard to their position.
  EXPECT_DOUBLE_EQ(2 * b * h * 5 / 6, *side.shear_area_vertical);

  const SectionProperties stacked = section_properties(
      BuiltUpShape{{placed(RectangularShape{b, h}, 0.0, h / 2), placed(RectangularShape{b, h}, 0.0, -h / 2)}});
  // Stacking doubles the height, which raises the moment to that of one rectangle 0.1 wide and 0.4
  // high, eight times that of a single part.
  EXPECT_DOUBLE_EQ(rect_own(b, 2 * h), stacked.inertia_horizontal);
  EXPECT_DOUBLE_EQ(2 * h, stacked.geometry->height);
  EXPECT_DOUBLE_EQ(h, stacked.geometry->centroid_y);
}

TEST(SectionProperties, BuiltUpOfAnIAndACoverPlate) {
  // An IPE 300 with a 0.2 × 0.01 plate welded under its bottom flange.
  const IProfileShape ipe{0.3, 0.15, 0.0071, 0.0107, 0.015};
  const SectionProperties i = section_properties(ipe);
  const double plate_a = 0.2 * 0.01;
  const double yi = 0.15, yp = -0.005;  // centroids relative to the bottom of the I
  const double area = i.area + plate_a;
  // The plate's centroid is below the zero line and counts as negative: (0.000807 - 0.00001) /
  // 0.007381 puts the common centroid at about 0.108.
  const double cy = (i.area * yi + plate_a * yp) / area;
  const double ih =
      i.inertia_horizontal + i.area * std::pow(yi - cy, 2) + rect_own(0.2, 0.01) + plate_a * std::pow(yp - cy, 2);
  const SectionProperties p =
      section_properties(BuiltUpShape{{placed(ipe, 0.0, 0.15), placed(RectangularShape{0.2, 0.01}, 0.0, -0.005)}});
  expect_close(area, p.area, 1e-14, "area");
  expect_close(ih, p.inertia_horizontal, 1e-12, "inertia_horizontal");
  // Both parts are centred on x = 0, so no parallel-axis term arises about the vertical axis.
  expect_close(i.inertia_vertical + rect_own(0.01, 0.2), p.inertia_vertical, 1e-12, "inertia_vertical");
  EXPECT_DOUBLE_EQ(0.2, p.geometry->width);
  EXPECT_DOUBLE_EQ(0.31, p.geometry->height);
  EXPECT_DOUBLE_EQ(0.1, p.geometry->centroid_x);
  // Heights in the result start at the bottom of the joint box, which is the underside of the
  // plate at -0.01, hence the added 0.01.
  expect_close(cy + 0.01, p.geometry->centroid_y, 1e-13, "centroid_y");
  EXPECT_DOUBLE_EQ(*i.shear_area_vertical + plate_a * 5 / 6, *p.shear_area_vertical);
}

TEST(SectionProperties, BuiltUpBoundsSkipPartsWithoutGeometry) {
  const SectionProperties p = section_properties(
      BuiltUpShape{{placed(GenericShape{0.01, 1e-5}, 0.0, 0.0), placed(RectangularShape{0.1, 0.2}, 1.0, 0.0)}});
  ASSERT_TRUE(p.geometry);
  // Only the rectangle sets the box. Its edges at 0.95 and 1.05 are rounded, so their difference
  // is not exactly 0.1. NaN edges of the generic part must not enter the minimum and maximum.
  EXPECT_NEAR(0.1, p.geometry->width, 1e-15);
  EXPECT_NEAR(0.2, p.geometry->height, 1e-15);
  // A part without a shear area leaves the sum not a number.
  EXPECT_TRUE(std::isnan(*p.shear_area_vertical));
}

TEST(SectionProperties, BuiltUpWithoutParts) {
  const SectionProperties p = section_properties(BuiltUpShape{});
  EXPECT_FALSE(p.geometry);
  EXPECT_TRUE(std::isnan(p.area));
  // Negative zero is the neutral start of a sum, since adding it changes no value, not even
  // another negative zero. An empty sum therefore stays at -0.0. Equality treats both zeros alike,
  // so the sign bit is checked as well.
  for (double v : {p.inertia_horizontal, p.inertia_vertical, *p.shear_area_vertical, *p.shear_area_horizontal}) {
    EXPECT_EQ(0.0, v);
    EXPECT_TRUE(std::signbit(v));
  }
}

TEST(SectionProperties, CollectPartProperties) {
  const std::vector<SectionPart> parts = {placed(RectangularShape{0.1, 0.2}, 1.0, 2.0),
                                          placed(CircularShape{0.1}, -1.0, 0.5)};
  const auto placed_parts = collect_part_properties(parts);
  ASSERT_EQ(2u, placed_parts.size());
  // Results keep the order of the parts, and centroids are in section coordinates. Both shapes are
  // symmetric, so their centroids fall on the offsets.
  EXPECT_EQ(1.0, placed_parts[0].centroid_x);
  EXPECT_EQ(2.0, placed_parts[0].centroid_y);
  EXPECT_EQ(section_properties(CircularShape{0.1}).area, placed_parts[1].properties.area);
  EXPECT_EQ(-1.0, placed_parts[1].centroid_x);
}

TEST(SectionProperties, TakePartShapeRefusesGenericAndBuiltUp) {
  // A generic shape has no outline to place, and refusing a built-up shape keeps such sections
  // from being nested by this route. Accepted shapes keep their type.
  EXPECT_FALSE(take_part_shape(GenericShape{0.01, 1e-5}));
  EXPECT_FALSE(take_part_shape(BuiltUpShape{}));
  const auto taken = take_part_shape(AngleShape{0.1, 0.1, 0.01, 0.012});
  ASSERT_TRUE(taken);
  EXPECT_TRUE(std::holds_alternative<AngleShape>(*taken));
}

TEST(SectionProperties, SectionGettersFollowTheOrientation) {
  Section upright{1, "R", RectangularShape{0.1, 0.3}, false};
  // The turned section has unequal sides, moments and shear areas, so each getter that forgets the
  // swap gives a different number.
  Section turned{2, "R turned", HollowRectangularShape{0.05, 0.1, 0.005}, true};
  const SectionProperties rp = section_properties(upright.shape);
  const SectionProperties hp = section_properties(turned.shape);

  EXPECT_EQ(rp.area, section_area(upright));
  EXPECT_EQ(0.1, section_width(upright));
  EXPECT_EQ(0.3, section_depth(upright));
  EXPECT_EQ(rp.inertia_horizontal, section_inertia(upright));
  EXPECT_EQ(rp.inertia_vertical, section_out_of_plane_inertia(upright));
  EXPECT_EQ(rp.shear_area_vertical, section_shear_area(upright));

  EXPECT_EQ(hp.area, section_area(turned));
  // The shape is 0.05 wide and 0.1 high as stored; turned, its width reads 0.1 and its depth 0.05.
  // The stored shape is not altered, only the reading of it.
  EXPECT_EQ(0.1, section_width(turned));
  EXPECT_EQ(0.05, section_depth(turned));
  EXPECT_EQ(hp.inertia_vertical, section_inertia(turned));
  EXPECT_EQ(hp.inertia_horizontal, section_out_of_plane_inertia(turned));
  EXPECT_EQ(hp.shear_area_horizontal, section_shear_area(turned));

  Section generic{3, "G", GenericShape{0.01, 2e-5}, false};
  EXPECT_EQ(0.01, section_area(generic));
  EXPECT_EQ(2e-5, section_inertia(generic));
  EXPECT_FALSE(section_width(generic));
  EXPECT_FALSE(section_depth(generic));
  // The unknown moment is reported as an absent value here, not as NaN.
  EXPECT_FALSE(section_out_of_plane_inertia(generic));
  EXPECT_FALSE(section_shear_area(generic));
  generic.rotated_90 = true;
  // Turning makes the unknown moment the one asked for. This getter returns it as NaN, so callers
  // cannot rely on an absent value as with the out-of-plane getter.
  EXPECT_TRUE(std::isnan(section_inertia(generic)));
}

}  // namespace
}  // namespace corvalith::core
