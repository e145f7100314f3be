// Finding the records of parts: by a guess, by a search, and among records out of order.

#include "part_records.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace corvalith::analysis {
namespace {

// Looks up part ids in a list of records, starting from a guessed index. The guess may be right,
// wrong or beyond the end (99 among five records) without changing the answer, and an absent id
// gives no index.
TEST(PartRecords, AscendingRecordsAreFoundWhateverTheGuess) {
  const std::vector<core::Id> ids{1, 2, 5, 9, 10};
  const PartRecords records(ids);
  struct Case {
    core::Id part;
    std::size_t guess;
    std::optional<std::size_t> found;
  };
  for (const Case& c : {Case{5, 2, 2}, Case{5, 3, 2}, Case{9, 0, 3}, Case{10, 99, 4}, Case{1, 4, 0}, Case{3, 2, {}},
                        Case{11, 4, {}}, Case{0, 0, {}}}) {
    EXPECT_EQ(records.find(c.part, c.guess), c.found) << "part " << c.part << " guessed at " << c.guess;
  }
}

// Here the guess points at a matching record and still loses: in {1, 2, 2, 3} index 1 holds id 2,
// but the answer is index 2.
TEST(PartRecords, RecordsOutOfOrderGiveTheLastOfAnId) {
  const std::vector<core::Id> ids{4, 2, 7, 2, 3};
  const PartRecords records(ids);
  EXPECT_EQ(records.find(2, 1), 3U) << "a later record of an id replaces an earlier one, the guess notwithstanding";
  EXPECT_EQ(records.find(7, 0), 2U);
  EXPECT_EQ(records.find(5, 0), std::nullopt);
  const std::vector<core::Id> repeated{1, 2, 2, 3};
  EXPECT_EQ(PartRecords(repeated).find(2, 1), 2U) << "a repeat is out of order too";
}

}  // namespace
}  // namespace corvalith::analysis
