// Axial forces at the rounding level of the reference state's force scale count as zero.

#include "buckling/axial_round_off.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvalith::fem {
namespace {

// Each table row gives a reference force scale and axial forces, and the loop passes them to
// resolved_axial_forces and compares the forces it returns and the compression it reports as
// rounded away. Forces within 1e-13 of the scale become zero, while a zero, NaN or infinite scale
// switches the rounding off.
struct RoundOffCase {
  const char* what;
  double force_scale;
  std::vector<double> forces;
  std::vector<double> resolved;
  // The magnitude of compression that was zeroed, as a positive number; zeroed tension does not
  // count.
  double rounded_compression;
};

TEST(ResolvedAxialForces, ForcesAtTheRoundingLevelOfTheScaleCountAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At a scale of 1e8 the limit is 1e-5: a force of exactly that size is dropped, the slightly
  // larger one beside it is kept.
  const RoundOffCase cases[] = {
      {"a settlement's rounding beside real forces", 1e8, {-1e-6, 5.0, -2.0, 3e-7}, {0.0, 5.0, -2.0, 0.0}, 1e-6},
      {"the limit itself is rounding", 1e8, {-1e-5, -1.0000000000000002e-5}, {0.0, -1.0000000000000002e-5}, 1e-5},
      {"tension only leaves no rounded compression", 1e8, {1e-9, 7.0}, {0.0, 7.0}, 0.0},
      {"a zero scale keeps every force", 0.0, {-1e-300, -0.0}, {-1e-300, -0.0}, 0.0},
      {"a NaN scale keeps every force", nan, {-1e-300}, {-1e-300}, 0.0},
      {"an infinite scale keeps every force", std::numeric_limits<double>::infinity(), {-5.0}, {-5.0}, 0.0},
  };
  for (const RoundOffCase& c : cases) {
    SCOPED_TRACE(c.what);
    CaseSolution reference;
    reference.force_scale = c.force_scale;
    const ResolvedForces resolved = resolved_axial_forces(reference, c.forces);
    EXPECT_EQ(resolved.forces, c.resolved);
    EXPECT_EQ(resolved.rounded_compression, c.rounded_compression);
  }
}

}  // namespace
}  // namespace corvalith::fem
