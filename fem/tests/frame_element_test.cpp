// Frame and truss elements against closed-form matrices, releases, rotation and fixed-end forces.

#include "corvalith/fem/frame_element.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "element_test_models.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "member_loads/member_load_functions_internal.hpp"

namespace corvalith::fem {
namespace {

using testing::add_member;
using testing::add_node;
using testing::base_model;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets only the stiffness values and leaves the other fields at their defaults. The tests that
// compare with elastic matrices rely on those defaults meaning no axial force and no end releases.
FrameElement beam(double length, double ea, double ei, double shear_flexibility = 0.0) {
  FrameElement e;
  e.length = length;
  e.ea = ea;
  e.ei = ei;
  e.shear_flexibility = shear_flexibility;
  return e;
}

// Reference matrix for a straight beam in local axes, with rows and columns in the order axial,
// transverse, rotation at the start and then the same at the end. The shear parameter phi divides
// the bending terms by 1 + phi; with phi = 0 they become 12EI/L³, 6EI/L², 4EI/L and 2EI/L.
Matrix6 closed_form(double length, double ea, double ei, double phi) {
  const double l = length;
  const double f = ei / (1.0 + phi);
  const double x = ea / l;
  const double a = 12.0 * f / (l * l * l);
  const double b = 6.0 * f / (l * l);
  const double d = (4.0 + phi) * f / l;
  // The coupling between the two end rotations changes sign when phi exceeds 2, which happens for
  // very short, shear-flexible beams.
  const double c = (2.0 - phi) * f / l;
  Matrix6 k;
  // The values are read row by row, six to a row.
  k << x, 0, 0, -x, 0, 0, 0, a, b, 0, -a, b, 0, b, d, 0, -b, c, -x, 0, 0, x, 0, 0, 0, -a, -b, 0, a, -b, 0, b, c, 0, -b,
      d;
  return k;
}

// The tolerance is a fraction of the largest expected entry, not of each entry, so that entries
// expected to be zero still get room for rounding. An expected matrix of zeros would leave no
// tolerance at all.
void expect_near_matrix(const Matrix6& actual, const Matrix6& expected, double relative) {
  const double scale = expected.cwiseAbs().maxCoeff();
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(actual(i, j), expected(i, j), relative * scale) << "entry (" << i << ", " << j << ")";
    }
  }
}

// Returns null when the error is of another kind. The pointer leads into the error passed in, so
// it is valid only as long as that error lives.
ElementError::Mechanism* as_mechanism(ElementError& e) {
  return std::get_if<ElementError::Mechanism>(&e.kind);
}

