// A file seam that hands every call to the operating system's, for a test to change the few calls
// it is about.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/file_system.hpp"
#include "corvalith/io/io_error.hpp"

namespace corvalith::io_testing {

// Passes file system calls to one wrapped object that it owns, so that a test can derive from it
// and override just the calls it wants to fail, count or alter. Overrides reach the real behaviour
// through os(). Handles are plain numbers issued by the wrapped object, so one obtained from a
// create or open call here can be given to read, write or close here, as long as no override
// invents its own.
class ForwardingFileSystem : public io::FileSystem {
 public:
  ForwardingFileSystem();

  core::Expected<int, io::IoError> create_exclusive(const std::string& path, unsigned mode) override;
  core::Expected<int, io::IoError> create_unnamed(const std::string& directory, unsigned mode) override;
  core::Expected<void, io::IoError> name_unnamed(int handle, const std::string& path) override;
  core::Expected<int, io::IoError> open_existing(const std::string& path) override;
  core::Expected<int, io::IoError> open_read(const std::string& path) override;
  core::Expected<int, io::IoError> open_to_probe(const std::string& path) override;
  core::Expected<std::size_t, io::IoError> read(int handle, std::span<char> buffer) override;
  core::Expected<std::size_t, io::IoError> write(int handle, std::string_view bytes) override;
  core::Expected<void, io::IoError> set_mode(int handle, unsigned mode) override;
  core::Expected<void, io::IoError> sync(int handle) override;
  core::Expected<void, io::IoError> try_lock(int handle, io::FileLock lock) override;
  void close(int handle) override;
  core::Expected<io::FileStatus, io::IoError> status(const std::string& path, bool follow_links) override;
  core::Expected<io::FileStatus, io::IoError> handle_status(int handle) override;
  core::Expected<std::string, io::IoError> read_link(const std::string& path) override;
  core::Expected<void, io::IoError> rename(const std::string& from, const std::string& to) override;
  core::Expected<void, io::IoError> remove(const std::string& path) override;
  core::Expected<void, io::IoError> sync_directory(const std::string& path) override;
  core::Expected<std::vector<std::string>, io::IoError> list_directory(const std::string& path) override;
  std::uint64_t process_id() override;
  std::uint64_t process_id_limit() override;
  bool process_ended(std::uint64_t pid) override;

 protected:
  // Lets an override run the real call before or after its own work. A call made through it goes
  // straight to the wrapped object and does not come back through the derived class's overrides.
  // The reference is valid only while this object lives.
  io::FileSystem& os() { return *os_; }

 private:
  // Filled by the constructor and dereferenced by the forwarding methods without a null check. As
  // a unique_ptr it also makes this class impossible to copy.
  std::unique_ptr<io::FileSystem> os_;
};

}  // namespace corvalith::io_testing
