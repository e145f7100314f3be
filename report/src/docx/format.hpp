// Numbers in the project's display units, as the report's tables and sentences
// show them: fixed decimals, a negative zero without its sign.
#pragma once

#include <cstdint>
#include <string>

#include "corvalith/core/units.hpp"

namespace corvalith::report {

/// A length, section dimension or displacement in its unit.
std::string report_length_number(core::LengthUnit unit, std::uint16_t decimals, double value);
/// A force, moment or distributed load in its unit.
std::string report_force_number(core::ForceUnit unit, std::uint16_t decimals, double value);
std::string report_force_number(core::MomentUnit unit, std::uint16_t decimals, double value);
std::string report_force_number(core::DistributedLoadUnit unit, std::uint16_t decimals, double value);
/// A stress in its unit.
std::string report_stress_number(core::StressUnit unit, std::uint16_t decimals, double value);
/// A rotation in its unit.
std::string report_rotation_number(core::RotationUnit unit, std::uint16_t decimals, double value);

/// "{number} {label}" in the project's force unit with 3 decimals.
std::string force_text(const core::UnitSettings& units, double value);
/// "{number} {label}" in the project's distributed-load unit with 3 decimals.
std::string distributed_load_text(const core::UnitSettings& units, double value);

}  // namespace corvalith::report
