// Entity reference texts and order, default analysis settings and the empty model.

#include "corvalith/core/model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace corvalith::core {
namespace {

// Pins the text and the ordering of entity references, the check for default analysis settings,
// and the starting state of a model. The largest 64-bit id must print in full, with no detour
// through a signed or floating type.
TEST(EntityRef, TextNamesTheKindAndId) {
  EXPECT_EQ(entity_ref_text({EntityKind::Support, 7}), "support at node 7");
  EXPECT_EQ(entity_ref_text({EntityKind::MemberProfile, 3}), "member profile 3");
  EXPECT_EQ(entity_ref_text({EntityKind::LoadCombination, 18446744073709551615ull}),
            "load combination 18446744073709551615");
}

TEST(EntityRef, OrdersByKindThenId) {
  // The kind decides before the id, so node 9 sorts ahead of member 1.
  EXPECT_LT((EntityRef{EntityKind::Node, 9}), (EntityRef{EntityKind::Member, 1}));
  EXPECT_LT((EntityRef{EntityKind::Member, 1}), (EntityRef{EntityKind::Member, 2}));
}

TEST(AnalysisSettings, DefaultOnlyWhenEveryValueIsDefault) {
  AnalysisSettings s;
  EXPECT_TRUE(analysis_settings_are_default(s));
  s.second_order.member_subdivisions = 5;
  EXPECT_FALSE(analysis_settings_are_default(s));
  s = {};
  s.order = AnalysisOrder::SecondOrder;
  EXPECT_FALSE(analysis_settings_are_default(s));
  s = {};
  // NaN compares unequal to everything, so a NaN tolerance must count as a changed setting.
  s.second_order.displacement_tolerance = std::nan("");
  EXPECT_FALSE(analysis_settings_are_default(s));
}

TEST(Model, EmptyModelHasRevisionZero) {
  Model m;
  EXPECT_EQ(m.revision, 0u);
  EXPECT_TRUE(m.nodes.empty());
  EXPECT_TRUE(analysis_settings_are_default(m.analysis));
}

}  // namespace
}  // namespace corvalith::core
