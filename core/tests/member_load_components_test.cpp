// Member load values by name, in global axes, and split over the equal parts of a member.

#include "corvalith/core/member_load_components.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace corvalith::core {
namespace {

using Parts = std::vector<std::pair<std::uint64_t, MemberLoadKind>>;

// Loads compare field by field and exactly: subdivision fixes its arithmetic.
void expect_parts(const std::vector<MemberLoadPart>& actual, const Parts& expected) {
  // A wrong count ends this helper before an index can run past the shorter list. ASSERT leaves
  // the helper alone, so the calling loop goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].part, expected[i].first);
    // The kind is compared first because a part covered in full may have to be a UniformLoad
    // rather than a partial load from 0 to the part length.
    ASSERT_EQ(actual[i].load.index(), expected[i].second.index());
    EXPECT_EQ(member_load_components(actual[i].load), member_load_components(expected[i].second));
  }
}

TEST(MemberLoadComponents, NamesInFieldOrder) {
  struct Case {
    MemberLoadKind load;
    std::vector<LoadComponent> components;
  };
  // The values differ within each load, so two swapped fields or names show up as a wrong pair.
  const std::vector<Case> cases = {
      {UniformLoad{1, 2}, {{"qx", 1}, {"qy", 2}}},
      {PartialUniformLoad{1, 2, 3, 4}, {{"start", 1}, {"end", 2}, {"qx", 3}, {"qy", 4}}},
      {LinearlyVaryingLoad{1, 2, 3, 4, 5, 6},
       {{"start", 1}, {"end", 2}, {"qx_start", 3}, {"qy_start", 4}, {"qx_end", 5}, {"qy_end", 6}}},
      {ConcentratedForceLoad{1, 2, 3}, {{"position", 1}, {"fx", 2}, {"fy", 3}}},
      {ThermalLoad{1, 2}, {{"delta_t_uniform", 1}, {"delta_t_gradient", 2}}},
      {ConcentratedMomentLoad{2, 5}, {{"position", 2}, {"mz", 5}}},
  };
  for (const Case& c : cases) EXPECT_EQ(member_load_components(c.load), c.components) << c.load.index();
}

// A value that is not finite in any field of any kind is seen, as the listed components show it.
TEST(MemberLoadComponents, FiniteWhenEveryListedValueIs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<MemberLoadKind> loads = {
      UniformLoad{1, 2},
      UniformLoad{1, -inf},
      PartialUniformLoad{nan, 2, 3, 4},
      PartialUniformLoad{1, 2, 3, 4},
      LinearlyVaryingLoad{1, 2, 3, 4, 5, 6},
      LinearlyVaryingLoad{1, 2, 3, 4, 5, inf},
      ConcentratedForceLoad{1, nan, 3},
      ConcentratedForceLoad{1, 2, 3},
      ThermalLoad{inf, 2},
      ThermalLoad{1, 2},
      ConcentratedMomentLoad{2, 5},
      ConcentratedMomentLoad{2, nan},
  };
  for (const MemberLoadKind& load : loads) {
    const std::vector<LoadComponent> components = member_load_components(load);
    // The expected answer is computed from the listed components, not written by hand, so the two
    // functions are held to agree on every load above, whichever field carries the infinity or
    // NaN.
    const bool listed = std::all_of(components.begin(), components.end(),
                                    [](const LoadComponent& c) { return std::isfinite(c.value); });
    EXPECT_EQ(member_load_values_finite(load), listed) << load.index();
  }
}

// Ids stay at their defaults: the conversion gets the member's geometry as length, cosine and sine
// and needs no model.
MemberLoad member_load(CoordinateSystem system, MemberLoadKind kind) {
  MemberLoad load;
  load.coordinate_system = system;
  load.load = kind;
  return load;
}

