/*
 * Replaces a target file with a whole byte string by way of a temporary file in the same
 * directory, which the last step renames over the target. The two-argument form hands over to the
 * other with a file system made once per process. Create, write, sync, close and rename must stay
 * in this order: the target is untouched until its replacement is synced, and a failure after
 * creation removes the temporary file.
 */
#include "corvalith/cli/atomic_writer.hpp"

#include <cerrno>

#include "corvalith/io/project_file_error.hpp"

namespace corvalith::cli {
namespace {

constexpr int kAttempts = 32;

}  // namespace

std::string temporary_output_path(const std::filesystem::path& target, std::uint64_t pid, int attempt) {
  std::filesystem::path dir = target.parent_path();
  // A bare "out.json" has no parent path; "." gives a temporary name such as
  // "./.out.json.tmp.41.0".
  if (dir.empty()) dir = ".";
  std::string name = target.filename().string();
  // A target that ends in ".." or "/" has no file name of its own.
  if (name.empty() || name == "." || name == ".." || io::lossy_utf8(name) != name) name = "corvalith";
  return (dir / ("." + name + ".tmp." + std::to_string(pid) + "." + std::to_string(attempt))).string();
}

core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, std::string_view bytes) {
  static const std::unique_ptr<io::FileSystem> files = io::make_os_file_system();
  return write_atomically(target, bytes, *files);
}

core::Expected<void, io::IoError> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                   io::FileSystem& files) {
  const std::uint64_t pid = files.process_id();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = temporary_output_path(target, pid, attempt);
    auto handle = files.create_exclusive(temporary, 0666);
    if (!handle) {
      // A name already taken costs one attempt and the next number is tried; other errors end the
      // write.
      if (handle.error().os_error == EEXIST) continue;
      return core::unexpected(handle.error());
    }
    // The clean-up's own failure is ignored: the error that stopped the write is the one reported.
    auto fail = [&](io::IoError error) -> core::Expected<void, io::IoError> {
      files.close(*handle);
      (void)files.remove(temporary);
      return core::unexpected(std::move(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
      auto n = files.write(*handle, bytes.substr(done));
      if (!n) return fail(n.error());
      // Taking no bytes would leave `done` unchanged and repeat this loop for ever.
      if (*n == 0) return fail(io::IoError{0, "failed to write whole buffer"});
      done += *n;
    }
    if (auto synced = files.sync(*handle); !synced) return fail(synced.error());
    files.close(*handle);
    if (auto renamed = files.rename(temporary, target.string()); !renamed) {
      (void)files.remove(temporary);
      return core::unexpected(renamed.error());
    }
    return {};
  }
  return core::unexpected(io::IoError{EEXIST, "could not create a temporary output file"});
}

}  // namespace corvalith::cli
