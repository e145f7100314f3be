// What a reader takes for one character: the ends of the grapheme clusters of a text.
#include "corvalith/core/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::core {
namespace {

// The text split after each of its characters.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  for (const std::size_t end : grapheme_ends(text)) {
    out.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return out;
}

TEST(GraphemeEnds, JoinedSequencesAreOneCharacter) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"plain letters", "ab", {"a", "b"}},
      {"the empty text", "", {}},
      {"a base and its combining accent", "e\u0301x", {"e\u0301", "x"}},
      {"a woman mechanic: three code points joined",
       "\U0001F469\u200D\U0001F527!",
       {"\U0001F469\u200D\U0001F527", "!"}},
      {"a flag of two regional indicators, then another",
       "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7",
       {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}},
      {"a Devanagari conjunct (ksha) and a vowel sign", "\u0915\u094D\u0937\u093F", {"\u0915\u094D\u0937\u093F"}},
      {"two conjuncts in a row stay one", "\u0915\u094D\u0937\u094D\u092E", {"\u0915\u094D\u0937\u094D\u092E"}},
      {"a virama before a blank joins nothing", "\u0915\u094D \u0937", {"\u0915\u094D", " ", "\u0937"}},
      {"CJK ideographs one by one", "東京", {"東", "京"}},
      {"bytes that are not UTF-8 count one each", "a\xff\xfe", {"a", "\xff", "\xfe"}},
  };
  for (const Case& c : cases) EXPECT_EQ(characters(c.text), c.expected) << c.what;
}

}  // namespace
}  // namespace corvalith::core
