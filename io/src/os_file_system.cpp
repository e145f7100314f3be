// The FileSystem seam on the operating system's calls.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "corvalith/io/file_system.hpp"
#include "os_file_system.hpp"

namespace corvalith::io {
namespace {

// Where the process's open files can be reached by name.
constexpr const char* kOpenFiles = "/proc/self/fd";
// Where the kernel tells the bound of its process ids.
constexpr const char* kProcessIdMaximum = "/proc/sys/kernel/pid_max";
// The kernel's PID_MAX_LIMIT: pid_max can be set no higher.
constexpr std::uint64_t kLargestProcessIdLimit = std::uint64_t{1} << 22;

// c_str() would show the kernel only the start of such a path: "a\0b" would act on "a". Methods
// that take a path ask this before their first system call.
bool holds_nul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

// For calls that return 0 on success. The result must come straight from the call, since another
// library call in between could overwrite errno.
core::Expected<void, IoError> status_of(int result) {
  if (result != 0) return core::unexpected(io_error_from_errno(errno));
  return {};
}

// Descriptor 0 is valid, so only a negative result is a failure. The caller owns the descriptor
// returned.
core::Expected<int, IoError> handle_of(int fd) {
  if (fd < 0) return core::unexpected(io_error_from_errno(errno));
  return fd;
}

// Never gives Missing, which `status` alone reports, from ENOENT.
FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISLNK(mode)) return FileKind::Symlink;
  return FileKind::Special;
}

