// The factor and label table of each display unit, and values formatted in a unit.

#include "corvalith/core/units.hpp"

#include <array>
#include <cstddef>

#include "corvalith/core/number_text.hpp"
#include "number_text_internal.hpp"

namespace corvalith::core {
namespace {

// Each quantity has a table whose entry, picked by the enumerator's numeric value, holds a factor
// to the unit of factor 1.0 and a label. Stored values are divided by that factor for display, so
// 2500 N in kN becomes 2500 / 1e3 = 2.5. The public overloads only choose the table that matches
// their unit type and leave the work to the shared templates. Labels are looked up in the reverse
// direction by scanning the same table, so a label that is written out also reads back to its
// unit.
struct UnitEntry {
  double factor;
  std::string_view label;
};

using UnitTable = std::array<UnitEntry, 3>;

// Each table lists the enumeration's values in declaration order.
constexpr UnitTable kLength{{{1.0, "m"}, {0.01, "cm"}, {0.001, "mm"}}};
constexpr UnitTable kForce{{{1.0, "N"}, {1e3, "kN"}, {1e6, "MN"}}};
constexpr UnitTable kMoment{{{1.0, "N·m"}, {1e3, "kN·m"}, {1e6, "MN·m"}}};
constexpr UnitTable kDistributedLoad{{{1.0, "N/m"}, {1e3, "kN/m"}, {1e6, "MN/m"}}};
// The second step is 1e6, not 1e3 as in the force and moment tables, so one index does not mean
// the same scale in every table.
constexpr UnitTable kStress{{{1.0, "Pa"}, {1e6, "MPa"}, {1e9, "GPa"}}};
constexpr UnitTable kRotation{{{1.0, "rad"}, {0.001, "mrad"}, {0.017453292519943295, "deg"}}};
// Factors are the squares of the length factors: 0.01² = 1e-4 and 0.001² = 1e-6.
constexpr UnitTable kArea{{{1.0, "m²"}, {1e-4, "cm²"}, {1e-6, "mm²"}}};
// Factors are the fourth powers of the length factors: 0.01⁴ = 1e-8 and 0.001⁴ = 1e-12.
constexpr UnitTable kInertia{{{1.0, "m⁴"}, {1e-8, "cm⁴"}, {1e-12, "mm⁴"}}};

template <class Unit>
const UnitEntry& entry(const UnitTable& table, Unit unit) {
  // The index is not range-checked, so the unit must be one of the three values 0 to 2. Reordering
  // an enumeration without its table would silently change factors and labels.
  return table[static_cast<std::size_t>(unit)];
}

template <class Unit>
std::optional<Unit> from_label(const UnitTable& table, std::string_view label) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The match is exact, byte for byte: "kN" is found at index 1 and becomes the enumerator with
    // value 1, while "kn" or " kN" is not found. Signs such as · and ² must arrive in the same
    // UTF-8 form as in the table.
    if (table[i].label == label) return static_cast<Unit>(i);
  }
  return std::nullopt;
}

template <class Unit>
std::string format_in(const UnitTable& table, Unit unit, std::uint16_t decimals, double value) {
  const UnitEntry& e = entry(table, unit);
  // Scaling comes before rounding to the decimals, so these count digits of the displayed unit,
  // not of the base unit.
  std::string text = display_number(value / e.factor, decimals);
  text += ' ';
  text += e.label;
  return text;
}

}  // namespace

// Multiplying a displayed value by this factor gives the base value back: 2.5 cm is 2.5 * 0.01 =
// 0.025 m.
double unit_factor(LengthUnit unit) {
  return entry(kLength, unit).factor;
}
double unit_factor(ForceUnit unit) {
  return entry(kForce, unit).factor;
}
double unit_factor(MomentUnit unit) {
  return entry(kMoment, unit).factor;
}
double unit_factor(DistributedLoadUnit unit) {
  return entry(kDistributedLoad, unit).factor;
}
double unit_factor(StressUnit unit) {
  return entry(kStress, unit).factor;
}
double unit_factor(RotationUnit unit) {
  return entry(kRotation, unit).factor;
}
double unit_factor(AreaUnit unit) {
  return entry(kArea, unit).factor;
}
double unit_factor(InertiaUnit unit) {
  return entry(kInertia, unit).factor;
}

// The view points at a string literal in the table, so it stays valid for the whole run of the
// program.
std::string_view unit_label(LengthUnit unit) {
  return entry(kLength, unit).label;
}
std::string_view unit_label(ForceUnit unit) {
  return entry(kForce, unit).label;
}
std::string_view unit_label(MomentUnit unit) {
  return entry(kMoment, unit).label;
}
std::string_view unit_label(DistributedLoadUnit unit) {
  return entry(kDistributedLoad, unit).label;
}
std::string_view unit_label(StressUnit unit) {
  return entry(kStress, unit).label;
}
std::string_view unit_label(RotationUnit unit) {
  return entry(kRotation, unit).label;
}
std::string_view unit_label(AreaUnit unit) {
  return entry(kArea, unit).label;
}
std::string_view unit_label(InertiaUnit unit) {
  return entry(kInertia, unit).label;
}

// An unknown or empty label gives no value rather than a default unit, so the caller has to handle
// that case.
std::optional<LengthUnit> length_unit_from_label(std::string_view label) {
  return from_label<LengthUnit>(kLength, label);
}
std::optional<ForceUnit> force_unit_from_label(std::string_view label) {
  return from_label<ForceUnit>(kForce, label);
}
std::optional<MomentUnit> moment_unit_from_label(std::string_view label) {
  return from_label<MomentUnit>(kMoment, label);
}
std::optional<DistributedLoadUnit> distributed_load_unit_from_label(std::string_view label) {
  return from_label<DistributedLoadUnit>(kDistributedLoad, label);
}
std::optional<StressUnit> stress_unit_from_label(std::string_view label) {
  return from_label<StressUnit>(kStress, label);
}
std::optional<RotationUnit> rotation_unit_from_label(std::string_view label) {
  return from_label<RotationUnit>(kRotation, label);
}
std::optional<AreaUnit> area_unit_from_label(std::string_view label) {
  return from_label<AreaUnit>(kArea, label);
}
std::optional<InertiaUnit> inertia_unit_from_label(std::string_view label) {
  return from_label<InertiaUnit>(kInertia, label);
}

// Uses the same division and rounding as format_in but leaves out the space and label, for places
// that show the unit separately.
std::string unit_number(LengthUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(ForceUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(MomentUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(DistributedLoadUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(StressUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(RotationUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(AreaUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}
std::string unit_number(InertiaUnit unit, std::uint16_t decimals, double value) {
  return display_number(value / unit_factor(unit), decimals);
}

std::string format_length(LengthUnit unit, std::uint16_t decimals, double value) {
  return format_in(kLength, unit, decimals, value);
}
std::string format_force(ForceUnit unit, std::uint16_t decimals, double value) {
  return format_in(kForce, unit, decimals, value);
}
std::string format_moment(MomentUnit unit, std::uint16_t decimals, double value) {
  return format_in(kMoment, unit, decimals, value);
}
std::string format_distributed_load(DistributedLoadUnit unit, std::uint16_t decimals, double value) {
  return format_in(kDistributedLoad, unit, decimals, value);
}
std::string format_rotation(RotationUnit unit, std::uint16_t decimals, double value) {
  return format_in(kRotation, unit, decimals, value);
}

}  // namespace corvalith::core
