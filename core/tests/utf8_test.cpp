// Decoding steps, checking, repair, counting and encoding of UTF-8 at every kind of bad sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvalith/core/utf8.hpp"
#include "utf8_internal.hpp"

namespace corvalith::core {
namespace {

TEST(Utf8Step, TakesWholeCharactersOrTheLongestStartOfABadOne) {
  struct Case {
    std::string text;
    bool valid;
    char32_t code_point;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"A", true, U'A', 1},
      {std::string(1, '\0'), true, 0, 1},
      {"\xC3\xA9x", true, 0xE9, 2},
      {"\xE2\x80\xA8", true, 0x2028, 3},
      {"\xEF\xBF\xBF", true, 0xFFFF, 3},
      {"\xF0\x9F\x8F\x97", true, 0x1F3D7, 4},
      {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
      {"\x80", false, 0, 1},              // a stray continuation byte
      {"\xC0\x8A", false, 0, 1},          // overlong line feed
      {"\xE0\x80\x80", false, 0, 1},      // overlong NUL in three bytes
      {"\xF0\x80\x80\x80", false, 0, 1},  // overlong NUL in four bytes
      {"\xED\xA0\x80", false, 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", false, 0, 1},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false, 0, 1},  // no lead byte at all
      {"\xFF", false, 0, 1},
      {"\xC3", false, 0, 1},  // cut at the end of the text
      {"\xE2\x80", false, 0, 2},
      {"\xF0\x9F\x8F", false, 0, 3},
      {"\xE2\x80"
       "A",
       false, 0, 2},                          // cut by an ASCII character
      {"\xF0\x9F\x8F\xC3\xA9", false, 0, 3},  // cut by the next character
  };
  for (const Case& c : cases) {
    const Utf8Step step = utf8_step(c.text, 0);
    EXPECT_EQ(step.valid, c.valid) << c.text;
    EXPECT_EQ(step.code_point, c.code_point) << c.text;
    EXPECT_EQ(step.length, c.length) << c.text;
  }
  const Utf8Step inside = utf8_step("a\xC3\xA9", 1);
  EXPECT_TRUE(inside.valid);
  EXPECT_EQ(inside.code_point, char32_t{0xE9});
  EXPECT_EQ(inside.length, 2u);
}

TEST(Utf8Text, CheckRepairAndCount) {
  const std::string r(kReplacementCharacter);
  struct Case {
    std::string text;
    bool valid;
    std::string lossy;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"", true, "", 0},
      {"Schn\xC3\xA9"
       "e \xF0\x9F\x8F\x97",
       true,
       "Schn\xC3\xA9"
       "e \xF0\x9F\x8F\x97",
       8},
      {r, true, r, 1},
      {"cut\xE2\x80", false, "cut" + r, 4},  // one replacement for a cut sequence
      {"\xF0\x9F\x8F"
       "x",
       false, r + "x", 2},
      {"\xED\xA0\x80", false, r + r + r, 1},  // a surrogate: its lead starts no character
      {"\xC0\x8A", false, r + r, 1},
      {"\x80\x80", false, r + r, 0},
      {"a\xFF"
       "b",
       false, "a" + r + "b", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    EXPECT_EQ(lossy_utf8(c.text), c.lossy) << c.text;
    EXPECT_EQ(code_point_count(c.text), c.count) << c.text;
  }
}

TEST(Utf8Text, AppendsEachLengthOfSequence) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [code_point, bytes] : cases) {
    std::string out = "x";
    append_utf8(out, code_point);
    EXPECT_EQ(out, "x" + bytes) << static_cast<unsigned>(code_point);
    const Utf8Step back = utf8_step(bytes, 0);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.code_point, code_point);
  }
}

}  // namespace
}  // namespace corvalith::core
