// The flat id map keeps the ordered-map behaviour its callers rely on.
#include "corvalith/analysis/id_map.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::analysis {
namespace {

std::vector<std::pair<core::Id, std::string>> entries(const IdMap<std::string>& map) {
  return {map.begin(), map.end()};
}

TEST(IdMap, KeepsAscendingIdsWhateverTheInsertionOrder) {
  IdMap<std::string> map;
  map.emplace(5, "e");
  map.emplace(2, "b");
  map.emplace(9, "i");
  map[1] = "a";
  EXPECT_FALSE(map.emplace(2, "again").second);  // emplace leaves a present entry alone
  map.insert_or_assign(9, "nine");               // insert_or_assign replaces it
  EXPECT_EQ(entries(map), (std::vector<std::pair<core::Id, std::string>>{{1, "a"}, {2, "b"}, {5, "e"}, {9, "nine"}}));
  EXPECT_EQ(map.size(), 4u);
}

TEST(IdMap, LooksUpPresentAndAbsentIds) {
  const IdMap<std::string> map{{3, "c"}, {7, "g"}};
  EXPECT_EQ(map.find(7)->second, "g");
  for (core::Id absent : {0u, 4u, 8u}) {
    EXPECT_EQ(map.find(absent), map.end()) << absent;
    EXPECT_FALSE(map.contains(absent));
    EXPECT_THROW((void)map.at(absent), std::out_of_range);
  }
  EXPECT_EQ(map.at(3), "c");
  EXPECT_EQ(map, (IdMap<std::string>{{7, "g"}, {3, "c"}}));
}

TEST(IdMap, ReferencesStayValidWhileEntriesAreAdded) {
  IdMap<std::string> map;
  map[1] = std::string(40, 'a');
  const std::string& first = map.at(1);
  for (core::Id id = 100; id > 1; --id) map[id] = std::string(40, 'x');  // many blocks, inserted before the end
  map[200] = map[1];  // the source is read before the new entry is made, as with an ordered map
  EXPECT_EQ(&first, &map.at(1));
  EXPECT_EQ(map.at(200), std::string(40, 'a'));
  EXPECT_EQ(map.size(), 101u);

  IdMap<std::string> copy = map;
  copy.at(1) = "changed";
  EXPECT_EQ(map.at(1), std::string(40, 'a'));
  IdMap<std::string> moved = std::move(copy);
  EXPECT_EQ(moved.at(1), "changed");
  IdMap<std::string>::const_iterator it = moved.find(200);
  EXPECT_EQ(it->second, std::string(40, 'a'));
  EXPECT_NE(it, moved.end());
}

TEST(IdMap, KeepsItsOrderAndReferencesWhenAnAscendingFillStopsAscending) {
  // Filled in ascending id into its reserved block, then past that block and before its first entry.
  IdMap<std::string> map;
  map.reserve(3);
  for (core::Id id : {10u, 20u, 30u}) map[id] = std::to_string(id);
  const std::string* first = &map.at(10);
  const std::string* last = &map.at(30);
  map[40] = "40";
  map[5] = "5";
  map[25] = "25";
  EXPECT_EQ(first, &map.at(10));
  EXPECT_EQ(last, &map.at(30));
  const std::vector<std::pair<core::Id, std::string>> expected{{5, "5"},   {10, "10"}, {20, "20"},
                                                               {25, "25"}, {30, "30"}, {40, "40"}};
  EXPECT_EQ(entries(map), expected);
  auto back = map.end();
  --back;
  EXPECT_EQ(back->first, 40u);
  EXPECT_EQ((--back)->first, 30u);
  EXPECT_FALSE(map.try_emplace(20, "again").second);
  EXPECT_EQ(map.find(25)->second, "25");
  EXPECT_EQ(map.find(26), map.end());

  // A copy is filled in sequence again; a moved-from map is empty and can be filled anew.
  const IdMap<std::string> copy = map;
  EXPECT_EQ(entries(copy), expected);
  IdMap<std::string> moved = std::move(map);
  EXPECT_EQ(first, &moved.at(10));
  EXPECT_TRUE(map.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
  map[2] = "b";
  EXPECT_EQ(entries(map), (std::vector<std::pair<core::Id, std::string>>{{2, "b"}}));
}

}  // namespace
}  // namespace corvalith::analysis
