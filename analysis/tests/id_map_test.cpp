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

}  // namespace
}  // namespace corvalith::analysis
