// XML character data under each switch of the policy, and bad UTF-8 replaced byte by byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvalith/core/utf8.hpp"
#include "corvalith/core/xml_text.hpp"
#include "utf8_internal.hpp"

namespace corvalith::core {
namespace {

TEST(XmlText, EachPolicySwitchAndEveryBadByte) {
  const std::string r(kReplacementCharacter);
  const XmlTextPolicy keep{false, false};
  const XmlTextPolicy blanks{true, false};
  const XmlTextPolicy drop_c1{false, true};
  struct Case {
    XmlTextPolicy policy;
    std::string text;
    std::string xml;
  };
  const std::vector<Case> cases = {
      {keep, "<a & 'b' \"c\">", "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;"},
      {keep, "t\tl\nc\r", "t\tl\nc\r"},
      {blanks, "t\tl\nc\r", "t l c "},
      {keep,
       "d\x7F"
       "c\xC2\x85.",
       "d\x7F"
       "c\xC2\x85."},
      {drop_c1,
       "d\x7F"
       "c\xC2\x85.",
       "dc."},
      {drop_c1, "\xC2\xA0", "\xC2\xA0"},  // the first character past the C1 controls
      {keep, "\x1B[0m\xEF\xBF\xBE", "[0m"},
      // Each byte of a cut or ill-formed sequence gets its own replacement character.
      {keep, "cut\xE2\x82", "cut" + r + r},
      {blanks,
       "\xF0\x9F\x8F"
       "x",
       r + r + r + "x"},
      {drop_c1, "\xC0\xAF", r + r},
  };
  for (const Case& c : cases) {
    std::string out = "<t>";
    append_xml_text(out, c.text, c.policy);
    EXPECT_EQ(out, "<t>" + c.xml) << c.text;
  }
}

}  // namespace
}  // namespace corvalith::core
