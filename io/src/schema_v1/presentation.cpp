// Reading and writing the "#rrggbb" colour text of a section.

#include "schema_v1/presentation.hpp"

#include <fmt/format.h>

namespace corvalith::io::schema_v1 {
namespace {

// Converts colour text such as #1a2b3c to three bytes and back. Parsing checks the length and
// leading hash, then reads three digit pairs; hex_value marks a bad digit with -1, which becomes
// an empty optional and finally one error carrying the section and the whole text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint8_t> parse_hex_byte(std::string_view pair) {
  if (pair.size() != 2) return std::nullopt;
  const int high = hex_value(pair[0]);
  const int low = hex_value(pair[1]);
  if (high < 0 || low < 0) return std::nullopt;
  // For "3c" this gives 3 * 16 + 12 = 60; the largest pair gives 255, so the cast loses nothing.
  return static_cast<std::uint8_t>(high * 16 + low);
}

core::Expected<Rgb, ProjectFileError> parse_display_color(core::Id section, std::string_view text) {
  auto refuse = [&] {
    return core::unexpected(ProjectFileError{ProjectFileError::InvalidDisplayColor{section, std::string(text)}});
  };
  if (text.size() != 7 || text[0] != '#') return refuse();
  const auto red = parse_hex_byte(text.substr(1, 2));
  const auto green = parse_hex_byte(text.substr(3, 2));
  const auto blue = parse_hex_byte(text.substr(5, 2));
  if (!red || !green || !blue) return refuse();
  return Rgb{*red, *green, *blue};
}

std::string display_color_text(const Rgb& color) {
  // Digits come out in lower case and padded to two, so #0A0B0C is written back as #0a0b0c.
  return fmt::format("#{:02x}{:02x}{:02x}", color.red, color.green, color.blue);
}

}  // namespace corvalith::io::schema_v1
