// The one section-property object of the server, in the section's orientation.

#include "section_json.hpp"

#include <optional>

#include "corvalith/core/section_properties.hpp"
#include "corvalith/documents/json_text.hpp"

namespace corvalith::mcp {

using documents::json_quantity;
using nlohmann::json;

// Gathers a section's properties from the core section functions under six fixed keys. Area and
// inertia are written directly, while shear area, out-of-plane inertia, width and depth pass
// through an optional and become null when absent, so the keys are the same for each section.
json section_properties_json(const core::Section& section) {
  auto optional_quantity = [](std::optional<double> value) { return value ? json_quantity(*value) : json(nullptr); };
  return json{{"A", json_quantity(core::section_area(section))},
              {"A_s", optional_quantity(core::section_shear_area(section))},
              {"I", json_quantity(core::section_inertia(section))},
              {"I_out_of_plane", optional_quantity(core::section_out_of_plane_inertia(section))},
              {"b", optional_quantity(core::section_width(section))},
              {"h", optional_quantity(core::section_depth(section))}};
}

}  // namespace corvalith::mcp
