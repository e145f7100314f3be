// The congruence of a rotation without its zero products against the full sums:
// bit for bit, zeros' signs included, for matrices of awkward entries.

#include "constraints/congruence.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corvalith/testing/seed.hpp"

namespace corvalith::fem {
namespace {

// The rotation of an element's end DOFs: per end the turned translations, and for a frame the
// kept rotation; every other entry a +0.
LocalMatrix rotation(bool frame, double c, double s) {
  // A frame end has two translations and a rotation, a truss end two translations, so the matrix
  // is 6 × 6 or 4 × 4.
  const Eigen::Index per_end = frame ? 3 : 2;
  LocalMatrix t = LocalMatrix::Zero(2 * per_end, 2 * per_end);
  for (Eigen::Index end = 0; end < 2 * per_end; end += per_end) {
    t(end, end) = c;
    t(end, end + 1) = s;
    // With s = +0 this entry is -0, so even the unturned case puts a signed zero inside the block.
    t(end + 1, end) = -s;
    t(end + 1, end + 1) = c;
    if (frame) t(end + 2, end + 2) = 1.0;
  }
  return t;
}

// For every turn and both element sizes, random matrices go through the general congruence and the
// shortened one. Skipping a zero product can still change the sign of a zero sum, which is why the
// results are compared as bit patterns.
TEST(RotationCongruence, SameBitsAsTheFullSums) {
  // The smallest subnormal number: multiplied by sin 0.3 ≈ 0.296 it rounds to zero and keeps its
  // sign, so a product can vanish although neither factor is zero.
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Zeros of both signs, values that vanish in a product, and values that cancel.
  const std::vector<double> entries{0.0, -0.0, tiny, -tiny, 1.5, -1.5, 2.75e5, -3.0e-7};
  struct Turn {
    double c;
    double s;
  };
  const double a = 0.3;
  // Quarter, half and zero turns put zeros of either sign in the rotation block; the others make
  // every product in the block take part.
  const std::vector<Turn> turns{{1.0, 0.0},
                                {1.0, -0.0},
                                {0.0, 1.0},
                                {-0.0, -1.0},
                                {-1.0, 0.0},
                                {0.6, 0.8},
                                {-0.8, 0.6},
                                {std::cos(a), std::sin(a)},
                                {std::cos(std::numbers::pi / 4), -std::sin(std::numbers::pi / 4)}};
  // The seed is printed and traced, so a failing draw can be repeated.
  const std::uint32_t seed = corvalith::testing::test_seed();
  const std::string replay = corvalith::testing::seed_note(seed);
  std::printf("matrices drawn from %s\n", replay.c_str());
  SCOPED_TRACE(replay);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
  for (const bool frame : {true, false}) {
    for (const Turn& turn : turns) {
      const LocalMatrix t = rotation(frame, turn.c, turn.s);
      const ExtendedMapMatrix b = t;
      for (int trial = 0; trial < 200; ++trial) {
        LocalMatrix k(t.rows(), t.rows());
        // Each entry is drawn on its own, so k is in general not symmetric and the shortened form
        // cannot pass by relying on symmetry.
        for (Eigen::Index i = 0; i < k.size(); ++i) k.data()[i] = entries[pick(random)];
        const MappedMatrix expected = congruence(b, k);
        const MappedMatrix turned = rotation_congruence(t, k);
        ASSERT_EQ(turned.rows(), expected.rows());
        ASSERT_EQ(turned.cols(), expected.cols());
        for (Eigen::Index i = 0; i < expected.size(); ++i) {
          // Comparing with == would take -0 for +0 and miss a lost sign.
          ASSERT_EQ(std::bit_cast<std::uint64_t>(turned.data()[i]), std::bit_cast<std::uint64_t>(expected.data()[i]))
              << (frame ? "frame" : "truss") << " c " << turn.c << " s " << turn.s << " entry " << i << ": "
              << turned.data()[i] << " against " << expected.data()[i];
        }
      }
    }
  }
}

// The same check for a rotation applied to a vector, against row sums written out in the test.
TEST(RotationTimes, SameBitsAsTheSumsOverTheColumns) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<double> entries{0.0, -0.0, tiny, -tiny, 1.5, -1.5, 2.75e5, -3.0e-7};
  const std::uint32_t seed = corvalith::testing::test_seed();
  const std::string replay = corvalith::testing::seed_note(seed);
  std::printf("vectors drawn from %s\n", replay.c_str());
  SCOPED_TRACE(replay);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
  for (const bool frame : {true, false}) {
    for (const auto& [c, s] :
         {std::pair{1.0, 0.0}, std::pair{-0.0, 1.0}, std::pair{0.6, -0.8}, std::pair{-1.0, -0.0}}) {
      const LocalMatrix t = rotation(frame, c, s);
      for (int trial = 0; trial < 300; ++trial) {
        // The array has room for a frame; for a truss the last two entries stay +0 and are not
        // read by the reference sum.
        std::array<double, 6> v{};
        for (Eigen::Index i = 0; i < t.cols(); ++i) v[static_cast<std::size_t>(i)] = entries[pick(random)];
        const std::array<double, 6> turned = rotation_times(t, v);
        for (Eigen::Index r = 0; r < t.rows(); ++r) {
          // The sum starts from the first product, not from 0.0: +0 + -0 is +0, so a row whose
          // products are all -0 would lose its sign.
          double sum = t(r, 0) * v[0];
          for (Eigen::Index col = 1; col < t.cols(); ++col) sum += t(r, col) * v[static_cast<std::size_t>(col)];
          ASSERT_EQ(std::bit_cast<std::uint64_t>(turned[static_cast<std::size_t>(r)]),
                    std::bit_cast<std::uint64_t>(sum))
              << (frame ? "frame" : "truss") << " c " << c << " s " << s << " row " << r;
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvalith::fem
