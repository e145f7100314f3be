// The one writer of the program's JSON documents and replies. The library's own
// number output differs from ours ("1e-07"), so numbers go through core's forms.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace corvalith::cli {

/// Two-space indented text, without a trailing line feed.
std::string pretty_json(const nlohmann::json& value);

}  // namespace corvalith::cli
