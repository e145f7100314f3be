// Serializing a project and saving it durably over its file.

#include "corvalith/io/project_saver.hpp"

#include "project_saver_internal.hpp"

#include <atomic>

#include "corvalith/core/utf8.hpp"
#include "corvalith/io/atomic_replace.hpp"
#include "corvalith/io/temporary_name.hpp"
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

// ".{name}.{pid}-{counter}.tmp", the one grammar by which the names are made and recognised.
TemporaryName saver_temporary_name(const std::optional<TargetParts>& parts) {
  return TemporaryName{"." + core::lossy_utf8(parts ? parts->file_name : std::string("corvalith")) + ".", "-", ".tmp"};
}

}  // namespace

core::Expected<std::string, ProjectFileError> serialize_project(const Project& project) {
  CORVALITH_TRY(file, schema_v1::project_file_to_v1(project));
  schema_v1::PrettyWriter writer;
  schema_v1::write_project_file_v1(writer, file);
  std::string bytes = writer.take();
  bytes += '\n';
  return bytes;
}

core::Expected<void, IoError> replace_file_durably(const std::filesystem::path& path, std::string_view bytes,
                                                   FileSystem& files) {
  if (!split_target(path.string())) return core::unexpected(IoError{0, "path does not name a file"});
  ReplaceOptions options;
  options.temporary_path = [](const std::string& target, std::uint64_t pid, int) {
    const auto parts = split_target(target);
    const std::uint64_t counter = temporary_name_counter.fetch_add(1);
    return (parts ? parts->directory : std::string()) + saver_temporary_name(parts).format(pid, counter);
  };
  options.temporary_name = [](const std::string& target) { return saver_temporary_name(split_target(target)); };
  options.attempts = kTemporaryNameAttempts;
  options.sync_directory = true;
  // A private project stays private after a save.
  options.keep_mode = true;
  // The file is renamed over the path it was given: a link there is replaced, not followed.
  options.follow_links = false;
  return replace_file(path.string(), bytes, files, options);
}

core::Expected<void, ProjectFileError> save_project(const std::filesystem::path& path, const Project& project,
                                                    FileSystem& files) {
  CORVALITH_TRY(bytes, serialize_project(project));
  if (auto replaced = replace_file_durably(path, bytes, files); !replaced) {
    return core::unexpected(ProjectFileError{ProjectFileError::Write{path.string(), replaced.error()}});
  }
  return {};
}

core::Expected<void, ProjectFileError> save_project(const std::filesystem::path& path, const Project& project) {
  const auto files = make_os_file_system();
  return save_project(path, project, *files);
}

}  // namespace corvalith::io
