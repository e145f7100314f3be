// The local end forces and displacements of a frame element worked out together, against each worked out alone.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "corvalith/fem/member_load_functions.hpp"
#include "elements/frame_element.hpp"
#include "elements/releases.hpp"

namespace corvalith::fem {
namespace {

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
    for (const std::array<double, 6>* given : {static_cast<const std::array<double, 6>*>(nullptr), &fixed}) {
      const LocalEndValues together = element_local_end_values(element, u, loaded, given);
      const Vector6 end =
          given != nullptr ? Vector6(Eigen::Map<const Vector6>(given->data())) : element_end_forces(element, loaded);
      const Vector6 forces = element_local_forces(element, u);
      expect_same_bits(together.forces, forces + end, "forces", c);
      expect_same_bits(together.displacements, element_local_displacements(element, u, loaded), "displacements", c);
      ++c;
    }
  }
}

}  // namespace
}  // namespace corvalith::fem
