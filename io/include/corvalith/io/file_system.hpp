// The file operations the loader, the project saver and the output writer
// need, behind an interface so that a test can make any step fail. Every call
// that takes a path refuses one that holds a NUL character, which no file can
// have in its name, instead of acting on the text before it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::io {

/// What a path names, as far as replacing it is concerned.
enum class FileKind {
  Missing,
  Regular,
  Directory,
  Symlink,
  Special,  ///< a device, FIFO or socket: written in place, never renamed over
};

struct FileStatus {
  FileKind kind = FileKind::Missing;
  unsigned mode = 0;         ///< the permission bits (07777)
  std::uint64_t size = 0;    ///< bytes, for a regular file
  std::uint64_t device = 0;  ///< with the inode, which file it is
  std::uint64_t inode = 0;
};

/// Whether both are the status of one regular file, as a name looked up and an open handle are where the
/// name still gives the file opened.
inline bool same_regular_file(const FileStatus& a, const FileStatus& b) {
  return a.kind == FileKind::Regular && b.kind == FileKind::Regular && a.device == b.device && a.inode == b.inode;
}

/// A lock on a whole open file.
enum class FileLock {
  Read,   ///< shared; any handle
  Write,  ///< exclusive; a handle open for writing
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Creates a new file for writing (EEXIST when it exists) and returns its handle.
  virtual core::Expected<int, IoError> create_exclusive(const std::string& path, unsigned mode) = 0;
  /// Creates a file without a name in the directory, for writing; it vanishes when closed
  /// unless named first. EOPNOTSUPP, EISDIR or EINVAL where the file system cannot.
  virtual core::Expected<int, IoError> create_unnamed(const std::string& directory, unsigned mode) = 0;
  /// Gives an open file made by create_unnamed a name (EEXIST when the name is taken).
  virtual core::Expected<void, IoError> name_unnamed(int handle, const std::string& path) = 0;
  /// Opens an existing file for writing without truncating or creating it.
  virtual core::Expected<int, IoError> open_existing(const std::string& path) = 0;
  /// Opens a file for reading.
  virtual core::Expected<int, IoError> open_read(const std::string& path) = 0;
  /// Opens a file for reading to look at it and its locks: a symbolic link is not followed (ELOOP),
  /// a FIFO not waited on and a terminal not taken as the process's own.
  virtual core::Expected<int, IoError> open_to_probe(const std::string& path) = 0;
  /// Reads up to the buffer's size; 0 at the end (EINTR is retried inside).
  virtual core::Expected<std::size_t, IoError> read(int handle, std::span<char> buffer) = 0;
  /// Writes some of the bytes; returns how many were taken (EINTR is retried inside).
  virtual core::Expected<std::size_t, IoError> write(int handle, std::string_view bytes) = 0;
  /// Sets the permission bits of an open file.
  virtual core::Expected<void, IoError> set_mode(int handle, unsigned mode) = 0;
  /// Flushes the file's data and metadata to the device.
  virtual core::Expected<void, IoError> sync(int handle) = 0;
  /// Takes the lock without waiting. It belongs to the open file, not to the process: every other
  /// open of the file sees it, from any process and any pid namespace, until this one is closed or
  /// its process ends. EAGAIN or EACCES when another open holds a lock that excludes it; ENOLCK,
  /// EINVAL, EOPNOTSUPP or another error where the file system keeps no such locks.
  virtual core::Expected<void, IoError> try_lock(int handle, FileLock lock) = 0;
  virtual void close(int handle) = 0;
  /// What the path names; a symbolic link itself unless `follow_links`. A missing path is FileKind::Missing.
  virtual core::Expected<FileStatus, IoError> status(const std::string& path, bool follow_links) = 0;
  /// What an open handle is.
  virtual core::Expected<FileStatus, IoError> handle_status(int handle) = 0;
  /// The text of a symbolic link.
  virtual core::Expected<std::string, IoError> read_link(const std::string& path) = 0;
  virtual core::Expected<void, IoError> rename(const std::string& from, const std::string& to) = 0;
  virtual core::Expected<void, IoError> remove(const std::string& path) = 0;
  /// Opens the directory read-only, flushes it to the device and closes it.
  virtual core::Expected<void, IoError> sync_directory(const std::string& path) = 0;
  /// The names of the directory's entries but "." and "..", in no particular order.
  virtual core::Expected<std::vector<std::string>, IoError> list_directory(const std::string& path) = 0;
  virtual std::uint64_t process_id() = 0;
  /// The bound that every process id of this machine stays below: the kernel's pid_max, or 2^22, the
  /// largest it can be, when that cannot be read.
  virtual std::uint64_t process_id_limit() = 0;
  /// Whether no process of this pid namespace has the id now; any doubt answers false. A process of
  /// another pid namespace can have it all the same.
  virtual bool process_ended(std::uint64_t pid) = 0;
};

/// The operating system's files.
std::unique_ptr<FileSystem> make_os_file_system();

}  // namespace corvalith::io
