// The one order in which the validator hands back its findings.
#pragma once

#include <vector>

#include "corvalith/core/diagnostic.hpp"

namespace corvalith::core {

/// Stable sort by code, then subject (none first, then entity kind, then id).
void sort_diagnostics(std::vector<Diagnostic>& diagnostics);

}  // namespace corvalith::core
