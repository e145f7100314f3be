// Which axial forces of a reference state are only the rounding of the problem's own forces.
#pragma once

#include <span>
#include <vector>

#include "corvalith/fem/recovery.hpp"

namespace corvalith::fem {

/// An axial force counts as rounding when its size is not above this share of the reference
/// state's force scale (its largest load or force from a prescribed displacement).
inline constexpr double kAxialRoundOff = 1e-13;

/// The reference state's axial forces with those at the rounding level set to 0, and the largest
/// compression so set.
struct ResolvedForces {
  std::vector<double> forces;
  double rounded_compression = 0.0;  ///< the largest |N| of a compressive force set to 0
};

/// The forces, one per element record, with every force of size at or below kAxialRoundOff times
/// the force scale of `reference` set to 0.
ResolvedForces resolved_axial_forces(const CaseSolution& reference, std::span<const double> forces);

}  // namespace corvalith::fem
