#pragma once
// The global equilibrium check that every accepted solution passes.

#include "corvalith/analysis/results.hpp"

namespace corvalith::analysis {

/// True when the three relative values are finite and none is above the tolerance.
bool load_balance_passed(const LoadBalance& balance);

}  // namespace corvalith::analysis
