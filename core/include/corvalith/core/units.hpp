// Display units: the model holds SI values, people see them in the units that a
// project chooses. A value shown in a unit is the SI value divided by its factor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::core {

enum class LengthUnit { Meter, Centimeter, Millimeter };
enum class ForceUnit { Newton, Kilonewton, Meganewton };
enum class MomentUnit { NewtonMeter, KilonewtonMeter, MeganewtonMeter };
enum class DistributedLoadUnit { NewtonPerMeter, KilonewtonPerMeter, MeganewtonPerMeter };
enum class StressUnit { Pascal, Megapascal, Gigapascal };
enum class RotationUnit { Radian, Milliradian, Degree };
enum class AreaUnit { SquareMeter, SquareCentimeter, SquareMillimeter };
enum class InertiaUnit { MeterToFourth, CentimeterToFourth, MillimeterToFourth };

/// The size of one display unit in SI units.
double unit_factor(LengthUnit unit);
double unit_factor(ForceUnit unit);
double unit_factor(MomentUnit unit);
double unit_factor(DistributedLoadUnit unit);
double unit_factor(StressUnit unit);
double unit_factor(RotationUnit unit);
double unit_factor(AreaUnit unit);
double unit_factor(InertiaUnit unit);

/// The label written after a number, also the unit's text in the project file ("kN·m", "cm²", ...).
std::string_view unit_label(LengthUnit unit);
std::string_view unit_label(ForceUnit unit);
std::string_view unit_label(MomentUnit unit);
std::string_view unit_label(DistributedLoadUnit unit);
std::string_view unit_label(StressUnit unit);
std::string_view unit_label(RotationUnit unit);
std::string_view unit_label(AreaUnit unit);
std::string_view unit_label(InertiaUnit unit);

/// The unit whose label is exactly `label` (byte for byte), or none.
std::optional<LengthUnit> length_unit_from_label(std::string_view label);
std::optional<ForceUnit> force_unit_from_label(std::string_view label);
std::optional<MomentUnit> moment_unit_from_label(std::string_view label);
std::optional<DistributedLoadUnit> distributed_load_unit_from_label(std::string_view label);
std::optional<StressUnit> stress_unit_from_label(std::string_view label);
std::optional<RotationUnit> rotation_unit_from_label(std::string_view label);
std::optional<AreaUnit> area_unit_from_label(std::string_view label);
std::optional<InertiaUnit> inertia_unit_from_label(std::string_view label);

/// The display units of a project; the defaults are those of a project made from nothing.
struct UnitSettings {
  LengthUnit length = LengthUnit::Meter;
  LengthUnit section_dimension = LengthUnit::Millimeter;
  ForceUnit force = ForceUnit::Kilonewton;
  MomentUnit moment = MomentUnit::KilonewtonMeter;
  DistributedLoadUnit distributed_load = DistributedLoadUnit::KilonewtonPerMeter;
  StressUnit stress = StressUnit::Megapascal;
  LengthUnit displacement = LengthUnit::Millimeter;
  RotationUnit rotation = RotationUnit::Milliradian;
  AreaUnit area = AreaUnit::SquareCentimeter;
  InertiaUnit inertia = InertiaUnit::CentimeterToFourth;

  friend bool operator==(const UnitSettings&, const UnitSettings&) = default;
};

/// The SI value in the unit with `decimals` fixed decimals, no sign on a zero, without the label ("12.3").
std::string unit_number(LengthUnit unit, std::uint16_t decimals, double value);
std::string unit_number(ForceUnit unit, std::uint16_t decimals, double value);
std::string unit_number(MomentUnit unit, std::uint16_t decimals, double value);
std::string unit_number(DistributedLoadUnit unit, std::uint16_t decimals, double value);
std::string unit_number(StressUnit unit, std::uint16_t decimals, double value);
std::string unit_number(RotationUnit unit, std::uint16_t decimals, double value);
std::string unit_number(AreaUnit unit, std::uint16_t decimals, double value);
std::string unit_number(InertiaUnit unit, std::uint16_t decimals, double value);

/// "{value} {label}": the SI value in the unit with exactly `decimals` decimals, a negative zero without sign ("12.3
/// cm").
std::string format_length(LengthUnit unit, std::uint16_t decimals, double value);
std::string format_force(ForceUnit unit, std::uint16_t decimals, double value);
std::string format_moment(MomentUnit unit, std::uint16_t decimals, double value);
std::string format_distributed_load(DistributedLoadUnit unit, std::uint16_t decimals, double value);
std::string format_rotation(RotationUnit unit, std::uint16_t decimals, double value);

}  // namespace corvalith::core
