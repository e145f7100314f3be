// The entity and the text that name a result's load case or combination.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::analysis {

/// The entity the source names (load case or load combination).
core::EntityRef result_source_ref(const ResultSource& source);

/// "load case 2" or "load combination 4".
std::string result_source_text(const ResultSource& source);

}  // namespace corvalith::analysis
