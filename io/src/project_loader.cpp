// Reading a project file within a size bound and turning it into a Project.

#include "corvalith/io/project_loader.hpp"

#include "bounded_read.hpp"
#include "corvalith/core/limits.hpp"
#include "schema_v1/project_conversion.hpp"
#include "schema_v1/project_file_v1.hpp"

namespace corvalith::io {

core::Expected<Project, ProjectFileError> load_project(const std::filesystem::path& path) {
  const auto files = make_os_file_system();
  return load_project(path, *files);
}

core::Expected<Project, ProjectFileError> load_project(const std::filesystem::path& path, FileSystem& files) {
  auto bytes = read_whole_file(path.string(), files, core::kProjectFileSizeLimit);
  if (!bytes) return core::unexpected(ProjectFileError{ProjectFileError::Read{path.string(), bytes.error()}});
  return parse_project(*bytes);
}

bool is_oversized_project_file(const ProjectFileError& error) {
  const auto* read = std::get_if<ProjectFileError::Read>(&error.kind);
  return read != nullptr && read->error == oversized_error();
}

core::Expected<Project, ProjectFileError> parse_project(std::string_view bytes) {
  // A saved project reads in one pass: an object that reads whole as a file of version 1
  // passes every check the probe makes and has the version it accepts. Any other text is
  // probed first, so that its error is the one the probe finds.
  if (schema_v1::opens_with_object(bytes)) {
    if (auto file = schema_v1::parse_project_file_v1(bytes); file && file->format_version == 1) {
      return schema_v1::project_file_from_v1(std::move(*file));
    }
  }
  auto probe = schema_v1::parse_version_probe(bytes);
  if (!probe) return core::unexpected(ProjectFileError{ProjectFileError::Json{probe.error()}});
  const auto& version = probe->format_version;
  if (!version || version->kind != schema_v1::BufferedValue::Kind::Number ||
      version->number.kind != schema_v1::JsonNumber::Kind::Unsigned) {
    return core::unexpected(ProjectFileError{ProjectFileError::MissingFormatVersion{}});
  }
  if (version->number.unsigned_value != 1) {
    return core::unexpected(
        ProjectFileError{ProjectFileError::UnsupportedFormatVersion{version->number.unsigned_value, 1}});
  }
  auto file = schema_v1::parse_project_file_v1(bytes);
  if (!file) return core::unexpected(ProjectFileError{ProjectFileError::Json{file.error()}});
  return schema_v1::project_file_from_v1(std::move(*file));
}

}  // namespace corvalith::io
