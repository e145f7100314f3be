// The inline vector against std::vector, across the step from inline to heap storage.
#include "corvalith/fem/inline_vector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvalith::fem {
namespace {

// A non-trivial element shows lost or doubled destruction under the sanitizers.
using Strings = InlineVector<std::string, 2>;

std::vector<std::string> as_vector(const Strings& v) {
  return {v.begin(), v.end()};
}

TEST(InlineVector, GrowsPastItsInlineRoomKeepingOrder) {
  for (std::size_t count : {0u, 1u, 2u, 3u, 9u}) {
    Strings v;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i) {
      v.push_back(std::string(20, static_cast<char>('a' + i)));  // too long for the string's own buffer
      expected.push_back(std::string(20, static_cast<char>('a' + i)));
    }
    EXPECT_EQ(as_vector(v), expected) << count;
    EXPECT_EQ(v.size(), count);
    EXPECT_GE(v.capacity(), count);
  }
}

TEST(InlineVector, CopiesAndMovesInlineAndHeapStorage) {
  for (std::size_t count : {1u, 2u, 5u}) {
    Strings source;
    for (std::size_t i = 0; i < count; ++i) source.emplace_back(30, static_cast<char>('k' + i));
    const std::vector<std::string> expected = as_vector(source);

    Strings copy = source;
    EXPECT_EQ(as_vector(copy), expected);
    Strings moved = std::move(copy);
    EXPECT_EQ(as_vector(moved), expected);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from vector is empty

    Strings assigned{"x", "y", "z"};
    assigned = source;
    EXPECT_EQ(as_vector(assigned), expected);
    Strings target{"w"};
    target = std::move(assigned);
    EXPECT_EQ(as_vector(target), expected);
    const Strings& same = target;
    target = same;  // assigning a vector to itself keeps its elements
    EXPECT_EQ(as_vector(target), expected);
  }
}

// Numbers are moved by copying the inline buffer whole: the moved-from vector must be empty and usable.
TEST(InlineVector, MovesNumbersInlineAndOnTheHeap) {
  using Numbers = InlineVector<double, 3>;
  for (std::size_t count : {0u, 1u, 3u, 4u}) {
    Numbers source;
    std::vector<double> expected;
    for (std::size_t i = 0; i < count; ++i) {
      source.push_back(0.5 + static_cast<double>(i));
      expected.push_back(0.5 + static_cast<double>(i));
    }
    Numbers moved = std::move(source);
    EXPECT_EQ(std::vector<double>(moved), expected) << count;
    EXPECT_TRUE(source.empty()) << count;  // NOLINT(bugprone-use-after-move): a moved-from vector is empty
    source.push_back(9.0);
    EXPECT_EQ(std::vector<double>(source), std::vector<double>{9.0}) << count;
    Numbers target{7.0, 8.0};
    target = std::move(moved);
    EXPECT_EQ(std::vector<double>(target), expected) << count;
  }
}

// Numbers copied in from a range, a list or another vector, into inline and heap storage.
TEST(InlineVector, CopiesNumbersInFromRanges) {
  using Numbers = InlineVector<double, 3>;
  const std::vector<double> all{0.25, -0.0, 3.5, 1e300, -7.0, 2.0};
  for (std::size_t count : {0u, 1u, 3u, 4u, 6u}) {
    const std::vector<double> expected(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    const Numbers from_range(expected.data(), expected.data() + count);
    EXPECT_EQ(from_range, expected) << count;
    Numbers copy = from_range;
    copy.push_back(5.0);  // the copy has storage of its own
    EXPECT_EQ(std::vector<double>(copy.begin(), copy.end() - 1), expected) << count;
    EXPECT_EQ(from_range.size(), count);
    Numbers assigned{9.0, 8.0, 7.0, 6.0};
    assigned.assign(expected.begin(), expected.end());
    EXPECT_EQ(assigned, expected) << count;
    EXPECT_GE(assigned.capacity(), count);
  }
}

TEST(InlineVector, AppendsItsOwnElementWhileGrowing) {
  Strings v{std::string(40, 'p'), std::string(40, 'q')};
  v.push_back(v.front());  // the source lives in the storage being replaced
  EXPECT_EQ(as_vector(v), (std::vector<std::string>{std::string(40, 'p'), std::string(40, 'q'), std::string(40, 'p')}));
}

TEST(InlineVector, ResizesAndComparesLikeAVector) {
  InlineVector<double, 3> v{1.0, 2.0};
  v.resize(5, 7.0);
  EXPECT_EQ(v, (std::vector<double>{1.0, 2.0, 7.0, 7.0, 7.0}));
  v.resize(1);
  EXPECT_EQ(v, (std::vector<double>{1.0}));
  v.resize(3);
  EXPECT_EQ(v, (std::vector<double>{1.0, 0.0, 0.0}));
  EXPECT_EQ(static_cast<std::vector<double>>(v), (std::vector<double>{1.0, 0.0, 0.0}));
  EXPECT_FALSE(v == (InlineVector<double, 3>{1.0, 0.0}));
  v.assign({4.0});
  EXPECT_EQ(v.back(), 4.0);
  v.pop_back();
  EXPECT_TRUE(v.empty());
}

}  // namespace
}  // namespace corvalith::fem
