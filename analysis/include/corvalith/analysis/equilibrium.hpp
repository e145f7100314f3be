// The global equilibrium check that every accepted solution passes: applied
// loads and reactions must sum to zero force and moment, relative to the size
// of the loads, and the linear solve must have been accurate.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::analysis {

/// True when the three relative values are finite and none is above the tolerance.
bool load_balance_passed(const LoadBalance& balance);

}  // namespace corvalith::analysis
