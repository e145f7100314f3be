// The pretty writer's layout and its forms of numbers and strings.

#include <gtest/gtest.h>

#include "schema_v1/json_writer.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// Checks the writer's text against exact strings: numbers on both sides of the change to
// exponents, escaped strings, and the indentation of nested and empty values. Every number gets a
// new writer, because the text accumulates over calls.
TEST(PrettyWriter, NumberForms) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.1, "0.1"},    {1e-8, "1e-8"}, {0.00001, "0.00001"}, {100.0, "100.0"},   {1e15, "1000000000000000.0"},
      {1e16, "1e+16"}, {-0.0, "-0.0"}, {0.0, "0.0"},         {2.5e-7, "2.5e-7"}, {2.5e20, "2.5e+20"},
      {-1.5, "-1.5"},
  };
  for (const auto& [value, text] : cases) {
    PrettyWriter writer;
    writer.number(value);
    EXPECT_EQ(writer.text(), text) << value;
  }
}

TEST(PrettyWriter, StringEscapes) {
  EXPECT_EQ(json_string_literal("\"\\\t"), R"("\"\\\t")");
  // The slash ends the hex escape `\x01`, and both it and the two-byte `·` are written as they
  // are; only the control characters are escaped.
  EXPECT_EQ(json_string_literal("\b\f\n\r\x01/kN·m"), "\"\\b\\f\\n\\r\\u0001/kN·m\"");
}

TEST(PrettyWriter, LayoutOfNestedValues) {
  PrettyWriter w;
  w.begin_object();
  w.key("a");
  w.integer(1);
  w.key("empty");
  w.begin_object();
  w.end_object();
  w.key("list");
  w.begin_array();
  w.boolean(true);
  w.begin_array();
  w.end_array();
  w.begin_object();
  w.key("k");
  w.string("v");
  w.end_object();
  w.end_array();
  w.end_object();
  EXPECT_EQ(
      w.text(),
      "{\n  \"a\": 1,\n  \"empty\": {},\n  \"list\": [\n    true,\n    [],\n    {\n      \"k\": \"v\"\n    }\n  ]\n}");
}

}  // namespace
}  // namespace corvalith::io::schema_v1
