// The packed map keeps the ordered-map behaviour its callers rely on, whether it
// keeps its ids itself or follows a shared list, and in an arena of its own or
// one it shares.
#include "packed_id_map.hpp"
#include "result_record_packing.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "corvalith/analysis/results.hpp"

namespace corvalith::analysis {
namespace {

using Nodes = PackedIdMap<NodalDisplacement>;
using Forces = PackedIdMap<MemberEndForces>;

NodalDisplacement moved(double ux) {
  return NodalDisplacement{ux, std::nullopt, -ux};
}

std::vector<core::Id> ids_of(const auto& map) {
  std::vector<core::Id> ids;
  for (auto it = map.begin(); it != map.end(); ++it) ids.push_back(it.id());
  return ids;
}

MemberEndForces forces(double f) {
  MemberEndForces e;
  e.local = {f, 2 * f, 3 * f, -f, -2 * f, -3 * f};
  e.start = InternalForces{-f, 2 * f, -3 * f};
  e.end = InternalForces{-f, 2 * f, -3 * f};
  return e;
}

TEST(PackedIdMap, KeepsAscendingIdsWhateverTheInsertionOrder) {
  Nodes map;
  map.insert_or_assign(5, moved(5.0));
  map.insert_or_assign(2, moved(2.0));
  map.insert_or_assign(9, moved(9.0));
  map.insert_or_assign(1, moved(1.0));
  EXPECT_FALSE(map.emplace(2, moved(-1.0)));  // emplace leaves a present entry alone
  EXPECT_TRUE(map.emplace(7, moved(7.0)));
  map.insert_or_assign(9, NodalDisplacement{});  // insert_or_assign replaces it
  EXPECT_EQ(ids_of(map), (std::vector<core::Id>{1, 2, 5, 7, 9}));
  std::vector<std::pair<core::Id, NodalDisplacement>> entries(map.begin(), map.end());
  EXPECT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[1].second, moved(2.0));
  EXPECT_EQ(entries[4].second, NodalDisplacement{});
}

TEST(PackedIdMap, LooksUpPresentAndAbsentIds) {
  const Nodes map{{3, moved(3.0)}, {7, moved(7.0)}};
  EXPECT_EQ((*map.find(7)).second, moved(7.0));
  EXPECT_EQ(map.get(3), moved(3.0));
  for (core::Id absent : {0u, 4u, 8u}) {
    EXPECT_EQ(map.find(absent), map.end()) << absent;
    EXPECT_FALSE(map.contains(absent));
    EXPECT_EQ(map.get(absent), std::nullopt);
    EXPECT_THROW((void)map.at(absent), std::out_of_range);
  }
  EXPECT_EQ(map, (Nodes{{7, moved(7.0)}, {3, moved(3.0)}}));
  EXPECT_NE(map, (Nodes{{7, moved(7.0)}, {3, moved(3.5)}}));
  EXPECT_NE(map, (Nodes{{7, moved(7.0)}}));
}

TEST(PackedIdMap, CopiesAreIndependentAndMovesLeaveEmptyMaps) {
  Nodes map;
  for (core::Id id = 1; id <= 300; ++id) map.insert_or_assign(id, moved(static_cast<double>(id)));
  Nodes copy = map;
  copy.insert_or_assign(1, moved(-1.0));
  copy.insert_or_assign(500, moved(5.0));
  EXPECT_EQ(map.at(1), moved(1.0));
  EXPECT_EQ(map.size(), 300u);
  EXPECT_EQ(copy.size(), 301u);
  Nodes moved_to = std::move(copy);
  EXPECT_EQ(moved_to.at(1), moved(-1.0));
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from map is empty and usable
  copy.insert_or_assign(2, moved(2.0));
  EXPECT_EQ(ids_of(copy), (std::vector<core::Id>{2}));
  map = moved_to;
  EXPECT_EQ(map, moved_to);
}

// Maps of one analysis share its arena and, while they follow it, its member list.
TEST(PackedIdMap, MapsFollowingASharedIdListLeaveItWhenTheyDiverge) {
  auto frames = std::make_shared<MemberFrames>();
  for (core::Id id : {2u, 4u, 6u}) frames->add(id, MemberFrame{});
  const auto arena = make_record_arena();
  Forces follows(frames, arena);
  Forces diverges(frames, arena);
  for (core::Id id : {2u, 4u, 6u}) follows.insert_or_assign(id, forces(static_cast<double>(id)));
  diverges.insert_or_assign(2, forces(2.0));
  diverges.insert_or_assign(5, forces(5.0));  // not the list's next id
  diverges.insert_or_assign(6, forces(6.0));
  diverges.insert_or_assign(1, forces(1.0));  // before the first
  follows.insert_or_assign(8, forces(8.0));   // beyond the list
  EXPECT_EQ(ids_of(follows), (std::vector<core::Id>{2, 4, 6, 8}));
  EXPECT_EQ(ids_of(diverges), (std::vector<core::Id>{1, 2, 5, 6}));
  EXPECT_EQ(follows.at(4), forces(4.0));
  EXPECT_EQ(diverges.at(5), forces(5.0));
  EXPECT_FALSE(follows.contains(5));
  const Forces copy = follows;
  EXPECT_EQ(copy, follows);
}

TEST(PackedIdMap, ManyLargeRecordsSpanSeveralBlocks) {
  PackedIdMap<MemberDiagrams> map;
  MemberDiagrams d;
  d.length = 2.0;
  // A general-form function of many pieces: every record is long, so blocks fill quickly.
  for (int k = 0; k < 200; ++k) {
    d.m.pieces.push_back(fem::polynomial_piece(std::vector<double>{1.0 * k, 2.0, 3.0}, 0.01 * k, 0.01 * (k + 1)));
  }
  for (core::Id id = 1; id <= 2000; ++id) {
    d.n = fem::polynomial_single_piece({static_cast<double>(id)}, 2.0);
    map.insert_or_assign(id, d);
  }
  for (core::Id id : {1u, 999u, 2000u}) {
    const MemberDiagrams back = map.at(id);
    EXPECT_EQ(back.n, fem::polynomial_single_piece({static_cast<double>(id)}, 2.0));
    EXPECT_EQ(back.m, d.m);
  }
}

}  // namespace
}  // namespace corvalith::analysis
