#include "corvalith/cli/atomic_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "corvalith/cli/json_text.hpp"

namespace corvalith::cli {
namespace {

constexpr int kAttempts = 32;

OsError last_os_error() { return OsError{errno, std::strerror(errno)}; }

class SystemOutputDisk final : public OutputDisk {
 public:
  core::Expected<int, OsError> create_exclusive(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return core::unexpected(last_os_error());
    return fd;
  }
  core::Expected<std::size_t, OsError> write(int fd, const char* data, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::write(fd, data, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return core::unexpected(last_os_error());
    }
  }
  core::Expected<void, OsError> sync(int fd) override {
    if (::fsync(fd) != 0) return core::unexpected(last_os_error());
    return {};
  }
  void close(int fd) override { ::close(fd); }
  core::Expected<void, OsError> rename(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) return core::unexpected(last_os_error());
    return {};
  }
  void remove(const std::string& path) override { ::unlink(path.c_str()); }
  long process_id() override { return static_cast<long>(::getpid()); }
};

bool is_valid_utf8(const std::string& text) { return replace_invalid_utf8(text) == text; }

}  // namespace

OutputDisk& system_output_disk() {
  static SystemOutputDisk disk;
  return disk;
}

std::string temporary_output_path(const std::filesystem::path& target, long pid, int attempt) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string name = target.filename().string();
  // A target that ends in ".." or "/" has no file name of its own.
  if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) name = "corvalith";
  return (dir / ("." + name + ".tmp." + std::to_string(pid) + "." + std::to_string(attempt))).string();
}

core::Expected<void, OsError> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                               OutputDisk& disk) {
  const long pid = disk.process_id();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = temporary_output_path(target, pid, attempt);
    auto fd = disk.create_exclusive(temporary);
    if (!fd) {
      if (fd.error().code == EEXIST) continue;
      return core::unexpected(fd.error());
    }
    auto fail = [&](OsError error) -> core::Expected<void, OsError> {
      disk.close(*fd);
      disk.remove(temporary);
      return core::unexpected(std::move(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
      auto n = disk.write(*fd, bytes.data() + done, bytes.size() - done);
      if (!n) return fail(n.error());
      if (*n == 0) return fail(OsError{EIO, "failed to write whole buffer"});
      done += *n;
    }
    if (auto synced = disk.sync(*fd); !synced) return fail(synced.error());
    disk.close(*fd);
    if (auto renamed = disk.rename(temporary, target.string()); !renamed) {
      disk.remove(temporary);
      return core::unexpected(renamed.error());
    }
    return {};
  }
  return core::unexpected(OsError{EEXIST, "could not create a temporary output file"});
}

}  // namespace corvalith::cli
