#include "corvalith/io/project_saver.hpp"

#include <atomic>
#include <cerrno>

#include <fmt/format.h>

#include "schema_v1/json_writer.hpp"
#include "schema_v1/project_conversion.hpp"
#include "schema_v1/project_file_v1.hpp"

namespace corvalith::io {
namespace {

constexpr int kTemporaryNameAttempts = 64;

// The only process-wide state of the saver: names tried are never reused.
std::atomic<std::uint64_t> temporary_name_counter{0};

struct TargetParts {
  std::string directory;  ///< empty for the working directory
  std::string file_name;
};

// Splits the target into its directory and last component; none when the
// path names no file (empty, a root, "." or "..").
std::optional<TargetParts> split_target(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  TargetParts parts;
  if (slash == std::string::npos) {
    parts.file_name = trimmed;
  } else {
    parts.directory = trimmed.substr(0, slash + 1);
    parts.file_name = trimmed.substr(slash + 1);
  }
  if (parts.file_name.empty() || parts.file_name == "." || parts.file_name == "..") return std::nullopt;
  return parts;
}

core::Expected<void, IoError> write_all(FileSystem& files, int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = files.write(handle, bytes);
    if (!written) return core::unexpected(std::move(written).error());
    if (*written == 0) return core::unexpected(IoError{0, "failed to write whole buffer"});
    bytes.remove_prefix(std::min(*written, bytes.size()));
  }
  return {};
}

}  // namespace

core::Expected<std::string, ProjectFileError> serialize_project(const Project& project) {
  auto file = schema_v1::project_file_to_v1(project);
  if (!file) return core::unexpected(std::move(file).error());
  schema_v1::PrettyWriter writer;
  schema_v1::write_project_file_v1(writer, *file);
  std::string bytes = writer.take();
  bytes += '\n';
  return bytes;
}

core::Expected<void, IoError> replace_file_durably(const std::filesystem::path& path, std::string_view bytes,
                                                   FileSystem& files) {
  const auto parts = split_target(path.string());
  if (!parts) return core::unexpected(IoError{0, "path does not name a file"});
  const std::uint64_t pid = files.process_id();

  std::string temporary;
  int handle = -1;
  IoError last_error;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::uint64_t counter = temporary_name_counter.fetch_add(1);
    temporary = parts->directory + fmt::format(".{}.{}-{}.tmp", lossy_utf8(parts->file_name), pid, counter);
    auto created = files.create_exclusive(temporary, 0666);
    if (created) {
      handle = *created;
      break;
    }
    last_error = created.error();
    if (last_error.os_error != EEXIST) return core::unexpected(last_error);
  }
  if (handle < 0) return core::unexpected(last_error);

  auto fail = [&](IoError error, bool open) -> core::Expected<void, IoError> {
    if (open) files.close(handle);
    (void)files.remove(temporary);
    return core::unexpected(std::move(error));
  };
  if (auto written = write_all(files, handle, bytes); !written) return fail(written.error(), true);
  if (auto synced = files.sync(handle); !synced) return fail(synced.error(), true);
  files.close(handle);
  if (auto renamed = files.rename(temporary, path.string()); !renamed) return fail(renamed.error(), false);
  // The save has succeeded with the rename; a directory that cannot be synced changes nothing.
  (void)files.sync_directory(parts->directory.empty() ? "." : parts->directory);
  return {};
}

core::Expected<void, ProjectFileError> save_project(const std::filesystem::path& path, const Project& project,
                                                    FileSystem& files) {
  auto bytes = serialize_project(project);
  if (!bytes) return core::unexpected(std::move(bytes).error());
  if (auto replaced = replace_file_durably(path, *bytes, files); !replaced) {
    return core::unexpected(ProjectFileError{ProjectFileError::Write{path.string(), replaced.error()}});
  }
  return {};
}

core::Expected<void, ProjectFileError> save_project(const std::filesystem::path& path, const Project& project) {
  const auto files = make_os_file_system();
  return save_project(path, project, *files);
}

}  // namespace corvalith::io
