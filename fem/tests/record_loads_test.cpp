// The loads of each record in a walk over the records: the same spans as a search for each, in ascending
// and in any other record order, and the presence of every loaded member.

#include "corvalith/fem/record_loads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "elements/frame_element_internal.hpp"
#include "frame_models.hpp"

namespace corvalith::fem {
namespace {

using namespace testing;

// Five members in a row, ids 1 to 5.
std::vector<ElementRecord> five_records() {
  core::Model model = base_model();
  for (core::Id n = 1; n <= 6; ++n) add_node(model, n, static_cast<double>(n), 0.0);
  for (core::Id m = 1; m <= 5; ++m) add_member(model, m, m, m + 1);
  auto records = element_properties(model);
  EXPECT_TRUE(records);
  return std::move(records).value();
}

ElementLoad force_on(core::Id member, double fy) {
  return ElementLoad{std::nullopt, LocalPointForce{0.5, 0.0, fy}, member};
}

TEST(RecordLoads, EachRecordGetsTheSpanASearchFinds) {
  const std::vector<ElementRecord> ascending = five_records();
  const std::vector<ElementRecord> reversed(ascending.rbegin(), ascending.rend());
  struct Case {
    const char* name;
    std::vector<ElementLoad> loads;
    bool present;  // every loaded member has a record
  };
  const std::vector<Case> cases{
      {"no loads", {}, true},
      {"the first and the last, two on one", {force_on(5, 1.0), force_on(1, 2.0), force_on(5, 3.0)}, true},
      {"every member",
       {force_on(3, 1.0), force_on(2, 1.0), force_on(1, 1.0), force_on(4, 1.0), force_on(5, 1.0)},
       true},
      {"a member without a record", {force_on(2, 1.0), force_on(9, 1.0)}, false},
      {"one below every record", {force_on(0, 1.0), force_on(3, 1.0)}, false},
  };
  std::vector<ElementRecord> turning_back = ascending;  // 1, 2, 5, 4, 3
  std::reverse(turning_back.begin() + 2, turning_back.end());
  const std::vector<ElementRecord>& turning = turning_back;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemberLoadGroups grouped = group_loads_by_member(c.loads);
    for (const std::vector<ElementRecord>* records : {&ascending, &reversed, &turning}) {
      RecordLoads walk(grouped, *records);
      for (const ElementRecord& record : *records) {
        const std::span<const LocalMemberLoad> expected = grouped.of(record_member(record));
        const std::span<const LocalMemberLoad> actual = walk.next(record_member(record));
        EXPECT_EQ(actual.data(), expected.data());
        EXPECT_EQ(actual.size(), expected.size());
      }
      // In order the walk tells; out of order it may miss a member, and leaves it to a search.
      const bool known = RecordLoads(grouped, *records).groups_known_present();
      if (records == &ascending) {
        EXPECT_EQ(known, c.present);
      }
      if (known) {
        EXPECT_TRUE(c.present);
      }
    }
  }
}

}  // namespace
}  // namespace corvalith::fem
