#pragma once
// Every output file is written beside its target and renamed over it, so that a
// reader sees the old file or the whole new one, never a part.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"

namespace corvalith::cli {

/// An operating-system failure: errno and its text.
struct OsError {
  int code = 0;
  std::string text;
};

/// The file operations the writer needs; tests substitute failing ones.
class OutputDisk {
 public:
  virtual ~OutputDisk() = default;
  /// Creates a new file for writing (mode 0666 before the umask); fails with EEXIST when it exists.
  virtual core::Expected<int, OsError> create_exclusive(const std::string& path) = 0;
  /// Writes some bytes; returns how many were taken.
  virtual core::Expected<std::size_t, OsError> write(int fd, const char* data, std::size_t size) = 0;
  /// Flushes data and metadata to the device.
  virtual core::Expected<void, OsError> sync(int fd) = 0;
  virtual void close(int fd) = 0;
  /// Moves `from` over `to`, replacing a file there.
  virtual core::Expected<void, OsError> rename(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  /// The process id used in temporary names.
  virtual long process_id() = 0;
};

/// The real file system.
OutputDisk& system_output_disk();

/// The temporary name ".{file}.tmp.{pid}.{attempt}" beside the target.
std::string temporary_output_path(const std::filesystem::path& target, long pid, int attempt);

/// Writes the bytes to a temporary file beside the target, syncs it and renames it over the target.
core::Expected<void, OsError> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                               OutputDisk& disk = system_output_disk());

}  // namespace corvalith::cli
