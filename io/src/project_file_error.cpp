// The display text of every project file error, with paths shown as valid UTF-8.

#include "corvalith/io/project_file_error.hpp"

#include <fmt/format.h>

#include "corvalith/core/number_text.hpp"
#include "corvalith/core/overloaded.hpp"

namespace corvalith::io {
namespace {

// The number of bytes of the longest start of a well-formed sequence at `i`
// (the whole sequence when it is complete); 0 when the lead byte starts none.
std::size_t well_formed_prefix(std::string_view s, std::size_t i, bool& complete) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    need = 1;
  else if (lead == 0xE0) {
    need = 2;
    low = 0xA0;
  } else if (lead == 0xED) {
    need = 2;
    high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF)
    need = 2;
  else if (lead == 0xF0) {
    need = 3;
    low = 0x90;
  } else if (lead == 0xF4) {
    need = 3;
    high = 0x8F;
  } else if (lead >= 0xF1 && lead <= 0xF3)
    need = 3;
  else {
    complete = false;
    return 0;
  }
  std::size_t k = 1;
  for (; k <= need && i + k < s.size(); ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char lo = k == 1 ? low : 0x80;
    const unsigned char hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) break;
  }
  complete = k == need + 1;
  return k;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out += bytes[i++];
      continue;
    }
    bool complete = false;
    const std::size_t length = well_formed_prefix(bytes, i, complete);
    if (complete) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      i += length == 0 ? 1 : length;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    bool complete = false;
    const std::size_t length = well_formed_prefix(bytes, i, complete);
    if (!complete) return false;
    i += length;
  }
  return true;
}

std::string project_file_error_display(const ProjectFileError& error) {
  using E = ProjectFileError;
  return std::visit(
      core::Overloaded{
          [](const E::Read& e) {
            return fmt::format("cannot read {}: {}", lossy_utf8(e.path), io_error_text(e.error));
          },
          [](const E::Write& e) {
            return fmt::format("cannot write {}: {}", lossy_utf8(e.path), io_error_text(e.error));
          },
          [](const E::Json& e) { return fmt::format("invalid project file: {}", json_error_text(e.error)); },
          [](const E::MissingFormatVersion&) {
            return std::string("invalid project file: missing or non-integer `format_version`");
          },
          [](const E::UnsupportedFormatVersion& e) {
            return fmt::format("project format version {} is not supported (this build reads version {})", e.found,
                               e.supported);
          },
          [](const E::UnknownUnit& e) { return fmt::format("unknown unit `{}` for `units.{}`", e.value, e.field); },
          [](const E::Model& e) { return fmt::format("invalid project file: {}", core::model_error_text(e.error)); },
          [](const E::InvalidDisplayColor& e) {
            return fmt::format("invalid `display_color` `{}` for section {}: expected `#rrggbb`", e.value, e.section);
          },
          [](const E::NonFiniteValue& e) {
            return fmt::format("cannot save {}: `{}` is {}, which JSON cannot represent",
                               core::entity_ref_text(e.entity), e.field, core::plain_number(e.value));
          },
          [](const E::NonFiniteAnalysisSetting& e) {
            return fmt::format("cannot save the analysis settings: `{}` is {}, which JSON cannot represent", e.field,
                               core::plain_number(e.value));
          },
          [](const E::InvalidSectionPart& e) {
            return fmt::format("invalid project file: section {}, part {}: {}", e.section, e.part, e.message);
          },
          [](const E::DuplicateSupportDisplacement& e) {
            return fmt::format(
                "invalid project file: load case {} defines more than one support displacement for node {}",
                e.load_case, e.node);
          },
      },
      error.kind);
}

}  // namespace corvalith::io
