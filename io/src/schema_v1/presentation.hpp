// Display colours of sections: the "#rrggbb" text of the file.
#pragma once

#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/project.hpp"
#include "corvalith/io/project_file_error.hpp"

namespace corvalith::io::schema_v1 {

/// The value of two hexadecimal digits (either case), or none.
std::optional<std::uint8_t> parse_hex_byte(std::string_view pair);

/// "#" and six hexadecimal digits, or InvalidDisplayColor naming the section and the text.
core::Expected<Rgb, ProjectFileError> parse_display_color(core::Id section, std::string_view text);

/// "#" and the three bytes as lower-case hexadecimal pairs.
std::string display_color_text(const Rgb& color);

}  // namespace corvalith::io::schema_v1
