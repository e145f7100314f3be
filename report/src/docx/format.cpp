// Report numbers: the display-unit texts of core, without their labels.
#include "docx/format.hpp"

namespace corvalith::report {

// Formats report numbers by handing unit, decimals and value to core, with no rounding or state of
// its own, so the calls can come in any order. The number functions differ only in the unit type,
// which also selects among the three force overloads, and their results carry no label. The two
// text functions instead take their unit from the project settings and fix 3 decimals.
std::string report_length_number(core::LengthUnit unit, std::uint16_t decimals, double value) {
  return core::unit_number(unit, decimals, value);
}
std::string report_force_number(core::ForceUnit unit, std::uint16_t decimals, double value) {
  return core::unit_number(unit, decimals, value);
}
std::string report_force_number(core::MomentUnit unit, std::uint16_t decimals, double value) {
  return core::unit_number(unit, decimals, value);
}
std::string report_force_number(core::DistributedLoadUnit unit, std::uint16_t decimals, double value) {
  return core::unit_number(unit, decimals, value);
}
std::string report_stress_number(core::StressUnit unit, std::uint16_t decimals, double value) {
  return core::unit_number(unit, decimals, value);
}
std::string report_rotation_number(core::RotationUnit unit, std::uint16_t decimals, double value) {
  return core::unit_number(unit, decimals, value);
}

std::string force_text(const core::UnitSettings& units, double value) {
  return core::format_force(units.force, 3, value);
}

std::string distributed_load_text(const core::UnitSettings& units, double value) {
  return core::format_distributed_load(units.distributed_load, 3, value);
}

}  // namespace corvalith::report
