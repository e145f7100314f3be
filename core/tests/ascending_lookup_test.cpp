// The ascending lookups against the map's own find, for keys asked for in any order.

#include "corvalith/core/ascending_lookup.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace corvalith::core {
namespace {

// Whatever order the keys are asked for in, each lookup finds what a search of the map finds.
TEST(AscendingLookup, FindsWhatTheMapFindsInAnyOrder) {
  std::map<int, int> map;
  for (int key = 2; key <= 80; key += 2) map[key] = 10 * key;
  map[200] = 2000;
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const std::vector<Case> cases{
      {"one step at a time", {2, 4, 6, 8, 10}},
      {"beyond the walk and back", {2, 60, 62, 4, 6, 200}},
      {"missing keys between", {1, 3, 4, 5, 81, 200, 201}},
      {"descending", {200, 80, 40, 2, 0}},
      {"repeats", {8, 8, 8, 6, 6}},
      {"past the end and back", {300, 2, 300, 4}},
  };
  for (const Case& c : cases) {
    AscendingLookup lookup(map);
    for (const int key : c.keys) {
      const auto found = map.find(key);
      const int* expected = found == map.end() ? nullptr : &found->second;
      EXPECT_EQ(lookup.find(key), expected) << c.name << ": key " << key;
    }
  }
  const std::map<int, int> none;
  AscendingLookup empty(none);
  EXPECT_EQ(empty.find(1), nullptr);
}

}  // namespace
}  // namespace corvalith::core
