// One JSON text read by the project file's own reader into a general value, so
// that every JSON input of the program meets the same syntax rules and messages.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/json_error.hpp"

namespace corvalith::io {

/// The one value of the text (white space around it allowed); objects keep the last of repeated keys.
/// Integers without sign become unsigned, with a minus sign signed, everything else floating point.
core::Expected<nlohmann::json, JsonError> parse_json_document(std::string_view text);

}  // namespace corvalith::io