TEST(MemberLoadGlobalComponents, CoordinateSystems) {
  using G = GlobalMemberLoad;
  // The expected values are built from this same h, which lets the table compare with exact
  // equality.
  const double h = std::sqrt(0.5);  // cos and sin of 45°
  struct Case {
    std::string name;
    MemberLoad load;
    double length, c, s;
    GlobalMemberLoad expected;
  };
  // Positions become fractions of the length: 1 and 3 on a length of 4 give 0.25 and 0.75. They
  // are not clamped, so a force at 10 gives 2.5. Local values are rotated as c·x − s·y and s·x +
  // c·y: (0, −1) on a vertical member, with c = 0 and s = 1, turns into (1, 0). Projected
  // distributed values shrink instead, qx by the sine and qy by the cosine (2·0.8 and 4·0.6),
  // while a projected point force is left alone.
  const std::vector<Case> cases = {
      {"local uniform on a vertical member",
       member_load(CoordinateSystem::Local, UniformLoad{0, -1}),
       3,
       0,
       1,
       {G::Distributed{0, 1, 1, 0, 1, 0}}},
      {"global uniform",
       member_load(CoordinateSystem::Global, UniformLoad{2, -3}),
       3,
       h,
       h,
       {G::Distributed{0, 1, 2, -3, 2, -3}}},
      {"projected uniform at 45°",
       member_load(CoordinateSystem::GlobalProjected, UniformLoad{0, -1}),
       3,
       h,
       -h,
       {G::Distributed{0, 1, 0, -h, 0, -h}}},
      {"projected partial",
       member_load(CoordinateSystem::GlobalProjected, PartialUniformLoad{1, 3, 2, 4}),
       4,
       0.6,
       0.8,
       {G::Distributed{0.25, 0.75, 2 * 0.8, 4 * 0.6, 2 * 0.8, 4 * 0.6}}},
      {"local linear",
       member_load(CoordinateSystem::Local, LinearlyVaryingLoad{0, 2, 1, 0, 0, 1}),
       4,
       0.6,
       0.8,
       {G::Distributed{0, 0.5, 0.6, 0.8, 0.6 * 0 - 0.8 * 1, 0.8 * 0 + 0.6 * 1}}},
      {"projected force stays as given",
       member_load(CoordinateSystem::GlobalProjected, ConcentratedForceLoad{2, 3, -4}),
       8,
       h,
       h,
       {G::PointForce{0.25, 3, -4}}},
      {"local force",
       member_load(CoordinateSystem::Local, ConcentratedForceLoad{10, 0, -5}),
       4,
       0,
       1,
       {G::PointForce{2.5, 5, 0}}},
      {"thermal", member_load(CoordinateSystem::Local, ThermalLoad{20, -5}), 4, 0, 1, {G::Thermal{20, -5}}},
      {"moment beyond the end",
       member_load(CoordinateSystem::Local, ConcentratedMomentLoad{6, 7}),
       4,
       0,
       1,
       {G::PointMoment{1.5, 7}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(member_load_global_components(c.load, c.length, c.c, c.s), c.expected) << c.name;
  }
  const auto projected =
      member_load_global_components(member_load(CoordinateSystem::GlobalProjected, UniformLoad{0, -1}), 3,
                                    std::cos(std::numbers::pi / 4), std::sin(std::numbers::pi / 4));
  // Here the cosine comes from the library and may differ from sqrt(0.5) in the last bit, hence a
  // tolerance instead of equality.
  EXPECT_NEAR(std::get<G::Distributed>(projected.kind).qy_start, -std::sqrt(2.0) / 2.0, 1e-15);
}

// Every kind over three parts of a 6 m member.
TEST(SplitMemberLoad, EachKindOverThreeParts) {
  struct Case {
    std::string name;
    MemberLoadKind load;
    Parts parts;
  };
  // The parts are 0 to 2, 2 to 4 and 4 to 6, and positions restart at 0 in each. The partial load
  // from 1 to 5 covers the middle part in full and becomes a UniformLoad there. The varying load
  // is interpolated at the cuts: qy runs from -6 to -12, so it is -8 at 2 and -10 at 4. The moment
  // at 5.5 lands in part 2 at 5.5 − 4 = 1.5.
  const std::vector<Case> cases = {
      {"uniform", UniformLoad{1, -2}, {{0, UniformLoad{1, -2}}, {1, UniformLoad{1, -2}}, {2, UniformLoad{1, -2}}}},
      {"partial uniform",
       PartialUniformLoad{1, 5, 0, -3},
       {{0, PartialUniformLoad{1, 2, 0, -3}}, {1, UniformLoad{0, -3}}, {2, PartialUniformLoad{0, 1, 0, -3}}}},
      {"linearly varying",
       LinearlyVaryingLoad{0, 6, 0, -6, 6, -12},
       {{0, LinearlyVaryingLoad{0, 2, 0, -6, 2, -8}},
        {1, LinearlyVaryingLoad{0, 2, 2, -8, 4, -10}},
        {2, LinearlyVaryingLoad{0, 2, 4, -10, 6, -12}}}},
      {"concentrated force", ConcentratedForceLoad{3, 1, -1}, {{1, ConcentratedForceLoad{1, 1, -1}}}},
      {"thermal", ThermalLoad{10, 2}, {{0, ThermalLoad{10, 2}}, {1, ThermalLoad{10, 2}}, {2, ThermalLoad{10, 2}}}},
      {"concentrated moment", ConcentratedMomentLoad{5.5, 4}, {{2, ConcentratedMomentLoad{1.5, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are the number of parts and the length of one part, not of the whole member.
    expect_parts(split_member_load(c.load, 3, 2.0), c.parts);
  }
}

TEST(SplitMemberLoad, ConcentratedLoadsNearBoundaries) {
  struct Case {
    double position;
    std::uint64_t part;
    double local;
  };
  // With four parts of 1.5, a load on the inner boundary 3.0 belongs to the part that starts
  // there. A load 5e-10 short of it snaps to that start, while one 2e-9 short stays in part 1. The
  // end at 6.0 has no following part, so it is part 3 at 1.5. Positions outside the member move to
  // the nearer end: 7.0 to part 3 at 1.5, and -1.0 to part 0 at 0.
  const std::vector<Case> cases = {
      {3.0, 2, 0.0},  {3.0 - 5e-10, 2, 0.0}, {3.0 - 2e-9, 1, (3.0 - 2e-9) - 1.5}, {6.0, 3, 1.5}, {7.0, 3, 1.5},
      {-1.0, 0, 0.0}, {0.0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const auto force = split_member_load(ConcentratedForceLoad{c.position, 1, 2}, 4, 1.5);
    ASSERT_EQ(force.size(), 1u);
    EXPECT_EQ(force[0].part, c.part);
    const auto& f = std::get<ConcentratedForceLoad>(force[0].load);
    EXPECT_EQ(f.position, c.local);
    EXPECT_EQ(f.fx, 1.0);
    EXPECT_EQ(f.fy, 2.0);
    // A moment must follow the same placement rule as the force, so its position is compared with
    // the force's result.
    const auto moment = split_member_load(ConcentratedMomentLoad{c.position, 9}, 4, 1.5);
    ASSERT_EQ(moment.size(), 1u);
    EXPECT_EQ(moment[0].part, c.part);
    EXPECT_EQ(std::get<ConcentratedMomentLoad>(moment[0].load).position, f.position);
    EXPECT_EQ(std::get<ConcentratedMomentLoad>(moment[0].load).mz, 9.0);
  }
}

TEST(SplitMemberLoad, PartialAndLinearOverFourParts) {
  struct Case {
    std::string name;
    MemberLoadKind load;
    Parts parts;
  };
  // Part boundaries lie at 1.5, 3.0 and 4.5. A load ending exactly on 3.0 leaves no empty piece in
  // part 2, and one with zero, reversed or merely 5e-10 extent gives no parts at all. Unlike a
  // partial uniform load, a varying load keeps its kind on fully covered parts: from -10 to -20
  // over 6.0 it changes by -2.5 per part.
  const std::vector<Case> cases = {
      {"partial 1 to 4",
       PartialUniformLoad{1.0, 4.0, 0, -5},
       {{0, PartialUniformLoad{1.0, 1.5, 0, -5}}, {1, UniformLoad{0, -5}}, {2, PartialUniformLoad{0, 1.0, 0, -5}}}},
      {"partial over the whole member",
       PartialUniformLoad{0, 6.0, 1, 0},
       {{0, UniformLoad{1, 0}}, {1, UniformLoad{1, 0}}, {2, UniformLoad{1, 0}}, {3, UniformLoad{1, 0}}}},
      {"partial of zero extent", PartialUniformLoad{1.5, 1.5, 1, 0}, {}},
      {"partial just within tolerance", PartialUniformLoad{1.5, 1.5 + 5e-10, 1, 0}, {}},
      {"partial reversed", PartialUniformLoad{4, 2, 1, 0}, {}},
      {"partial outside the member", PartialUniformLoad{7, 9, 1, 0}, {}},
      {"partial ending on a boundary",
       PartialUniformLoad{0.5, 3.0, 0, 1},
       {{0, PartialUniformLoad{0.5, 1.5, 0, 1}}, {1, UniformLoad{0, 1}}}},
      {"linear stays linear",
       LinearlyVaryingLoad{0, 6.0, 0, -10, 0, -20},
       {{0, LinearlyVaryingLoad{0, 1.5, 0, -10, 0, -12.5}},
        {1, LinearlyVaryingLoad{0, 1.5, 0, -12.5, 0, -15}},
        {2, LinearlyVaryingLoad{0, 1.5, 0, -15, 0, -17.5}},
        {3, LinearlyVaryingLoad{0, 1.5, 0, -17.5, 0, -20}}}},
      {"linear within one part",
       LinearlyVaryingLoad{0.5, 1.0, 2, 0, 4, 0},
       {{0, LinearlyVaryingLoad{0.5, 1.0, 2, 0, 4, 0}}}},
      {"linear of zero extent", LinearlyVaryingLoad{2, 2, 1, 1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_parts(split_member_load(c.load, 4, 1.5), c.parts);
  }
}

TEST(SplitMemberLoad, BoundariesAreProductsNotSums) {
  // Repeated addition of 0.1 drifts from i·0.1; the third part must start at 3·0.1 exactly.
  const auto parts = split_member_load(PartialUniformLoad{0.25, 0.35, 0, 1}, 4, 0.1);
  // The load from 0.25 to 0.35 crosses the boundary at 0.3, so it lies on parts 2 and 3, which are
  // the two entries here.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(std::get<PartialUniformLoad>(parts[0].load).start, 0.25 - 2.0 * 0.1);
  EXPECT_EQ(std::get<PartialUniformLoad>(parts[1].load).end, 0.35 - 3.0 * 0.1);
}

TEST(SplitMemberLoad, DegenerateInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero parts give an empty result, and so does an extent with a NaN end, since it covers
  // nothing.
  EXPECT_TRUE(split_member_load(UniformLoad{1, 1}, 0, 1.0).empty());
  EXPECT_TRUE(split_member_load(PartialUniformLoad{nan, 2, 1, 1}, 3, 1.0).empty());
  const auto single = split_member_load(ConcentratedForceLoad{2.5, 1, 1}, 1, 4.0);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].part, 0u);
  EXPECT_EQ(std::get<ConcentratedForceLoad>(single[0].load).position, 2.5);
  // Dividing 1e300 by 1e-10 would overflow to infinity, which has no integer value. The load must
  // still land at the end of the last part, so the range has to be settled before a conversion to
  // a part index.
  const auto far = split_member_load(ConcentratedMomentLoad{1e300, 1}, 4, 1e-10);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0].part, 3u);
  EXPECT_EQ(std::get<ConcentratedMomentLoad>(far[0].load).position, 1e-10);
  // A concentrated load with a NaN position is kept and assigned to part 0, whereas the partial
  // load with a NaN start above gives no parts.
  const auto lost = split_member_load(ConcentratedForceLoad{nan, 1, 1}, 4, 1.0);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].part, 0u);
}

}  // namespace
}  // namespace corvalith::core
