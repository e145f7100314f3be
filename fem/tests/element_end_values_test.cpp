// The local end forces and displacements of a frame element worked out together, against each worked out alone.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/fem/member_load_functions.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"

namespace corvalith::fem {
namespace {

// Holds the combined computations of a frame element's local end forces and displacements to the
// exact doubles of the separate or full-matrix ones. Comparisons of values go through
// expect_same_bits, which looks at the 64-bit patterns, so 0.0 against -0.0 fails although ==
// accepts it. The first test sets element_local_end_values against a sum of its parts. The second
// builds on the entries from bending_stiffness: it checks the single products against lazyProduct
// of the full matrices, then unreleased_end_values against element_local_end_values.
void expect_same_bits(const Vector6& a, const Vector6& b, const char* what, std::size_t c) {
  for (Eigen::Index i = 0; i < 6; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a(i)), std::bit_cast<std::uint64_t>(b(i))) << what << " case " << c << i;
  }
}

TEST(ElementLocalEndValues, MatchTheSeparateOperations) {
  FrameElement plain;
  plain.length = 3.7;
  plain.cos = 0.6;
  plain.sin = -0.8;
  plain.ea = 4.2e8;
  plain.ei = 3.1e6;
  FrameElement sheared = plain;
  sheared.shear_flexibility = 0.13;
  sheared.axial_force = -2.5e5;
  sheared.initial_displacements = {0.0, 1e-3, 2e-4, 0.0, -1e-3, 0.0};
  // The third flag is the start moment, as forces run axial, shear, moment at the start and then
  // at the end.
  const auto hinged = set_end_releases(plain, {false, false, true, false, false, false});
  ASSERT_TRUE(hinged.has_value());
  const std::vector<FrameElement> elements{plain, sheared, *hinged};
  const std::vector<LocalMemberLoad> loads{LocalDistributedLoad{0.0, 3.7, 1e3, -2e3, -8e3, -5e3},
                                           LocalPointForce{1.1, 2e3, -4e3}};
  const MemberLoadFunctions loaded = member_load_functions(loads, 3.7);
  const std::array<double, 6> fixed{1.5e3, -2.5e3, 3.5e3, -1.5e3, -0.0, 4.5e3};
  Vector6 u;
  u << 1.1e-4, -3.2e-3, 1.3e-3, -0.7e-4, -2.9e-3, 0.4e-3;

  std::size_t c = 0;
  for (const FrameElement& element : elements) {
    // A null pointer takes the end forces from the loads, a non-null one replaces them. The cast
    // gives both list entries one type, without which the loop's list could not be deduced. Null
    // comes first, so c is even for it: case 3 is the sheared element with given forces.
    for (const std::array<double, 6>* given : {static_cast<const std::array<double, 6>*>(nullptr), &fixed}) {
      const LocalEndValues together = element_local_end_values(element, u, loaded, given);
      const Vector6 end =
          given != nullptr ? Vector6(Eigen::Map<const Vector6>(given->data())) : element_end_forces(element, loaded);
      const Vector6 forces = element_local_forces(element, u);
      expect_same_bits(together.forces, forces + end, "forces", c);
      // The expected displacements take no account of given: replacing the end forces must leave
      // them unchanged.
      expect_same_bits(together.displacements, element_local_displacements(element, u, loaded), "displacements", c);
      ++c;
    }
  }
}

// The written-out products of the rotation and of the stiffness by its five entries give the bits of the
// full 6×6 products, signs of zero included: vectors with zeros of both signs, values that cancel in a row,
// and ordinary ones, for members along the axes (where cos or sin is a zero) and inclined ones.
TEST(ElementLocalEndValues, WrittenOutProductsKeepTheBitsOfTheFullOnes) {
  std::vector<FrameElement> elements;
  for (const auto& [c, s] : std::vector<std::pair<double, double>>{{1.0, 0.0}, {0.0, 1.0}, {-0.0, -1.0}, {0.6, -0.8}}) {
    FrameElement e;
    e.length = 2.9;
    e.cos = c;
    e.sin = s;
    e.ea = 3.3e8;
    e.ei = 7.1e6;
    elements.push_back(e);
  }
  // Only the inclined member gets shear flexibility; the copy of the first one below adds an axial
  // force, which makes five elements.
  elements.back().shear_flexibility = 0.07;
  FrameElement compressed = elements.front();
  compressed.axial_force = -1.9e5;
  elements.push_back(compressed);

  std::vector<Vector6> vectors;
  const std::array<double, 7> values{0.0, -0.0, 1.25e-3, -7.5e-4, 3.0, 0.1, -1.0 / 3.0};
  std::uint64_t state = 12345;
  // The fixed seed and the defined wrap-around of unsigned arithmetic give the same vectors on
  // every run. The shift keeps the upper 31 bits of the state, and two of the seven values are
  // zeros of opposite sign.
  const auto pick = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return values[(state >> 33) % values.size()];
  };
  for (int n = 0; n < 4000; ++n) {
    Vector6 v;
    for (Eigen::Index i = 0; i < 6; ++i) v(i) = pick();
    vectors.push_back(v);
  }
  Vector6 cancelling;  // x·v0 − x·v3 and the bending rows cancel exactly
  cancelling << 2e-3, -1e-3, 0.0, 2e-3, -1e-3, -0.0;
  vectors.push_back(cancelling);

  std::size_t c = 0;
  for (const FrameElement& element : elements) {
    const std::optional<BendingStiffness> k = bending_stiffness(element);
    ASSERT_TRUE(k.has_value()) << c;
    const Matrix6 full = frame_element_stiffness(element);
    const Matrix6 rotation = frame_rotation(element);
    const std::array<double, 6> fixed{1.5e3, -0.0, 3.5e3, -1.5e3, 0.0, 4.5e3};
    const MemberLoadFunctions none;
    for (const Vector6& v : vectors) {
      // lazyProduct sums each row coefficient by coefficient; a general product kernel could round
      // in another order and break the bit comparison.
      expect_same_bits(bending_stiffness_times(element, *k, v), full.lazyProduct(v), "stiffness", c);
      expect_same_bits(rotated_to_local(element, v), rotation.lazyProduct(v), "rotation", c);
      std::array<double, 6> u{};
      std::array<double, 6> forces{};
      std::array<double, 6> displacements{};
      Eigen::Map<Vector6>(u.data()) = v;
      unreleased_end_values(element, *k, u, fixed, forces, displacements);
      // With no member loads and the same fixed end forces, both routes have equal inputs.
      const LocalEndValues together = element_local_end_values(element, v, none, &fixed);
      expect_same_bits(Eigen::Map<const Vector6>(forces.data()), together.forces, "end forces", c);
      expect_same_bits(Eigen::Map<const Vector6>(displacements.data()), together.displacements, "end displacements", c);
    }
    ++c;
  }
  const auto hinged = set_end_releases(elements.front(), {false, false, false, false, false, true});
  ASSERT_TRUE(hinged.has_value());
  // An element with a release has no such stiffness, so callers must test the optional before
  // using it.
  EXPECT_FALSE(bending_stiffness(*hinged).has_value());
}

}  // namespace
}  // namespace corvalith::fem
