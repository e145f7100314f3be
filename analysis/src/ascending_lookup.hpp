#pragma once
// The model lookup for ascending ids, under the name the analysis has always used.

#include "corvalith/core/ascending_lookup.hpp"

namespace corvalith::analysis {

using core::AscendingLookup;

}  // namespace corvalith::analysis
