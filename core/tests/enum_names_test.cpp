// The names of the model's enumerations: each value has its one name and every name reads back to
// its value, so that a table out of step with its enumeration cannot pass a round trip unseen.

#include "corvalith/core/enum_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvalith::core {
namespace {

template <class E, std::size_t N>
void expect_names(const EnumNames<E, N>& table, const std::vector<std::pair<E, std::string_view>>& expected) {
  ASSERT_EQ(table.all().size(), expected.size());
  for (const auto& [value, name] : expected) {
    EXPECT_EQ(table.name(value), name);
    EXPECT_EQ(table.find(name), value) << name;
    // Names are matched byte for byte: another letter case or a trailing blank is no name.
    std::string upper(name);
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    EXPECT_EQ(table.find(upper), std::nullopt) << upper;
    EXPECT_EQ(table.find(std::string(name) + " "), std::nullopt) << name;
  }
  EXPECT_EQ(table.find(""), std::nullopt);
}

TEST(EnumNames, EachValueHasItsNameAndEachNameItsValue) {
  expect_names(kMemberKindNames, {{MemberKind::Frame2d, "frame2d"}, {MemberKind::Truss2d, "truss2d"}});
  expect_names(kBeamTheoryNames,
               {{BeamTheory::EulerBernoulli, "euler_bernoulli"}, {BeamTheory::Timoshenko, "timoshenko"}});
  expect_names(kLoadCategoryNames, {{LoadCategory::Dead, "dead"},
                                    {LoadCategory::Live, "live"},
                                    {LoadCategory::Snow, "snow"},
                                    {LoadCategory::Wind, "wind"},
                                    {LoadCategory::Custom, "custom"}});
  expect_names(kCoordinateSystemNames, {{CoordinateSystem::Local, "local"},
                                        {CoordinateSystem::Global, "global"},
                                        {CoordinateSystem::GlobalProjected, "global_projected"}});
  expect_names(kAnalysisOrderNames,
               {{AnalysisOrder::FirstOrder, "first-order"}, {AnalysisOrder::SecondOrder, "second-order"}});
  expect_names(kAnalysisOrderFileNames,
               {{AnalysisOrder::FirstOrder, "first_order"}, {AnalysisOrder::SecondOrder, "second_order"}});
}

}  // namespace
}  // namespace corvalith::core