TEST(FrameElementStiffness, MatchesClosedFormBeamMatrices) {
  struct Case {
    const char* name;
    double length, ea, ei, shear_flexibility;
  };
  const std::vector<Case> cases{
      {"Euler-Bernoulli", 3.0, 2e9, 2e7, 0.0},
      {"Timoshenko", 2.0, 2e9, 2e7, 0.05},
      {"deep Timoshenko", 0.5, 1e8, 4e6, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The element stores EI/GA_s, while the closed form wants the dimensionless phi =
    // 12·EI/(GA_s·L²). The Timoshenko case gives 12·0.05/4 = 0.15 and the deep one 12·0.02/0.25 =
    // 0.96, so shear changes the second matrix strongly.
    const double phi = 12.0 * c.shear_flexibility / (c.length * c.length);
    expect_near_matrix(frame_element_stiffness(beam(c.length, c.ea, c.ei, c.shear_flexibility)),
                       closed_form(c.length, c.ea, c.ei, phi), 1e-15);
  }
}

// Exact comparison works here because the length is a power of two and every result is a whole
// number that a double holds exactly, for instance 12·3e6/8 = 4.5e6.
TEST(FrameElementStiffness, EulerBernoulliTermsAreTheClassicalOnesExactly) {
  const double l = 2.0, ei = 3e6;
  const Matrix6 k = frame_element_stiffness(beam(l, 1e9, ei));
  EXPECT_EQ(k(1, 1), 12.0 * ei / 8.0);
  EXPECT_EQ(k(1, 2), 6.0 * ei / 4.0);
  EXPECT_EQ(k(2, 2), 4.0 * ei / 2.0);
  EXPECT_EQ(k(2, 5), 2.0 * ei / 2.0);
  EXPECT_EQ(k(0, 3), -1e9 / 2.0);
  EXPECT_EQ(k, k.transpose());
}

TEST(FrameElementStiffness, GeometricPartIsTheClassicalStringMatrix) {
  FrameElement e = beam(4.0, 1e9, 1e7);
  const double p = -5e4;
  e.axial_force = p;
  const double l = e.length;
  const Matrix6 kg = frame_geometric_stiffness(e);
  // With P = -5e4 and L = 4 the four terms are -15000, -5000, about -26667 and about +6667. Axial
  // force is positive in tension, so compression makes the transverse terms negative.
  EXPECT_NEAR(kg(1, 1), 6.0 * p / (5.0 * l), 1e-9);
  EXPECT_NEAR(kg(1, 2), p / 10.0, 1e-9);
  EXPECT_NEAR(kg(2, 2), 2.0 * p * l / 15.0, 1e-9);
  EXPECT_NEAR(kg(2, 5), -p * l / 30.0, 1e-9);
  // The geometric part leaves the axial rows untouched, so these are exact zeros and not just
  // small values.
  EXPECT_EQ(kg.row(0).cwiseAbs().sum(), 0.0);
  EXPECT_EQ(kg.row(3).cwiseAbs().sum(), 0.0);
  const Matrix6 elastic = frame_element_stiffness(beam(4.0, 1e9, 1e7));
  // The full stiffness already contains the geometric part once axial_force is set; adding
  // frame_geometric_stiffness to it would count that part twice.
  expect_near_matrix(frame_element_stiffness(e), elastic + kg, 1e-15);
  // Compression softens a, b and d and stiffens c.
  const Matrix6 k = frame_element_stiffness(e);
  EXPECT_LT(k(1, 1), elastic(1, 1));
  EXPECT_LT(k(1, 2), elastic(1, 2));
  EXPECT_LT(k(2, 2), elastic(2, 2));
  // The term -PL/30 is positive for negative P, so 2EI/L = 5e6 grows by about 6667.
  EXPECT_GT(k(2, 5), elastic(2, 5));
}

// A zero axial force must not disturb a single entry, with shear flexibility present as well, so
// the comparison is exact.
TEST(FrameElementStiffness, ZeroAxialForceGivesTheElasticMatrixExactly) {
  FrameElement e = beam(3.0, 1e9, 1e7, 0.01);
  const Matrix6 elastic = frame_element_stiffness(e);
  e.axial_force = 0.0;
  EXPECT_EQ(frame_element_stiffness(e), elastic);
  EXPECT_EQ(frame_geometric_stiffness(e), Matrix6::Zero());
}

// The release flags follow the local DOF order, so the last one frees the rotation at the end.
// Condensing it out turns 12EI/L³ into 3EI/L³ and 4EI/L into 3EI/L; here 3EI/L is 2e7.
TEST(FrameElementReleases, PinnedEndGivesProppedCantileverStiffness) {
  const double l = 3.0, ei = 2e7, ea = 2e9;
  auto e = set_end_releases(beam(l, ea, ei), {false, false, false, false, false, true});
  ASSERT_TRUE(e.has_value());
  const Matrix6 k = condensed_local_stiffness(*e);
  EXPECT_NEAR(k(4, 4), 3.0 * ei / (l * l * l), 1e-6);
  EXPECT_NEAR(k(1, 1), 3.0 * ei / (l * l * l), 1e-6);
  EXPECT_NEAR(k(2, 2), 3.0 * ei / l, 1e-6);
  EXPECT_NEAR(k(1, 2), 3.0 * ei / (l * l), 1e-6);
  // The axial term is not coupled to the released rotation, so condensation must leave it bit for
  // bit as it was.
  EXPECT_EQ(k(0, 0), ea / l);
  // The released row and column must be exactly zero, not the residue of a subtraction.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(k(5, i), 0.0);
    EXPECT_EQ(k(i, 5), 0.0);
  }
  EXPECT_EQ(k, k.transpose());
}

TEST(FrameElementReleases, BothMomentsReleasedLeaveABar) {
  const double l = 2.0, ea = 2e9;
  auto e = set_end_releases(beam(l, ea, 2e7), {false, false, true, false, false, true});
  ASSERT_TRUE(e.has_value());
  const Matrix6 k = condensed_local_stiffness(*e);
  EXPECT_EQ(k(0, 0), ea / l);
  EXPECT_EQ(k(0, 3), -ea / l);
  // The transverse stiffness starts at 12EI/L³ = 3e7 and cancels during condensation, so a
  // rounding residue is allowed, unlike in the released rows below.
  EXPECT_NEAR(k(1, 1), 0.0, 1e-6);
  EXPECT_NEAR(k(1, 4), 0.0, 1e-6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(k(2, i), 0.0);
    EXPECT_EQ(k(5, i), 0.0);
  }
}

