// The index of placed text boxes answers as a scan of every box would, also for boxes it joined.
#include "box_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "corvalith/testing/seed.hpp"

namespace corvalith::drawing {
namespace {

TEST(BoxIndex, AnswersAsAScanOfEveryBoxWould) {
  const std::uint32_t seed = corvalith::testing::test_seed();
  const std::string replay = corvalith::testing::seed_note(seed);
  std::printf("boxes drawn from %s\n", replay.c_str());
  SCOPED_TRACE(replay);
  std::mt19937 random(seed);
  // Coordinates on a half-pixel grid, partly beyond the page, so that boxes often meet edge to edge,
  // share heights (and are joined) or lie inside one another.
  const auto coordinate = [&](int least, int most) {
    return 0.5 * std::uniform_int_distribution<int>(2 * least, 2 * most)(random);
  };
  const auto box = [&] {
    const double left = coordinate(-40, 620);
    const double top = coordinate(-20, 410);
    return TextBox{left, left + coordinate(1, 60), top, top + coordinate(1, 3) * 4.0};
  };
  for (int page = 0; page < 20; ++page) {
    BoxIndex index(600, 400);
    std::vector<TextBox> held;
    for (int i = 0; i < 400; ++i) {
      TextBox next = box();
      // Every third box continues a row: same height, starting where a held box ends.
      if (i % 3 == 2 && !held.empty()) {
        const TextBox& before = held[std::uniform_int_distribution<std::size_t>(0, held.size() - 1)(random)];
        next = {before.right, before.right + coordinate(1, 40), before.top, before.bottom};
      }
      index.insert(next);
      held.push_back(next);
      const TextBox region = box();
      const bool scanned = std::any_of(held.begin(), held.end(), [&](const TextBox& b) { return b.overlaps(region); });
      ASSERT_EQ(index.overlaps(region), scanned) << "page " << page << ", box " << i;

      std::vector<TextBox> visited;
      index.visit_overlapping(region, [&](const TextBox& b) { visited.push_back(b); });
      for (const TextBox& b : held) {
        if (!b.overlaps(region)) continue;
        // A box in the region is visited, alone, within the row it was joined into, or within a box
        // that holds it: each takes no less room.
        ASSERT_TRUE(std::any_of(visited.begin(), visited.end(),
                                [&](const TextBox& v) {
                                  return v.left <= b.left && v.right >= b.right && v.top <= b.top &&
                                         v.bottom >= b.bottom;
                                }))
            << "page " << page << ", box " << i;
      }
      for (const TextBox& v : visited) {
        ASSERT_TRUE(v.overlaps(region));
        // A joined box spans held boxes of its height, from one's left end to one's right end.
        const auto of_height = [&](const TextBox& b) { return b.top == v.top && b.bottom == v.bottom; };
        EXPECT_TRUE(
            std::any_of(held.begin(), held.end(), [&](const TextBox& b) { return of_height(b) && b.left == v.left; }));
        EXPECT_TRUE(std::any_of(held.begin(), held.end(),
                                [&](const TextBox& b) { return of_height(b) && b.right == v.right; }));
      }
    }
  }
}

}  // namespace
}  // namespace corvalith::drawing
