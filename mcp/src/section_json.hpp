// The one section-property object of the server, shared by the catalogue and
// the inspect tool.
#pragma once

#include <nlohmann/json.hpp>

#include "corvalith/core/model.hpp"

namespace corvalith::mcp {

/// {"A", "A_s", "I", "I_out_of_plane", "b", "h"} in the section's orientation; null where a value does not exist.
nlohmann::json section_properties_json(const core::Section& section);

}  // namespace corvalith::mcp
