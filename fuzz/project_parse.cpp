// Project parsing: any bytes either parse or fail with an error whose position lies
// inside the text, and a parsed project survives serialize → parse → serialize unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"
#include "corvalith/io/project_saver.hpp"
#include "fuzz_oracle.hpp"

namespace {

using corvalith::fuzz::require;

// Lines count from 1, columns from 0 within the line; the end of a line is a valid place.
void check_position(std::string_view text, const corvalith::io::JsonError& error) {
  if (error.line == 0) return;
  std::size_t start = 0;
  for (std::uint64_t line = 1; line < error.line; ++line) {
    const std::size_t feed = text.find('\n', start);
    require(feed != std::string_view::npos, "error line " + std::to_string(error.line) + " lies past the text");
    start = feed + 1;
  }
  const std::size_t feed = text.find('\n', start);
  const std::size_t length = (feed == std::string_view::npos ? text.size() : feed) - start;
  require(error.column <= length, "error column " + std::to_string(error.column) + " lies past line " +
                                      std::to_string(error.line) + " of length " + std::to_string(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto project = corvalith::io::parse_project(text);
  if (!project) {
    if (const auto* json = std::get_if<corvalith::io::ProjectFileError::Json>(&project.error().kind)) {
      check_position(text, json->error);
    }
    require(!corvalith::io::project_file_error_display(project.error()).empty(), "an error without a text");
    return 0;
  }
  auto first = corvalith::io::serialize_project(*project);
  if (!first) return 0;
  auto again = corvalith::io::parse_project(*first);
  require(again.has_value(), "the serialized project does not parse: " +
                                 (again ? std::string() : corvalith::io::project_file_error_display(again.error())));
  auto second = corvalith::io::serialize_project(*again);
  require(second.has_value() && *second == *first, "serialize(parse(serialize(p))) differs from serialize(p)");
  return 0;
}
