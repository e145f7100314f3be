// The display text of every project file error, with paths shown as valid UTF-8.

#include "corvalith/io/project_file_error.hpp"

#include <fmt/format.h>

#include "corvalith/core/number_text.hpp"
#include "corvalith/core/overloaded.hpp"
#include "corvalith/core/utf8.hpp"

namespace corvalith::io {

// Builds the message for a project file error by visiting its kind variant and formatting the
// fields of the alternative it holds. Errors from the layers below (I/O, JSON, model) bring their
// own text, which follows a short prefix. Paths go through lossy_utf8 because a file name can hold
// bytes that are not UTF-8.
std::string project_file_error_display(const ProjectFileError& error) {
  using E = ProjectFileError;
  // There is no catch-all branch, so an alternative added to the variant without a branch here
  // stops the build.
  return std::visit(
      core::Overloaded{
          [](const E::Read& e) {
            return fmt::format("cannot read {}: {}", core::lossy_utf8(e.path), io_error_text(e.error));
          },
          [](const E::Write& e) {
            return fmt::format("cannot write {}: {}", core::lossy_utf8(e.path), io_error_text(e.error));
          },
          [](const E::Json& e) { return fmt::format("invalid project file: {}", json_error_text(e.error)); },
          [](const E::MissingFormatVersion&) {
            // std::visit needs the same return type from every branch; a bare literal would give
            // const char* beside the others' std::string.
            return std::string("invalid project file: missing or non-integer `format_version`");
          },
          [](const E::UnsupportedFormatVersion& e) {
            // A file with `format_version` 2 gives "project format version 2 is not supported
            // (this build reads version 1)", since parse_project passes 1 as the supported
            // version.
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
            // Analysis settings have no entity to name, so the field alone locates the value.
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
