// The JSON text forms: the document's numbers, sorted keys indented by two, escaped strings.

#include "corvalith/documents/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "json_text_internal.hpp"

namespace corvalith::documents {
namespace {

// Checks the exact text of JSON values, in the compact form and in the indented one. Numbers come
// first, then layout and key order, then string escaping. Other tests compare whole documents as
// text, so a change in these forms shows up there too.
TEST(JsonText, NumbersUseTheDocumentForms) {
  // Whole doubles keep `.0` and zero keeps its sign. Plain decimals reach down to 1e-5 and up to
  // 1e15 in these rows, while 1e-8 and 2.5e16 take an exponent.
  const std::vector<std::pair<double, std::string>> rows = {
      {2.0, "2.0"},     {1e-8, "1e-8"},    {2.5e16, "2.5e+16"},
      {1e-4, "0.0001"}, {-0.0, "-0.0"},    {1e15, "1000000000000000.0"},
      {0.1, "0.1"},     {1e-5, "0.00001"}, {-1.5e-300, "-1.5e-300"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(compact_json(value), text) << text;
  // JSON has no notation for NaN or infinity, so such quantities become null.
  EXPECT_EQ(compact_json(json_quantity(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(compact_json(json_quantity(-std::numeric_limits<double>::infinity())), "null");
  // The largest 64-bit value must stay an integer: as a double it would round up to
  // 18446744073709551616.
  EXPECT_EQ(compact_json(std::uint64_t{18446744073709551615ull}), "18446744073709551615");
}

TEST(JsonText, PrettyLayoutSortsKeysAndIndentsByTwo) {
  nlohmann::json doc;
  doc["status"] = "ok";
  // The integer 1 is written without `.0`, unlike the double 2.0 above.
  doc["a"] = nlohmann::json::array({1, 2.5});
  doc["empty"] = nlohmann::json::array();
  doc["obj"] = nlohmann::json::object();
  doc["nested"]["x"] = nullptr;
  EXPECT_EQ(pretty_json(doc),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    2.5\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"nested\": {\n"
            "    \"x\": null\n"
            "  },\n"
            "  \"obj\": {},\n"
            "  \"status\": \"ok\"\n"
            "}");
  EXPECT_EQ(compact_json(doc), R"({"a":[1,2.5],"empty":[],"nested":{"x":null},"obj":{},"status":"ok"})");
}

TEST(JsonText, StringsAreEscapedAndInvalidUtf8Replaced) {
  EXPECT_EQ(compact_json("a\"b\\c\td\x01·"), "\"a\\\"b\\\\c\\td\\u0001·\"");
  // The byte 0xFF cannot occur in UTF-8. It becomes the replacement character U+FFFD, three bytes
  // long, where nlohmann's default dump would throw.
  EXPECT_EQ(compact_json(std::string("x\xff")), "\"x\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace corvalith::documents