// A pattern is a mechanism when the stiffness among the released DOFs alone is singular. Releasing
// both axial DOFs leaves the block [x, -x; -x, x], which lets the member slide freely, and both
// shears behave the same way. Releasing one whole end leaves an invertible block because the other
// end still holds the member.
TEST(FrameElementReleases, MechanismPatterns) {
  struct Case {
    const char* name;
    std::array<bool, 6> releases;
    bool mechanism;
  };
  const std::vector<Case> cases{
      {"both axial", {true, false, false, true, false, false}, true},
      {"both shear", {false, true, false, false, true, false}, true},
      {"whole start end", {true, true, true, false, false, false}, false},
      {"start moment", {false, false, true, false, false, false}, false},
      {"all six", {true, true, true, true, true, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = set_end_releases(beam(2.0, 2e9, 2e7), c.releases);
    ASSERT_EQ(!e.has_value(), c.mechanism);
    if (!e.has_value()) {
      EXPECT_NE(as_mechanism(e.error()), nullptr);
    }
  }
  // A member with one end fully released is accepted although it can carry nothing: its condensed
  // stiffness cancels to zero. The tolerance of 1e-3 is small beside the axial stiffness of 1e9
  // that cancels.
  auto free_end = set_end_releases(beam(2.0, 2e9, 2e7), {true, true, true, false, false, false});
  ASSERT_TRUE(free_end.has_value());
  EXPECT_NEAR(condensed_local_stiffness(*free_end).cwiseAbs().maxCoeff(), 0.0, 1e-3);
}

TEST(FrameElementReleases, AxialForceChecks) {
  const double l = 2.0, ei = 2e7;
  auto pinned = set_end_releases(beam(l, 2e9, ei), {false, false, true, false, false, false});
  ASSERT_TRUE(pinned.has_value());

  // A force that is not a number has its own error kind and is not reported as a loss of
  // stiffness.
  auto nan = set_axial_force(*pinned, kNaN);
  ASSERT_FALSE(nan.has_value());
  ASSERT_TRUE(std::holds_alternative<ElementError::NonFiniteAxialForce>(nan.error().kind));

  auto fine = set_axial_force(*pinned, -1e5);
  ASSERT_TRUE(fine.has_value());
  EXPECT_EQ(fine->axial_force, -1e5);

  // The released rotation's own stiffness 4EI/L + 2PL/15 vanishes below P = −30EI/L².
  const double crushing = -40.0 * ei / (l * l);
  // The force is -40·2e7/4 = -2e8 N, beyond the limit of -1.5e8 N. The released rotation then has
  // 4e7 - 5.33e7, about -1.33e7, so it can no longer be condensed out.
  auto lost = set_axial_force(*pinned, crushing);
  ASSERT_FALSE(lost.has_value());
  const auto* kind = std::get_if<ElementError::ReleasesLoseStiffness>(&lost.error().kind);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->force, crushing);

  // The flags are written directly because set_end_releases refuses this pattern. It shows that
  // set_axial_force checks for a mechanism itself, even when the force is zero.
  FrameElement both_axial = beam(l, 2e9, ei);
  both_axial.releases = {true, false, false, true, false, false};
  auto zero = set_axial_force(both_axial, 0.0);
  ASSERT_FALSE(zero.has_value());
  EXPECT_NE(as_mechanism(zero.error()), nullptr);
}

// Checks the turn from local to global axes on a vertical member, then the way back from global
// displacements to local forces on an inclined one.
TEST(FrameElementGlobal, RotationAndLocalForces) {
  FrameElement e = beam(3.0, 2e9, 2e7);
  e.cos = 0.0;
  e.sin = 1.0;
  const Matrix6 k = element_global_stiffness(e);
  const Matrix6 local = frame_element_stiffness(e);
  // With the member pointing up, its transverse axis points along global -x. Global x stiffness is
  // therefore the local transverse one, and its coupling with rotation changes sign. Factors of 0
  // and 1 bring no rounding, so equality is exact.
  EXPECT_EQ(k(0, 0), local(1, 1));
  EXPECT_EQ(k(1, 1), local(0, 0));
  EXPECT_EQ(k(0, 2), -local(1, 2));

  FrameElement inclined = beam(5.0, 2e9, 2e7);
  inclined.cos = 0.6;
  inclined.sin = 0.8;
  // Both ends move by the same amount, a rigid motion that must cause no force. Only rounding of
  // the rotated displacements remains, multiplied by an axial stiffness of 4e8.
  Vector6 translation;
  translation << 0.3, -0.2, 0.0, 0.3, -0.2, 0.0;
  EXPECT_NEAR(element_local_forces(inclined, translation).cwiseAbs().maxCoeff(), 0.0, 1e-3);
  Vector6 stretch;
  stretch << 0.0, 0.0, 0.0, 0.6e-3, 0.8e-3, 0.0;  // 1 mm along the axis
  const Vector6 f = element_local_forces(inclined, stretch);
  // The elongation of 1 mm times EA/L = 4e8 gives 4e5 N: positive at the end and negative at the
  // start means tension.
  EXPECT_NEAR(f(3), 2e9 / 5.0 * 1e-3, 1e-3);
  EXPECT_NEAR(f(0), -2e9 / 5.0 * 1e-3, 1e-3);
}

// The rotation as a full product of 6×6 matrices, which every entry's bits must match.
Matrix6 full_rotation_product(const FrameElement& e) {
  // The transpose is multiplied by the stiffness first and the rotation comes last. Another
  // grouping is equal in algebra but rounds differently. lazyProduct evaluates each entry as a
  // plain sum of products, and the result becomes a real matrix on return, before the local
  // matrices go away.
  const Matrix6 t = frame_rotation(e);
  const Matrix6 tk = t.transpose().lazyProduct(condensed_local_stiffness(e));
  return tk.lazyProduct(t);
}

// Holds element_global_stiffness to the reference above bit for bit, for each variant of the
// element in each direction. A rearrangement of its sums that is harmless in algebra can still
// fail here.
TEST(FrameElementGlobal, SameBitsAsTheFullRotationProduct) {
  // Signed zeros in the direction and in the sums, inclined members, releases and overflow.
  const std::vector<std::pair<double, double>> directions{
      {3.0, 0.0}, {-3.0, 0.0}, {0.0, 3.0}, {0.0, -3.0},  {-0.0, 3.0}, {3.0, -0.0},   {-0.0, -3.0},
      {3.0, 4.0}, {-4.0, 3.0}, {1.0, 1.0}, {-2.0, -5.0}, {1e-3, 7.0}, {7.0, -1e-12},
  };
  struct Variant {
    const char* name;
    FrameElement element;
  };
  // The variants set releases and axial force directly. The overflowing one has EA/L = 1e308/1e-3,
  // which is infinite, and an infinity times a zero direction cosine gives NaN.
  FrameElement compressed = beam(3.0, 2e9, 2e7);
  compressed.axial_force = -4e5;
  FrameElement stretched = beam(3.0, 2e9, 2e7, 0.03);
  stretched.axial_force = 1e6;
  FrameElement pinned = beam(3.0, 2e9, 2e7);
  pinned.releases = {false, false, false, false, false, true};
  pinned.axial_force = -1e5;
  FrameElement bar = beam(3.0, 2e9, 2e7);
  bar.releases = {false, false, true, false, false, true};
  const std::vector<Variant> variants{
      {"plain", beam(3.0, 2e9, 2e7)}, {"Timoshenko in tension", stretched}, {"compressed", compressed},
      {"pinned end", pinned},         {"both moments released", bar},       {"overflowing", beam(1e-3, 1e308, 2e7)},
  };
  for (const Variant& v : variants) {
    for (const auto& [dx, dy] : directions) {
      SCOPED_TRACE(std::string(v.name) + " along " + std::to_string(dx) + ", " + std::to_string(dy));
      FrameElement e = v.element;
      const double length = std::hypot(dx, dy);
      // Division by a positive length keeps the sign of a zero, so dx = -0.0 really reaches the
      // element as a cosine of -0.0.
      e.cos = dx / length;
      e.sin = dy / length;
      const Matrix6 fast = element_global_stiffness(e);
      const Matrix6 full = full_rotation_product(e);
      for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
          // Which NaN an overflow leaves depends on how the compiler orders the operands.
          if (std::isnan(fast(i, j)) && std::isnan(full(i, j))) continue;
          // Comparing the bit patterns tells 0.0 from -0.0, which an ordinary comparison treats as
          // equal.
          EXPECT_EQ(std::bit_cast<std::uint64_t>(fast(i, j)), std::bit_cast<std::uint64_t>(full(i, j)))
              << "entry (" << i << ", " << j << "): " << fast(i, j) << " vs " << full(i, j);
        }
      }
    }
  }
}

