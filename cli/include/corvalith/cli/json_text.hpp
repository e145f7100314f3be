#pragma once
// The one writer of the program's JSON documents and replies. The library's own
// number output differs from ours ("1e-07"), so numbers go through core's forms.

#include <nlohmann/json.hpp>

#include <string>

namespace corvalith::cli {

/// A floating-point quantity as a document value: the number, or null when not finite.
nlohmann::json json_quantity(double value);

/// Two-space indented text, without a trailing line feed.
std::string pretty_json(const nlohmann::json& value);

/// One-line text without blanks, as MCP replies are sent.
std::string compact_json(const nlohmann::json& value);

}  // namespace corvalith::cli
