#pragma once
// The quantity and one-line forms of the program's JSON.

#include <nlohmann/json.hpp>
#include <string>

#include "corvalith/cli/json_text.hpp"

namespace corvalith::cli {

/// A floating-point quantity as a document value: the number, or null when not finite.
nlohmann::json json_quantity(double value);

/// One-line text without blanks, as MCP replies are sent.
std::string compact_json(const nlohmann::json& value);

}  // namespace corvalith::cli
