// Every text form of a number against its exact expected characters.

#include "corvalith/core/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "number_text_internal.hpp"

namespace corvalith::core {
namespace {

// Runs tables of values through the number formatters and compares the results character by
// character, since a changed digit, sign or exponent is a changed output. The early tables cover
// plain, whole and fixed text, the later ones exponent, list, JSON and significant-digit forms,
// and the last two tests edit text that is already formatted. Rounding ties, signed zeros, NaN,
// infinities and the points where a form switches to an exponent get rows of their own. The tests
// share only the constants and the row type below, so they can run in any order.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Row for formatters that take the value alone; tests that also pass a digit or decimal count
// declare their own row type.
struct Case {
  double value;
  std::string text;
};

TEST(NumberText, PlainNumber) {
  const std::vector<Case> cases = {
      {300.0, "300"},
      {0.5, "0.5"},
      {1e-9, "0.000000001"},
      {1e21, "1" + std::string(21, '0')},
      {1e23, "1" + std::string(23, '0')},  // shortest digits, not the exact binary value
      {-2.25, "-2.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0, "0"},
      {-0.0, "-0"},
      {123456.789, "123456.789"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_number(c.value), c.text) << c.text;
}

TEST(NumberText, PlainNumberReadsBack) {
  // The smallest subnormal and the largest double bound the range. The literal 9007199254740993 is
  // 2^53 + 1, which no double holds, so it is already rounded to 9007199254740992 before
  // formatting.
  const std::vector<double> values = {5e-324, std::numeric_limits<double>::max(), 1.0 / 3.0, -9007199254740993.0,
                                      2.5e-300};
  for (double v : values) EXPECT_EQ(std::strtod(plain_number(v).c_str(), nullptr), v) << plain_number(v);
  // The largest double is a whole number of 309 digits, so its plain text needs neither a point
  // nor an exponent.
  EXPECT_EQ(plain_number(std::numeric_limits<double>::max()).find_first_of(".e"), std::string::npos);
}

TEST(NumberText, WholeNumber) {
  // Ties go to the even neighbour: 300.5 gives 300 but 301.5 gives 302. A negative value that
  // rounds to zero keeps its sign.
  const std::vector<Case> cases = {
      {345.6, "346"},
      {300.5, "300"},
      {301.5, "302"},
      {2.5, "2"},
      {3.5, "4"},
      {-0.4, "-0"},
      {1e21, "1" + std::string(21, '0')},
      {kNaN, "NaN"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_number(c.value), c.text) << c.text;
}

TEST(NumberText, FixedNumber) {
  struct FixedCase {
    double value;
    std::uint16_t decimals;
    std::string text;
  };
  const std::vector<FixedCase> cases = {
      {1.0, 3, "1.000"},
      {0.0005, 3, "0.001"},  // the double lies just above the tie
      {0.125, 2, "0.12"},    // an exact tie goes to the even digit
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {12.3, 1, "12.3"},
      {-1e-6, 2, "-0.00"},  // the sign stays; fix_negative_zero removes it
      {-0.0, 3, "-0.000"},
      {0x1p70, 0, "1180591620717411303424"},  // exact binary value, not shortest digits
      {1e22, 2, "10000000000000000000000.00"},
      {kNaN, 3, "NaN"},
      {kInf, 3, "inf"},
      {-kInf, 0, "-inf"},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(fixed_number(c.value, c.decimals), c.text) << c.text;
  // The text is "0." followed by 400 decimals, hence 402 characters; the decimal count must not be
  // cut to what a double can resolve.
  EXPECT_EQ(fixed_number(5e-324, 400).size(), 402u);

  // The appending form gives the same text after what the buffer already holds, also for the longest values.
  for (const FixedCase& c : cases) {
    std::string out = "x=";
    append_fixed_number(out, c.value, c.decimals);
    EXPECT_EQ(out, "x=" + c.text) << c.text;
  }
  // With 400 decimals the negative value needs a sign, 309 digits, a point and the decimals, 711
  // characters in all, so a short fixed buffer would not do.
  for (const double huge : {-1.7976931348623157e308, 5e-324}) {
    std::string out;
    append_fixed_number(out, huge, 32);
    EXPECT_EQ(out, fixed_number(huge, 32));
    out.clear();
    append_fixed_number(out, huge, 400);
    EXPECT_EQ(out, fixed_number(huge, 400));
  }
}

TEST(NumberText, PlainNumberOfSingleFloat) {
  // Digits must be the shortest for a float. Widened to double first, 0.1F would print as
  // 0.10000000149011612.
  const std::vector<std::pair<float, std::string>> cases = {
      {0.1F, "0.1"},
      {2.0F, "2"},
      {-1.0F, "-1"},
      {0.0F, "0"},
      {-0.0F, "-0"},
      {1e-7F, "0.0000001"},
      {3e10F, "30000000000"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(plain_number_f32(value), text) << text;
}

TEST(NumberText, DisplayNumberDropsTheSignOfAZeroOnly) {
  struct DisplayCase {
    double value;
    std::uint16_t decimals;
    std::string text;
  };
  // The sign is judged after rounding: -0.4 with no decimals becomes "0", while -0.6 becomes "-1"
  // and keeps it.
  const std::vector<DisplayCase> cases = {
      {-0.0001, 3, "0.000"}, {-0.0, 3, "0.000"}, {-0.0005, 3, "-0.001"}, {-2.5, 2, "-2.50"}, {0.125, 2, "0.12"},
      {-0.4, 0, "0"},        {-0.6, 0, "-1"},    {kNaN, 3, "NaN"},       {kInf, 2, "inf"},   {-kInf, 2, "-inf"},
  };
  for (const DisplayCase& c : cases) EXPECT_EQ(display_number(c.value, c.decimals), c.text) << c.text;
}

TEST(NumberText, ExponentNumber) {
  const std::vector<Case> cases = {
      {1e-9, "1e-9"},         {1e-10, "1e-10"}, {1e-8, "1e-8"}, {0.5e-6, "5e-7"}, {1.5, "1.5e0"}, {1e16, "1e16"},
      {-2.5e300, "-2.5e300"}, {0.0, "0e0"},     {-0.0, "-0e0"}, {kNaN, "NaN"},    {kInf, "inf"},  {-kInf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(exponent_number(c.value), c.text) << c.text;
}

TEST(NumberText, ScientificNumber) {
  struct SciCase {
    double value;
    std::uint16_t decimals;
    std::string text;
  };
  // Rounding can carry into the exponent: 9.96 with one decimal becomes 10.0, which is written
  // 1.0e1.
  const std::vector<SciCase> cases = {
      {1.23e-3, 3, "1.230e-3"}, {1e-8, 0, "1e-8"}, {3.2e-13, 2, "3.20e-13"}, {12345.0, 2, "1.23e4"},
      {9.96, 1, "1.0e1"},       {2.5, 0, "2e0"},   {0.0, 3, "0.000e0"},      {-1e100, 1, "-1.0e100"},
      {1e-300, 0, "1e-300"},    {kNaN, 3, "NaN"},  {-kInf, 3, "-inf"},
  };
  for (const SciCase& c : cases) EXPECT_EQ(scientific_number(c.value, c.decimals), c.text) << c.text;
}

TEST(NumberText, ListItemNumber) {
  // Plain text holds from 0.0001 up to just below 1e16, with ".0" added to whole values; 0.00001
  // and 1e16 already take an exponent.
  const std::vector<Case> cases = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {3.0, "3.0"},
      {0.00001, "1e-5"},
      {0.0001, "0.0001"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {-1.5e16, "-1.5e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_item_number(c.value), c.text) << c.text;
}

TEST(NumberText, NumberList) {
  EXPECT_EQ(number_list(std::vector<double>{kNaN, 0.0, 0.0}), "[NaN, 0.0, 0.0]");
  EXPECT_EQ(number_list(std::vector<double>{1.5, 0.00001, -kInf}), "[1.5, 1e-5, -inf]");
  EXPECT_EQ(number_list(std::vector<double>{2.0}), "[2.0]");
  EXPECT_EQ(number_list(std::vector<double>{}), "[]");
}

TEST(NumberText, JsonNumber) {
  // JSON has no NaN or infinity, so these become null. Unlike in the list form, 0.00001 stays
  // plain and large exponents carry a plus sign.
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {1e-8, "1e-8"},
      {0.00001, "0.00001"},
      {1.2e-4, "0.00012"},
      {1e-4, "0.0001"},
      {100.0, "100.0"},
      {2.0, "2.0"},
      {50.0, "50.0"},
      {0.25, "0.25"},
      {10000.0, "10000.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {2.5e16, "2.5e+16"},
      {1.5e16, "1.5e+16"},
      {2.5e20, "2.5e+20"},
      {1e-7, "1e-7"},
      {2.5e-7, "2.5e-7"},
      {2.5e-300, "2.5e-300"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-3.5, "-3.5"},
      {-1e-6, "-1e-6"},
      {kNaN, "null"},
      {kInf, "null"},
      {-kInf, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_number(c.value), c.text) << c.text;
}

TEST(NumberText, FormatSignificant) {
  struct SigCase {
    std::uint32_t digits;
    double value;
    std::string text;
  };
  // The digit count limits decimals only and never rounds away whole digits: 123.4 with two digits
  // gives "123", not "120". For 0.034 two digits mean three decimals. The decimals are capped, so
  // 1e-20 shows as "0" and a huge count still gives one third with 15 decimals.
  const std::vector<SigCase> cases = {
      {2, 123.4, "123"},       {2, 12.5, "12"},
      {2, 13.5, "14"},         {2, 0.034, "0.034"},
      {3, 12.5, "12.5"},       {4, 100.0, "100"},
      {2, 1200.0, "1200"},     {3, -1e-20, "0"},
      {3, 1e-20, "0"},         {3, 0.0, "0"},
      {3, -0.0, "0"},          {3, 1e20, "100000000000000000000"},
      {4, -2.34567, "-2.346"}, {4, 0.000123456, "0.0001235"},
      {0, 5.0, "5"},           {4000000000u, 1.0 / 3.0, "0.333333333333333"},
      {3, kInf, "inf"},        {3, -kInf, "-inf"},
      {3, kNaN, "NaN"},
  };
  for (const SigCase& c : cases) EXPECT_EQ(format_significant(c.digits, c.value), c.text) << c.text;
}

TEST(NumberText, FixNegativeZero) {
  // The minus goes only when nothing but zeros follows it, so "-0.001" and "-inf" keep theirs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-0", "0"},    {"-0.00", "0.00"}, {"-0.001", "-0.001"}, {"-inf", "-inf"}, {"0.00", "0.00"},
      {"-12", "-12"}, {"", ""},          {"-.0", ".0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fix_negative_zero(in), out) << in;
}

TEST(NumberText, TrimFractionZeros) {
  // Zeros are cut only behind a point, and a bare point goes with them; "1200" has none and must
  // stay whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12.500", "12.5"}, {"3.000", "3"}, {"1200", "1200"}, {"0.5", "0.5"}, {"-0.000", "-0"}, {"inf", "inf"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_fraction_zeros(in), out) << in;
}

}  // namespace
}  // namespace corvalith::core