// Load positions are measured from the start of the member, so the length must match that of the
// element the result is used with. An empty load list is allowed and stands for an unloaded
// member.
MemberLoadFunctions functions_of(const std::vector<LocalMemberLoad>& loads, double length) {
  return member_load_polynomials_ext(loads, length);
}

// The results are the forces that clamped ends exert on the member, so a downward load gives
// positive transverse values. For the point load, 5000 N at 1 m of 4 m, they are 4218.75 and
// 781.25, which add up to 5000, with end moments of 2812.5 and -937.5.
TEST(FrameElementFixedEndForces, HandFormulas) {
  const double l = 4.0, ea = 2e9, ei = 2e7;
  const double q = 1000.0, p = 5000.0, a = 1.0, b = 3.0;
  const double kappa = 1e-3, strain = 2e-4;
  struct Case {
    const char* name;
    std::vector<LocalMemberLoad> loads;
    std::array<double, 6> expected;
  };
  // A distributed load lists start, end, two axial values and two transverse values. In the
  // thermal case the clamped ends press against the expansion with EA·strain = 4e5, positive at
  // the start. A moment placed exactly at the end goes entirely into that end with opposite sign
  // and leaves the start untouched.
  const std::vector<Case> cases{
      {"uniform downward",
       {LocalDistributedLoad{0.0, l, 0.0, 0.0, -q, -q}},
       {0.0, q * l / 2, q * l * l / 12, 0.0, q * l / 2, -q * l * l / 12}},
      {"point load",
       {LocalPointForce{a, 0.0, -p}},
       {0.0, p * b * b * (3 * a + b) / (l * l * l), p * a * b * b / (l * l), 0.0, p * a * a * (3 * b + a) / (l * l * l),
        -p * a * a * b / (l * l)}},
      {"axial uniform", {LocalDistributedLoad{0.0, l, q, q, 0.0, 0.0}}, {-q * l / 2, 0.0, 0.0, -q * l / 2, 0.0, 0.0}},
      {"thermal", {LocalThermalLoad{strain, kappa}}, {ea * strain, 0.0, kappa * ei, -ea * strain, 0.0, -kappa * ei}},
      {"end moment", {LocalPointMoment{l, 100.0}}, {0.0, 0.0, 0.0, 0.0, 0.0, -100.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector6 f = fixed_end_forces(beam(l, ea, ei), functions_of(c.loads, l));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(f(i), c.expected[static_cast<std::size_t>(i)], 1e-9) << "entry " << i;
  }
}

// Under a uniform load the clamped beam deforms symmetrically, so shear flexibility changes the
// deflection but not the end forces. Here phi = 12·0.1/4 = 0.3, large enough for a wrong
// dependence on it to show.
TEST(FrameElementFixedEndForces, TimoshenkoUniformLoadKeepsTheClampedMoments) {
  const double l = 2.0, q = 1000.0;
  const Vector6 f =
      fixed_end_forces(beam(l, 2e9, 2e7, 0.1), functions_of({LocalDistributedLoad{0.0, l, 0.0, 0.0, -q, -q}}, l));
  EXPECT_NEAR(f(1), q * l / 2, 1e-9);
  EXPECT_NEAR(f(2), q * l * l / 12, 1e-9);
  EXPECT_NEAR(f(5), -q * l * l / 12, 1e-9);
}

// Without axial force, an initially displaced shape alone must give no end forces. Once the force
// is set, they equal the geometric stiffness times that shape.
TEST(FrameElementFixedEndForces, InitialDisplacementsActOnlyUnderAxialForce) {
  FrameElement e = beam(3.0, 2e9, 2e7);
  e.initial_displacements = {0.0, 0.0, 0.01, 0.0, 0.02, -0.01};
  const MemberLoadFunctions none = functions_of({}, 3.0);
  EXPECT_EQ(fixed_end_forces(e, none), Vector6::Zero());
  e.axial_force = -1e5;
  const Vector6 d0 = Eigen::Map<const Vector6>(e.initial_displacements.data());
  const Vector6 expected = frame_geometric_stiffness(e) * d0;
  const Vector6 f = fixed_end_forces(e, none);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(f(i), expected(i), 1e-9);
  // Keeps the comparison from passing on zeros alone. The two rotations cancel in this entry, and
  // the offset of 0.02 gives 0.4·1e5·0.02 = 800 N.
  EXPECT_NE(f(1), 0.0);
}

// Two routes lead to the same end forces: the general piecewise functions and the form for loads
// that need a single piece. They must agree to the last bit, so a change in the order of
// arithmetic on one route has to be made on the other too.
TEST(FrameElementFixedEndForces, OnePieceLoadsGiveTheBitsOfThePiecewiseFunctions) {
  // Lengths and values that do not divide evenly, so that any other order of the steps shows in the last bits.
  struct Case {
    const char* name;
    double length;
    double shear_flexibility;
    std::vector<LocalMemberLoad> loads;
  };
  const double l = 3.7;
  // No load here starts, ends or acts inside the span: distributed loads cover the full length,
  // and point loads and moments sit at its ends. That is what lets a single piece describe them.
  const std::vector<Case> cases{
      {"trapezoid", l, 0.0, {LocalDistributedLoad{0.0, l, 1.3, -2.9, -1234.5, -987.6}}},
      {"trapezoid with shear", l, 0.013, {LocalDistributedLoad{0.0, l, 0.0, 0.0, -1111.1, -3333.3}}},
      {"end point loads and moments",
       2.3,
       0.0,
       {LocalPointForce{0.0, 17.0, -29.0}, LocalPointForce{2.3, -3.1, 41.0}, LocalPointMoment{2.3, 7.7}}},
      {"thermal with a load",
       l,
       0.0,
       {LocalThermalLoad{1.1e-5, -3.3e-4}, LocalDistributedLoad{0.0, l, 0.0, 0.0, -7.0, -7.0}}},
      {"negative zero", 1.9, 0.0, {LocalDistributedLoad{0.0, 1.9, -0.0, -0.0, -0.0, -0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameElement e = beam(c.length, 2.1e9, 3.3e7, c.shear_flexibility);
    // A nonzero axial force and initial displacements bring the geometric terms into the sum as
    // well.
    e.axial_force = -4.4e5;
    e.initial_displacements = {0.0, 0.001, 0.0, 0.0, -0.002, 0.003};
    const std::optional<OnePieceLoadFunctions> one = one_piece_load_functions(c.loads, c.length);
    ASSERT_TRUE(one.has_value());
    const Vector6 piecewise = fixed_end_forces(e, member_load_polynomials(c.loads, c.length));
    const Vector6 single = fixed_end_forces(e, *one, c.length);
    for (int i = 0; i < 6; ++i) {
      // The bits are compared so that the negative zero case also checks the sign of each zero.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(single(i)), std::bit_cast<std::uint64_t>(piecewise(i))) << "entry " << i;
    }
  }
}

// Releasing the end moment turns the clamped beam into a propped cantilever. The start moment
// grows from qL²/12 = 1333.3 by half of the released end moment, 666.7, to qL²/8 = 2000. The end
// shears become 2500 and 1500 and still carry the whole 4000 N.
TEST(FrameElementFixedEndForces, ReleasedEndIsCondensed) {
  const double l = 4.0, ei = 2e7, q = 1000.0;
  auto e = set_end_releases(beam(l, 2e9, ei), {false, false, false, false, false, true});
  ASSERT_TRUE(e.has_value());
  const MemberLoadFunctions loads = functions_of({LocalDistributedLoad{0.0, l, 0.0, 0.0, -q, -q}}, l);
  const Vector6 f = element_end_forces(*e, loads);
  EXPECT_NEAR(f(1), 5.0 * q * l / 8.0, 1e-9);
  EXPECT_NEAR(f(2), q * l * l / 8.0, 1e-9);
  EXPECT_NEAR(f(4), 3.0 * q * l / 8.0, 1e-9);
  EXPECT_EQ(f(5), 0.0);
  // The hinge turns by qL³/(48EI) while the nodes stay put.
  const Vector6 u = element_local_displacements(*e, Vector6::Zero(), loads);
  // The local displacements hold the rotation of the member's own end, not that of the node, so a
  // hinge can turn while all nodal values are zero: 1000·64/(48·2e7) is about 6.67e-5. The start
  // is not released and keeps the node's zero rotation.
  EXPECT_NEAR(u(5), q * l * l * l / (48.0 * ei), 1e-15);
  EXPECT_EQ(u(2), 0.0);
}

// The nodes form a 3-4-5 triangle, so length and direction can be compared exactly.
TEST(ElementRecords, BuildsFrameAndTrussRecords) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 3.0, 4.0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 1).member_type = core::MemberKind::Truss2d;
  // The end moment release becomes flag 5 of the element. A single released moment does not turn
  // the member into a truss.
  model.members[1].releases.end_moment = true;
  auto records = element_properties(model);
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 2u);
  const auto& frame = std::get<FrameRecord>((*records)[0]);
  EXPECT_EQ(frame.member, 1u);
  EXPECT_EQ(frame.element.length, 5.0);
  EXPECT_EQ(frame.element.cos, 0.6);
  EXPECT_EQ(frame.element.sin, 0.8);
  EXPECT_EQ(frame.element.ea, testing::kE * testing::kArea);
  EXPECT_EQ(frame.element.ei, testing::kE * testing::kInertia);
  EXPECT_EQ(frame.element.shear_flexibility, 0.0);
  EXPECT_TRUE(frame.element.releases[5]);
  EXPECT_EQ(frame.dofs[2], (Dof{1, DofComponent::Rz}));
  const auto& truss = std::get<TrussRecord>((*records)[1]);
  // A truss record has no rotations, so its four DOFs are two translations at each end. This
  // member runs from node 2 to node 1, which puts node 1 last and makes the cosine negative.
  EXPECT_EQ(truss.dofs[3], (Dof{1, DofComponent::Uy}));
  EXPECT_EQ(truss.cos, -0.6);
  // The result points into the vector that was passed in, so it is usable only while that vector
  // stays unchanged; an unknown member gives null.
  EXPECT_EQ(find_element(*records, 2), &(*records)[1]);
  EXPECT_EQ(find_element(*records, 3), nullptr);
}

// Records of members with and without gaps in their ids, in order and out of it: each member's own.
TEST(ElementRecords, FindElementFindsEachMembersOwnRecord) {
  // Consecutive ids, gaps, a first id above 1 and unsorted orders each need a correct search. In
  // {1, 3, 4, 9}, for example, member 2 must give null and not the record at the second place.
  const std::vector<std::vector<core::Id>> orders{{}, {4}, {1, 2, 3, 4}, {3, 4, 5}, {1, 3, 4, 9}, {3, 1, 2}, {2, 9, 4}};
  for (const std::vector<core::Id>& members : orders) {
    std::vector<ElementRecord> records;
    for (const core::Id member : members) {
      TrussRecord truss;
      truss.member = member;
      records.emplace_back(truss);
    }
    // The range reaches below and above all the ids used, so misses before the first, inside gaps
    // and after the last are covered. Addresses are taken only after the vector is filled, since
    // growth could move the records.
    for (core::Id member = 0; member <= 10; ++member) {
      const auto at = std::find(members.begin(), members.end(), member);
      const ElementRecord* expected =
          at == members.end() ? nullptr : &records[static_cast<std::size_t>(at - members.begin())];
      EXPECT_EQ(find_element(records, member), expected) << "member " << member << " of " << members.size();
    }
  }
}

// The expected value is EI/GA_s with the rectangle's shear area of 5/6 of its full area and G =
// E/(2·1.3). The modulus cancels: 2.6·1.0667e-3/0.066667 = 0.0416 m².
TEST(ElementRecords, TimoshenkoMemberGetsItsShearFlexibility) {
  core::Model model = base_model();
  model.sections[1].shape = core::RectangularShape{0.2, 0.4};
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 2.0, 0.0);
  add_member(model, 1, 1, 2).theory = core::BeamTheory::Timoshenko;
  auto record = member_element_record(model, model.members[1]);
  ASSERT_TRUE(record.has_value());
  const FrameElement& e = std::get<FrameRecord>(*record).element;
  const double inertia = 0.2 * 0.4 * 0.4 * 0.4 / 12.0;
  const double shear_area = 0.2 * 0.4 * 5.0 / 6.0;
  const double shear_modulus = testing::kE / (2.0 * 1.3);
  EXPECT_NEAR(e.shear_flexibility, testing::kE * inertia / (shear_modulus * shear_area), 1e-15);
}

// Each case spoils one thing in a valid member of 2 m and names the exact error expected,
// including the value it carries.
TEST(ElementRecords, RefusedMembers) {
  using Edit = void (*)(core::Model&);
  struct Case {
    const char* name;
    Edit edit;
    FemError expected;
  };
  const auto element = [](ElementError e) { return FemError{FemError::Element{1, std::move(e)}}; };
  // The order of checks is visible in the zero modulus case: EA and EI are both zero, and EA is
  // the one reported. In the overflow case both coordinates are finite, but their difference of
  // 3.4e308 exceeds the range of a double, so it counts as a coordinate error. A length of exactly
  // 1e-9 is still too short.
  const std::vector<Case> cases{
      {"missing end node", [](core::Model& m) { m.nodes.erase(2); },
       FemError{FemError::MissingReference{1, {core::EntityKind::Node, 2}}}},
      {"missing material", [](core::Model& m) { m.materials.clear(); },
       FemError{FemError::MissingReference{1, {core::EntityKind::Material, 1}}}},
      {"length 1e-9", [](core::Model& m) { m.nodes[2].x = 1e-9; }, element({ElementError::TooShort{1e-9}})},
      {"infinite coordinate", [](core::Model& m) { m.nodes[1].y = INFINITY; },
       element({ElementError::NonFiniteCoordinate{}})},
      {"overflowing length", [](core::Model& m) { m.nodes[2].x = 1.7e308, m.nodes[1].x = -1.7e308; },
       element({ElementError::NonFiniteCoordinate{}})},
      {"zero modulus: EA first", [](core::Model& m) { m.materials[1].young_modulus = 0.0; },
       element({ElementError::NotPositive{"EA", 0.0}})},
      {"negative inertia",
       [](core::Model& m) {
         m.sections[1].shape = core::GenericShape{0.01, -1e-4};
       },
       element({ElementError::NotPositive{"EI", testing::kE * -1e-4}})},
      {"both shears released",
       [](core::Model& m) { m.members[1].releases.start_shear = m.members[1].releases.end_shear = true; },
       element({ElementError::Mechanism{}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edits destroy parts of the model, so each case starts from a new one.
    core::Model model = base_model();
    add_node(model, 1, 0.0, 0.0);
    add_node(model, 2, 2.0, 0.0);
    add_member(model, 1, 1, 2);
    c.edit(model);
    auto records = element_properties(model);
    ASSERT_FALSE(records.has_value());
    EXPECT_EQ(records.error(), c.expected) << fem_error_text(records.error());
  }
}

// A row of members over nodes whose ids step by `stride`, on two sections in turns, some
// numbered from the higher node to the lower.
core::Model member_row(core::Id stride) {
  // Positions depend on the running number and not on the stride, so both strides describe the
  // same geometry. The quadratic height gives each member a different length and slope, which
  // makes a mixed-up record show.
  core::Model model = base_model();
  model.sections[2] = corvalith::testing::generic_section(2, 2.0 * testing::kArea, 3.0 * testing::kInertia);
  for (core::Id i = 1; i <= 6; ++i)
    add_node(model, i * stride, static_cast<double>(i), 0.1 * static_cast<double>(i * i));
  for (core::Id m = 1; m <= 5; ++m) {
    core::Member& member = m % 2 == 0 ? add_member(model, m, (m + 1) * stride, m * stride)
                                      : add_member(model, m, m * stride, (m + 1) * stride);
    member.section_id = m % 2 == 0 ? 2 : 1;
  }
  // One truss among the frames makes the records differ in type as well.
  model.members[4].member_type = core::MemberKind::Truss2d;
  return model;
}

// Building all records in one pass must give the same as building each member's record alone, for
// consecutive node ids as well as for ids 1000 apart. The records follow the iteration order of
// model.members.
TEST(ElementRecords, EveryMemberGetsItsOwnRecordWhateverTheNodeIds) {
  for (const core::Id stride : {core::Id{1}, core::Id{1000}}) {
    SCOPED_TRACE(stride);
    const core::Model model = member_row(stride);
    const auto records = element_properties(model);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), model.members.size());
    std::size_t i = 0;
    for (const auto& [id, member] : model.members) {
      const auto own = member_element_record(model, member);
      ASSERT_TRUE(own);
      EXPECT_EQ((*records)[i++], *own) << "member " << id;
    }
  }
}

// A reference that leads nowhere must be reported with its own member and id, whether the id lies
// before the first node, past the last one or at a removed one.
TEST(ElementRecords, MissingNodesAndSectionsOfLaterMembers) {
  struct Case {
    const char* name;
    void (*edit)(core::Model&, core::Id stride);
    FemError expected;
  };
  // Member 1 runs from node 1·stride to node 2·stride, member 3 from 3·stride to 4·stride.
  const std::vector<Case> cases{
      {"first node gone", [](core::Model& m, core::Id stride) { m.nodes.erase(stride); },
       FemError{FemError::MissingReference{1, {core::EntityKind::Node, 1}}}},
      {"end node past the last", [](core::Model& m, core::Id stride) { m.members[3].end_node = 99 * stride; },
       FemError{FemError::MissingReference{3, {core::EntityKind::Node, 99}}}},
      {"end node before the first", [](core::Model& m, core::Id) { m.members[3].end_node = 0; },
       FemError{FemError::MissingReference{3, {core::EntityKind::Node, 0}}}},
      {"section of a later member", [](core::Model& m, core::Id) { m.members[5].section_id = 7; },
       FemError{FemError::MissingReference{5, {core::EntityKind::Section, 7}}}},
  };
  for (const core::Id stride : {core::Id{1}, core::Id{1000}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", stride " + std::to_string(stride));
      core::Model model = member_row(stride);
      c.edit(model, stride);
      FemError expected = c.expected;
      // The table states node ids in units of the stride, so 99 becomes 99000 for a stride of 1000
      // and 0 stays 0. Section ids do not depend on the stride and are left alone.
      if (auto* missing = std::get_if<FemError::MissingReference>(&expected.kind);
          missing != nullptr && missing->entity.kind == core::EntityKind::Node) {
        missing->entity.id *= stride;
      }
      const auto records = element_properties(model);
      ASSERT_FALSE(records);
      EXPECT_EQ(records.error(), expected) << fem_error_text(records.error());
    }
  }
}

// Checks values close to a refusal: 1.1e-9 is just above the length that RefusedMembers sees
// rejected.
TEST(ElementRecords, EdgeValuesThatAreAccepted) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 1.1e-9, 0.0);
  add_member(model, 1, 1, 2);
  EXPECT_TRUE(element_properties(model).has_value());

  // A Timoshenko member needs a shear area; the generic section has none.
  model.nodes[2].x = 2.0;
  model.members[1].theory = core::BeamTheory::Timoshenko;
  auto refused = element_properties(model);
  ASSERT_FALSE(refused.has_value());
  const auto& error = std::get<FemError::Element>(refused.error().kind).error;
  const auto& not_positive = std::get<ElementError::NotPositive>(error.kind);
  EXPECT_EQ(not_positive.name, "GA_s");
  // The missing shear area arrives as NaN. NaN is not equal to itself, so the fields are checked
  // one by one and not by comparing whole errors.
  EXPECT_TRUE(std::isnan(not_positive.value));

  // A frame member pinned at both ends without inertia is a bar.
  model.members[1].theory = core::BeamTheory::EulerBernoulli;
  // With both moments released, no bending stiffness is needed, so the zero inertia that would
  // otherwise fail the EI check is accepted. The member becomes a truss record although its
  // declared type has not changed.
  model.members[1].releases.start_moment = model.members[1].releases.end_moment = true;
  model.sections[1].shape = core::GenericShape{0.01, 0.0};
  auto bar = element_properties(model);
  ASSERT_TRUE(bar.has_value());
  EXPECT_TRUE(std::holds_alternative<TrussRecord>((*bar)[0]));
}

}  // namespace
}  // namespace corvalith::fem
