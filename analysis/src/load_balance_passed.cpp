/*
 * Passes only when all three balance measures are finite and not above the tolerance, so a NaN or
 * infinity fails.
 */
#include <cmath>

#include "corvalith/analysis/equilibrium.hpp"

namespace corvalith::analysis {

bool load_balance_passed(const LoadBalance& balance) {
  const auto within = [&](double value) { return std::isfinite(value) && !(value > balance.tolerance); };
  return within(balance.relative_force) && within(balance.relative_moment) && within(balance.algebraic_relative);
}

}  // namespace corvalith::analysis
