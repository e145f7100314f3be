#pragma once
// The file operations the project saver needs, behind an interface so that a
// test can make any step fail.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::io {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Creates a new file for writing (EEXIST when it exists) and returns its handle.
  virtual core::Expected<int, IoError> create_exclusive(const std::string& path, unsigned mode) = 0;
  /// Writes some of the bytes; returns how many were taken (EINTR is retried inside).
  virtual core::Expected<std::size_t, IoError> write(int handle, std::string_view bytes) = 0;
  /// Flushes the file's data and metadata to the device.
  virtual core::Expected<void, IoError> sync(int handle) = 0;
  virtual void close(int handle) = 0;
  virtual core::Expected<void, IoError> rename(const std::string& from, const std::string& to) = 0;
  virtual core::Expected<void, IoError> remove(const std::string& path) = 0;
  /// Opens the directory read-only, flushes it to the device and closes it.
  virtual core::Expected<void, IoError> sync_directory(const std::string& path) = 0;
  virtual std::uint64_t process_id() = 0;
};

/// The operating system's files.
std::unique_ptr<FileSystem> make_os_file_system();

}  // namespace corvalith::io
