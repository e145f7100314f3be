// What a reader takes for one character, and the characters a cut keeps together or trims: grapheme
// clusters, decimal digits of every script and white space of every kind.
#include "corvalith/core/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "corvalith/core/white_space.hpp"

namespace corvalith::core {
namespace {

// The text split after each of its characters.
std::vector<std::string> characters(const std::string& text) {
  // The pieces are cut from byte offsets, so invalid UTF-8 passes through unchanged and can be
  // compared byte for byte.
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
  // Rows that join stand beside rows that must not: regional indicators pair from the left, so
  // four of them make two flags and not one long cluster.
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

TEST(CharacterProperties, DigitsOfEveryScriptAndBlanksOfEveryKind) {
  struct Case {
    const char* what;
    // A single code point and not UTF-8 text, because both predicates judge one decoded character
    // at a time.
    char32_t code_point;
    bool digit;
    bool white;
  };
  const std::vector<Case> cases = {
      {"an ASCII digit", U'7', true, false},
      {"an Arabic-Indic digit", U'\u0663', true, false},
      {"an extended Arabic-Indic digit", U'\u06F5', true, false},
      {"a Devanagari digit", U'\u0967', true, false},
      {"a fullwidth digit", U'\uFF19', true, false},
      {"a superscript two is no decimal digit", U'\u00B2', false, false},
      {"a Roman numeral is no decimal digit", U'\u216B', false, false},
      {"the Arabic decimal separator", U'\u066B', false, false},
      {"a letter", U'x', false, false},
      {"a blank", U' ', false, true},
      {"a tab", U'\t', false, true},
      {"a line feed", U'\n', false, true},
      {"a no-break space", U'\u00A0', false, true},
      {"a narrow no-break space", U'\u202F', false, true},
      {"a thin space", U'\u2009', false, true},
      {"the ideographic space", U'\u3000', false, true},
      {"a zero-width space is no white space", U'\u200B', false, false},
  };
  for (const Case& c : cases) {
    // Both predicates run on every row, so a digit row also shows that the character is not white
    // space, and the reverse.
    EXPECT_EQ(is_decimal_digit(c.code_point), c.digit) << c.what;
    EXPECT_EQ(is_white_space(c.code_point), c.white) << c.what;
  }
}

TEST(TrimWhiteSpaceEnd, DropsTheBlanksOfEveryKindAtTheEndOnly) {
  // The trim has to remove whole code points: the second row loses 2 + 3 + 3 + 1 + 1 bytes and
  // keeps "x". It stops at the first character from the end that is not white space, so the blank
  // before the stray \xC2 stays, as do leading and inner blanks.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" A1 ", " A1"},
      {"x\u00A0\u202F\u3000\t\n", "x"},
      {"C D\u2003\u0085", "C D"},
      {"   ", ""},
      {"", ""},
      {"z\u200B", "z\u200B"},      // zero-width space is not White_Space
      {"q \xC2", "q \xC2"},        // a broken sequence is kept as it is
      {"q\xE3\x80", "q\xE3\x80"},  // so is a truncated ideographic space
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space_end(in), out) << in;
}

}  // namespace
}  // namespace corvalith::core
