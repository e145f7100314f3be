// A user text shown on a line can never break it or steer a terminal.

#include <gtest/gtest.h>

#include <string>

#include "corvalith/core/line_text.hpp"

namespace corvalith::core {
namespace {

TEST(SingleLineText, EscapesEveryLineBreakingCharacter) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"Left column", "Left column"},
      {"a\nERROR FEM001: forged", "a\\nERROR FEM001: forged"},
      {"cr\r\nlf", "cr\\r\\nlf"},
      {"tab\there", "tab\\there"},
      {"\x1b[31mred\x1b[0m", "\\u001b[31mred\\u001b[0m"},
      {std::string("nul\0byte", 8), "nul\\u0000byte"},
      {"del\x7f", "del\\u007f"},
      {"next\xc2\x85line", "next\\u0085line"},  // NEL, a C1 control
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J"},  // the one-byte CSI in UTF-8
      {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u2028ps\\u2029"},
      // Ordinary non-ASCII text is kept, backslashes too.
      {"Schn\xc3\xa9"
       "e \xc2\xb7 N\xc2\xb7m \xf0\x9f\x8f\x97 C:\\x",
       "Schn\xc3\xa9"
       "e \xc2\xb7 N\xc2\xb7m \xf0\x9f\x8f\x97 C:\\x"},
      // Bytes that are not UTF-8 are shown by value: a lone CSI byte, a cut
      // sequence, an overlong line feed, a surrogate.
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"cut\xe2\x80", "cut\\xe2\\x80"},
      {"\xc0\x8a", "\\xc0\\x8a"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(single_line_text(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace corvalith::core
