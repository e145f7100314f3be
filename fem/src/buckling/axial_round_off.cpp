// Axial forces at the rounding level of the problem's own force scale count as zero: a
// statically determinate structure under a settlement leaves forces that are the rounding of
// a cancellation of forces of the size of the scale, and their sign is noise. Buckling about
// them reports factors of 1e9 to 1e16 that change with every subdivision.

#include "buckling/axial_round_off.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::fem {

ResolvedForces resolved_axial_forces(const CaseSolution& reference, std::span<const double> forces) {
  ResolvedForces resolved{std::vector<double>(forces.begin(), forces.end()), 0.0};
  // Only a finite scale can call a force rounding: a NaN or infinite one leaves every force.
  const double limit = kAxialRoundOff * reference.force_scale;
  if (!std::isfinite(limit)) return resolved;
  for (double& n : resolved.forces) {
    if (n == 0.0 || !(std::fabs(n) <= limit)) continue;
    if (n < 0.0) resolved.rounded_compression = std::max(resolved.rounded_compression, -n);
    n = 0.0;
  }
  return resolved;
}

}  // namespace corvalith::fem