// The mask drops the file type and keeps setuid, setgid and sticky beside the access bits: 0100644
// becomes 0644, which `set_mode` can take back as it is.
FileStatus status_from(const struct stat& info) {
  return FileStatus{kind_of(info.st_mode), static_cast<unsigned>(info.st_mode & 07777),
                    static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
}

// Holds no state between calls: a handle is the bare descriptor, and whoever receives one must
// close it once. A file from `create_unnamed` must get its name through `name_unnamed` while its
// handle is still open, as closing it discards the file.
class OsFileSystem final : public FileSystem {
 public:
  core::Expected<int, IoError> create_exclusive(const std::string& path, unsigned mode) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    // O_EXCL makes the check and the creation one step, and even a dangling symbolic link counts
    // as an existing name. The umask still reduces the mode.
    return handle_of(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
  }

  core::Expected<int, IoError> create_unnamed(const std::string& directory, unsigned mode) override {
    if (holds_nul(directory)) return core::unexpected(nul_in_path_error());
    // Without /proc the file could not be given a name once written: the caller names it first instead.
    if (::access(kOpenFiles, X_OK) != 0) return core::unexpected(io_error_from_errno(EOPNOTSUPP));
    // O_EXCL must stay out of these flags: with O_TMPFILE it forbids linking the file in later.
    return handle_of(::open(directory.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(mode)));
  }

  core::Expected<void, IoError> name_unnamed(int handle, const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    // The link through /proc needs no privilege, unlike a link of the handle itself.
    const std::string open_file = std::string(kOpenFiles) + "/" + std::to_string(handle);
    // The /proc entry is itself a symbolic link, so without AT_SYMLINK_FOLLOW the call would try
    // to link that entry, not the open file. A taken name is never replaced.
    return status_of(::linkat(AT_FDCWD, open_file.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW));
  }

  core::Expected<int, IoError> open_existing(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    return handle_of(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  }

  core::Expected<int, IoError> open_read(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    return handle_of(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  }

  core::Expected<int, IoError> open_to_probe(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    return handle_of(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }

  core::Expected<std::size_t, IoError> read(int handle, std::span<char> buffer) override {
    while (true) {
      const ssize_t n = ::read(handle, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      // EINTR means that no byte was transferred yet, so the same buffer can be used again without
      // losing data.
      if (errno != EINTR) return core::unexpected(io_error_from_errno(errno));
    }
  }

  core::Expected<std::size_t, IoError> write(int handle, std::string_view bytes) override {
    while (true) {
      const ssize_t n = ::write(handle, bytes.data(), bytes.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      // A signal after some bytes were taken gives a short count, not EINTR, so a retry never
      // writes bytes twice.
      if (errno != EINTR) return core::unexpected(io_error_from_errno(errno));
    }
  }

  core::Expected<void, IoError> set_mode(int handle, unsigned mode) override {
    // Unlike the mode given at creation, this one ignores the umask: under 022, creating with 0666
    // gives 0644, while setting 0664 gives exactly 0664.
    return status_of(::fchmod(handle, static_cast<mode_t>(mode)));
  }

  core::Expected<void, IoError> sync(int handle) override { return status_of(::fsync(handle)); }

  core::Expected<void, IoError> try_lock(int handle, FileLock lock) override {
    // A lock of the open file description, unlike a process's own record lock, is neither dropped
    // when the process closes another handle of the file nor shared with the process's other opens.
    struct flock whole {};
    whole.l_type = lock == FileLock::Write ? F_WRLCK : F_RDLCK;
    // The fields left zero count too: start 0 with length 0 covers the file to its end however far
    // it grows, and a nonzero l_pid would make the call fail with EINVAL.
    whole.l_whence = SEEK_SET;
    return status_of(::fcntl(handle, F_OFD_SETLK, &whole));
  }

  // The result is dropped, so a caller that must know its data reached the device calls `sync`
  // first.
  void close(int handle) override { ::close(handle); }

  core::Expected<FileStatus, IoError> status(const std::string& path, bool follow_links) override {
    // Never "missing": the edit tool would create a file in its place.
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    struct stat info {};
    const int result = follow_links ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) {
      // A missing parent directory also gives Missing, as does a dangling link when links are
      // followed.
      if (errno == ENOENT) return FileStatus{};
      return core::unexpected(io_error_from_errno(errno));
    }
    return status_from(info);
  }

  core::Expected<FileStatus, IoError> handle_status(int handle) override {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return core::unexpected(io_error_from_errno(errno));
    return status_from(info);
  }

  core::Expected<std::string, IoError> read_link(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    std::vector<char> buffer(256);
    while (true) {
      const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (n < 0) return core::unexpected(io_error_from_errno(errno));
      // readlink cuts a long text silently, so only a result shorter than the buffer is known to
      // be whole. A text of exactly 256 bytes fills the first buffer and is read again with 512.
      if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
      buffer.resize(buffer.size() * 2);
    }
  }

  core::Expected<void, IoError> rename(const std::string& from, const std::string& to) override {
    if (holds_nul(from) || holds_nul(to)) return core::unexpected(nul_in_path_error());
    // An existing target is replaced in one step, but both paths must be on the same file system,
    // or the call fails with EXDEV.
    return status_of(::rename(from.c_str(), to.c_str()));
  }

  core::Expected<void, IoError> remove(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    // unlink removes a symbolic link itself, not what it names, and refuses a directory.
    return status_of(::unlink(path.c_str()));
  }

  core::Expected<void, IoError> sync_directory(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return core::unexpected(io_error_from_errno(errno));
    const int result = ::fsync(fd);
    // Saved before the close, which may change errno.
    const int saved = errno;
    ::close(fd);
    if (result != 0) return core::unexpected(io_error_from_errno(saved));
    return {};
  }

  core::Expected<std::vector<std::string>, IoError> list_directory(const std::string& path) override {
    if (holds_nul(path)) return core::unexpected(nul_in_path_error());
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), &::closedir);
    if (!directory) return core::unexpected(io_error_from_errno(errno));
    std::vector<std::string> names;
    while (true) {
      // readdir returns null both at the end and on an error, and leaves errno alone at the end;
      // only clearing it before each call tells the two apart.
      errno = 0;
      const dirent* entry = ::readdir(directory.get());
      if (entry == nullptr) break;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    // Nothing may touch errno between the break and this test. An error discards the names
    // gathered so far, so a partial list is never taken for the whole directory.
    if (errno != 0) return core::unexpected(io_error_from_errno(errno));
    return names;
  }

  std::uint64_t process_id() override { return static_cast<std::uint64_t>(::getpid()); }

  std::uint64_t process_id_limit() override {
    std::ifstream in(kProcessIdMaximum);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t limit = 0;
    // Parsing stops at the line feed: "32768\n" gives 32768. A file that cannot be opened leaves
    // the text empty, which is an error here and leads to the fallback.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (error != std::errc() || limit == 0 || limit > kLargestProcessIdLimit) return kLargestProcessIdLimit;
    return limit;
  }

  // Signal 0 delivers nothing and only checks that the process exists. One that has exited but was
  // not yet waited for still counts as existing.
  bool process_ended(std::uint64_t pid) override {
    // No process has id 0 or one beyond pid_t; asked, kill would answer for a whole group instead.
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    // EPERM says that it runs under another user.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  }
};

}  // namespace

// With os_error 0 this matches no errno a caller tests for, such as EEXIST, so it is not mistaken
// for a taken name and retried.
IoError nul_in_path_error() {
  return IoError{0, "path contains a NUL character"};
}

std::unique_ptr<FileSystem> make_os_file_system() {
  return std::make_unique<OsFileSystem>();
}

}  // namespace corvalith::io
