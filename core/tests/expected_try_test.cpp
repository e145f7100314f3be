// The early-return macros pass the first error on unchanged and hand on the value of a success.

#include "corvalith/core/expected.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace corvalith::core {
namespace {

using Text = Expected<std::string, std::string>;
using Status = Expected<void, std::string>;

Text text_or(bool ok, std::string value) {
  if (!ok) return unexpected(std::string("refused ") + value);
  return value;
}

// The value is move-only so that a copy inside the macro would not compile.
Expected<std::unique_ptr<int>, std::string> owned(bool ok, int value) {
  if (!ok) return unexpected(std::string("no value"));
  return std::make_unique<int>(value);
}

// A template argument list carries a comma outside any parentheses.
template <class K, class V>
Expected<std::map<K, V>, std::string> one_entry(bool ok, K key, V value) {
  if (!ok) return unexpected(std::string("no map"));
  return std::map<K, V>{{key, value}};
}

Text joined(bool first_ok, bool second_ok) {
  CORVALITH_TRY(first, text_or(first_ok, "a"));
  CORVALITH_TRY(second, text_or(second_ok, "b"));
  return first + second;
}

Expected<int, std::string> unwrapped(bool ok) {
  CORVALITH_TRY(pointer, owned(ok, 7));
  CORVALITH_TRY(entries, one_entry<int, int>(true, 1, 2));
  return *pointer + entries.at(1);
}

Status checked(bool status_ok, bool text_ok) {
  CORVALITH_TRY_VOID(status_ok ? Status{} : Status{unexpected(std::string("status refused"))});
  // A value that is not wanted is dropped; only its failure counts.
  CORVALITH_TRY_VOID(text_or(text_ok, "c"));
  return {};
}

TEST(ExpectedTry, BindsTheValueOrPassesTheFirstErrorOn) {
  const auto both = joined(true, true);
  ASSERT_TRUE(both);
  EXPECT_EQ(*both, "ab");
  const auto first = joined(false, false);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "refused a");
  const auto second = joined(true, false);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "refused b");
}

TEST(ExpectedTry, MovesAMoveOnlyValueOut) {
  const auto value = unwrapped(true);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 9);
  const auto failed = unwrapped(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no value");
}

TEST(ExpectedTry, VoidFormStopsAtTheFirstFailureOfAnyExpected) {
  EXPECT_TRUE(checked(true, true));
  const auto status = checked(false, false);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "status refused");
  const auto text = checked(true, false);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "refused c");
}

}  // namespace
}  // namespace corvalith::core
