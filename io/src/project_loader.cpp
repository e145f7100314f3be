#include "corvalith/io/project_loader.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "schema_v1/project_conversion.hpp"
#include "schema_v1/project_file_v1.hpp"

namespace corvalith::io {
namespace {

core::Expected<std::string, IoError> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return core::unexpected(io_error_from_errno(errno));
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const IoError error = io_error_from_errno(errno);
      ::close(fd);
      return core::unexpected(error);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

core::Expected<Project, ProjectFileError> load_project(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return core::unexpected(ProjectFileError{ProjectFileError::Read{path.string(), bytes.error()}});
  return parse_project(*bytes);
}

core::Expected<Project, ProjectFileError> parse_project(std::string_view bytes) {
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
