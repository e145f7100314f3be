// Unit factors and labels, exact label matching, the default units and formatted values.

#include "corvalith/core/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace corvalith::core {
namespace {

// One row per unit value: its factor, its label and the label read back.
template <class Unit>
struct UnitRow {
  Unit unit;
  // The size of one such unit in the base unit of its kind: a value in the unit times the factor
  // gives the base value, and the formatters divide by it.
  double factor;
  std::string label;
};

// The label parser is passed in because its name differs for each kind of unit, while unit_factor
// and unit_label are called under one name for all of them.
template <class Unit>
void expect_table(const std::vector<UnitRow<Unit>>& rows, std::optional<Unit> (*from_label)(std::string_view)) {
  for (const UnitRow<Unit>& row : rows) {
    // Adds the label to any failure in this pass of the loop, since the expectations below carry
    // no message of their own.
    SCOPED_TRACE(row.label);
    // This compares doubles exactly, without a tolerance, so a factor reached by a different
    // calculation can fail by its last bit.
    EXPECT_EQ(unit_factor(row.unit), row.factor);
    EXPECT_EQ(unit_label(row.unit), row.label);
    // An optional without a value is unequal to every unit, so a label that is not recognised
    // fails here without being dereferenced.
    EXPECT_EQ(from_label(row.label), row.unit);
  }
}

TEST(Units, FactorsAndLabels) {
  expect_table<LengthUnit>(
      {{LengthUnit::Meter, 1.0, "m"}, {LengthUnit::Centimeter, 0.01, "cm"}, {LengthUnit::Millimeter, 0.001, "mm"}},
      length_unit_from_label);
  expect_table<ForceUnit>(
      {{ForceUnit::Newton, 1.0, "N"}, {ForceUnit::Kilonewton, 1000.0, "kN"}, {ForceUnit::Meganewton, 1000000.0, "MN"}},
      force_unit_from_label);
  expect_table<MomentUnit>({{MomentUnit::NewtonMeter, 1.0, "N\u00B7m"},
                            {MomentUnit::KilonewtonMeter, 1000.0, "kN\u00B7m"},
                            {MomentUnit::MeganewtonMeter, 1000000.0, "MN\u00B7m"}},
                           moment_unit_from_label);
  expect_table<DistributedLoadUnit>({{DistributedLoadUnit::NewtonPerMeter, 1.0, "N/m"},
                                     {DistributedLoadUnit::KilonewtonPerMeter, 1000.0, "kN/m"},
                                     {DistributedLoadUnit::MeganewtonPerMeter, 1000000.0, "MN/m"}},
                                    distributed_load_unit_from_label);
  expect_table<StressUnit>({{StressUnit::Pascal, 1.0, "Pa"},
                            {StressUnit::Megapascal, 1000000.0, "MPa"},
                            {StressUnit::Gigapascal, 1000000000.0, "GPa"}},
                           stress_unit_from_label);
  // The degree factor is written as a quotient because its decimal form would have to be rounded,
  // and the comparison is exact.
  expect_table<RotationUnit>({{RotationUnit::Radian, 1.0, "rad"},
                              {RotationUnit::Milliradian, 0.001, "mrad"},
                              {RotationUnit::Degree, std::numbers::pi / 180.0, "deg"}},
                             rotation_unit_from_label);
  expect_table<AreaUnit>({{AreaUnit::SquareMeter, 1.0, "m\u00B2"},
                          {AreaUnit::SquareCentimeter, 0.0001, "cm\u00B2"},
                          {AreaUnit::SquareMillimeter, 0.000001, "mm\u00B2"}},
                         area_unit_from_label);
  // These factors are fourth powers of the length factors: 0.01 to the fourth is 1e-8, and 0.001
  // to the fourth is 1e-12.
  expect_table<InertiaUnit>({{InertiaUnit::MeterToFourth, 1.0, "m\u2074"},
                             {InertiaUnit::CentimeterToFourth, 0.00000001, "cm\u2074"},
                             {InertiaUnit::MillimeterToFourth, 0.000000000001, "mm\u2074"}},
                            inertia_unit_from_label);
}

TEST(Units, LabelsAreMatchedExactly) {
  // Letter case, surrounding blanks and full names are not forgiven, and the empty label gives no
  // unit rather than a default one.
  for (std::string_view label : {"M", "Mm", " m", "m ", "", "meter"}) {
    EXPECT_FALSE(length_unit_from_label(label).has_value()) << label;
  }
  // Plain ASCII spellings are refused as well: the moment label needs the middle dot U+00B7, and
  // areas and inertias need the superscript characters.
  EXPECT_FALSE(moment_unit_from_label("kN*m").has_value());
  EXPECT_FALSE(moment_unit_from_label("kNm").has_value());
  EXPECT_FALSE(force_unit_from_label("KN").has_value());
  EXPECT_FALSE(area_unit_from_label("cm2").has_value());
  EXPECT_FALSE(inertia_unit_from_label("cm^4").has_value());
  // The degree sign is no alias, because the label of that unit is "deg".
  EXPECT_FALSE(rotation_unit_from_label("\u00B0").has_value());
}

TEST(Units, DefaultSettings) {
  // Nothing is set here, so the expectations below pin the values a fresh UnitSettings starts
  // with. A changed default shows up as a changed label.
  const UnitSettings s;
  EXPECT_EQ(unit_label(s.length), "m");
  EXPECT_EQ(unit_label(s.section_dimension), "mm");
  EXPECT_EQ(unit_label(s.force), "kN");
  EXPECT_EQ(unit_label(s.moment), "kN\u00B7m");
  EXPECT_EQ(unit_label(s.distributed_load), "kN/m");
  EXPECT_EQ(unit_label(s.stress), "MPa");
  EXPECT_EQ(unit_label(s.displacement), "mm");
  EXPECT_EQ(unit_label(s.rotation), "mrad");
  EXPECT_EQ(unit_label(s.area), "cm\u00B2");
  EXPECT_EQ(unit_label(s.inertia), "cm\u2074");
}

TEST(Units, Formatters) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    // Holds the finished text, so calls that take different unit types can share one table. The
    // formatting runs while the table is built.
    std::string text;
    std::string expected;
  };
  // Values come in base units, are divided by the factor and rounded to the given number of
  // decimals: 0.123 m becomes 12.3 cm. Exact ties go to the even digit, so 2.5 gives "2" and 3.5
  // gives "4". A decimal such as 12.345 has no exact double and is rounded by its stored value,
  // here to 12.35. A result that rounds to zero loses its minus sign, as -0.001 N does in kN,
  // while negative infinity keeps it.
  const std::vector<Case> cases = {
      {format_length(LengthUnit::Centimeter, 1, 0.123), "12.3 cm"},
      {format_length(LengthUnit::Millimeter, 0, 0.0015), "2 mm"},
      {format_length(LengthUnit::Meter, 3, -0.0), "0.000 m"},
      {format_length(LengthUnit::Meter, 2, nan), "NaN m"},
      {format_force(ForceUnit::Kilonewton, 2, -0.001), "0.00 kN"},
      {format_force(ForceUnit::Kilonewton, 2, -12345.0), "-12.35 kN"},
      {format_force(ForceUnit::Meganewton, 1, -inf), "-inf MN"},
      {format_rotation(RotationUnit::Degree, 1, std::numbers::pi / 2.0), "90.0 deg"},
      {format_rotation(RotationUnit::Milliradian, 3, 0.0012345), "1.234 mrad"},
      {format_moment(MomentUnit::NewtonMeter, 0, 2.5), "2 N\u00B7m"},
      {format_moment(MomentUnit::NewtonMeter, 0, 3.5), "4 N\u00B7m"},
      {format_moment(MomentUnit::KilonewtonMeter, 2, -0.4), "0.00 kN\u00B7m"},
      {format_moment(MomentUnit::KilonewtonMeter, 2, inf), "inf kN\u00B7m"},
      {format_distributed_load(DistributedLoadUnit::KilonewtonPerMeter, 1, -10000.0), "-10.0 kN/m"},
      {format_distributed_load(DistributedLoadUnit::NewtonPerMeter, 0, -0.2), "0 N/m"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Units, UnitNumbersHaveNoLabel) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The scaling and rounding match the labelled formatters, including the dropped sign of -0.0001
  // m at three decimals. Trailing zeros fill the requested decimals, and large numbers get no
  // grouping: 2.1e11 Pa is "210" in GPa and "210000" in MPa. For the inertia, 8.356e-5 divided by
  // 1e-8 gives 8356.
  const std::vector<Case> cases = {
      {unit_number(LengthUnit::Millimeter, 3, 0.25), "250.000"},
      {unit_number(LengthUnit::Meter, 3, -0.0001), "0.000"},
      {unit_number(ForceUnit::Kilonewton, 3, 1500.0), "1.500"},
      {unit_number(MomentUnit::KilonewtonMeter, 2, -2500.0), "-2.50"},
      {unit_number(DistributedLoadUnit::KilonewtonPerMeter, 3, -5000.0), "-5.000"},
      {unit_number(StressUnit::Gigapascal, 0, 2.1e11), "210"},
      {unit_number(StressUnit::Megapascal, 0, 2.1e11), "210000"},
      {unit_number(RotationUnit::Degree, 2, std::numbers::pi / 2.0), "90.00"},
      {unit_number(AreaUnit::SquareCentimeter, 1, 1e-4), "1.0"},
      {unit_number(InertiaUnit::CentimeterToFourth, 0, 8.356e-5), "8356"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace corvalith::core
