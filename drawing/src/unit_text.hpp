// Values with their display unit as drawings print them: two decimals unless
// asked otherwise, and never "-0.00".
#pragma once

#include <cstdint>
#include <string>

#include "corvalith/core/units.hpp"

namespace corvalith::drawing {

/// The number text of core's unit formatter (which already drops the sign of a zero), under the drawing's names.
inline std::string drawing_length_text(core::LengthUnit unit, std::uint16_t decimals, double value) {
  return core::format_length(unit, decimals, value);
}
inline std::string drawing_moment_text(core::MomentUnit unit, std::uint16_t decimals, double value) {
  return core::format_moment(unit, decimals, value);
}
inline std::string drawing_rotation_text(core::RotationUnit unit, std::uint16_t decimals, double value) {
  return core::format_rotation(unit, decimals, value);
}
inline std::string drawing_distributed_load_text(core::DistributedLoadUnit unit, std::uint16_t decimals, double value) {
  return core::format_distributed_load(unit, decimals, value);
}
inline std::string drawing_force_text(core::ForceUnit unit, std::uint16_t decimals, double value) {
  return core::format_force(unit, decimals, value);
}

}  // namespace corvalith::drawing
