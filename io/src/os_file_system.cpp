#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvalith/io/file_system.hpp"

namespace corvalith::io {
namespace {

core::Expected<void, IoError> status_of(int result) {
  if (result != 0) return core::unexpected(io_error_from_errno(errno));
  return {};
}

class OsFileSystem final : public FileSystem {
 public:
  core::Expected<int, IoError> create_exclusive(const std::string& path, unsigned mode) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return core::unexpected(io_error_from_errno(errno));
    return fd;
  }

  core::Expected<std::size_t, IoError> write(int handle, std::string_view bytes) override {
    while (true) {
      const ssize_t n = ::write(handle, bytes.data(), bytes.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return core::unexpected(io_error_from_errno(errno));
    }
  }

  core::Expected<void, IoError> sync(int handle) override { return status_of(::fsync(handle)); }

  void close(int handle) override { ::close(handle); }

  core::Expected<void, IoError> rename(const std::string& from, const std::string& to) override {
    return status_of(::rename(from.c_str(), to.c_str()));
  }

  core::Expected<void, IoError> remove(const std::string& path) override { return status_of(::unlink(path.c_str())); }

  core::Expected<void, IoError> sync_directory(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return core::unexpected(io_error_from_errno(errno));
    const int result = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    if (result != 0) return core::unexpected(io_error_from_errno(saved));
    return {};
  }

  std::uint64_t process_id() override { return static_cast<std::uint64_t>(::getpid()); }
};

}  // namespace

std::unique_ptr<FileSystem> make_os_file_system() { return std::make_unique<OsFileSystem>(); }

}  // namespace corvalith::io
