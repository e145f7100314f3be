// The clean-up after a replace removes a temporary only when its writer has certainly ended: an
// id that no process here has, and no lock on the file, which its writer holds to the rename.

#include "stale_temporaries.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "corvalith/io/atomic_replace.hpp"
#include "corvalith/io_testing/forwarding_file_system.hpp"
#include "corvalith/testing/files.hpp"

namespace corvalith::io {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kOwnId = 4242;
constexpr std::uint64_t kIdLimit = 5000;

// The real files, with made-up processes and made-up answers of the probe.
class ProbedFiles final : public corvalith::io_testing::ForwardingFileSystem {
 public:
  std::set<std::uint64_t> ended;        ///< the ids that have no process
  int probe_error = 0;                  ///< errno for opening a file to probe it
  int read_lock_error = 0;              ///< errno for every lock for reading
  bool name_moved = false;              ///< each probe finds another file than the name showed
  bool name_taken_when_locked = false;  ///< once the lock is granted, the file is renamed away and a new one named so
  std::vector<std::string> probed;

  core::Expected<int, IoError> open_to_probe(const std::string& path) override {
    probed.push_back(fs::path(path).filename().string());
    probed_path = path;
    if (probe_error != 0) return core::unexpected(io_error_from_errno(probe_error));
    return os().open_to_probe(path);
  }
  core::Expected<FileStatus, IoError> handle_status(int handle) override {
    auto status = os().handle_status(handle);
    if (status && name_moved) ++status->inode;
    return status;
  }
  core::Expected<void, IoError> try_lock(int handle, FileLock lock) override {
    if (lock == FileLock::Read && read_lock_error != 0) return core::unexpected(io_error_from_errno(read_lock_error));
    auto locked = os().try_lock(handle, lock);
    if (locked && name_taken_when_locked) {
      fs::rename(probed_path, probed_path + ".renamed");
      corvalith::testing::write_file(probed_path, "new");
    }
    return locked;
  }
  std::uint64_t process_id() override { return kOwnId; }
  std::uint64_t process_id_limit() override { return kIdLimit; }
  bool process_ended(std::uint64_t pid) override { return ended.contains(pid); }

 private:
  std::string probed_path;
};

// A lock for writing on the file, as a running writer holds one, until the handle is closed.
int hold_write_lock(const fs::path& path) {
  const int handle = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (handle < 0 || ::fcntl(handle, F_OFD_SETLK, &whole) != 0) ADD_FAILURE() << "cannot lock " << path;
  return handle;
}

const TemporaryName kOutputName{".out.json.tmp.", ".", "", 32};

TEST(StaleTemporaries, OnlyAnUnlockedTemporaryOfAnEndedWriterIsRemoved) {
  struct Case {
    const char* what;
    std::uint64_t pid;
    void (*fake)(ProbedFiles&);
    bool locked;  ///< another open holds a lock for writing on it
    bool probed;  ///< the file is opened to look at its lock
    bool removed;
  };
  const auto none = [](ProbedFiles&) {};
  const std::vector<Case> cases = {
      {"an ended writer's", 77, none, false, true, true},
      {"a running writer's in another pid namespace", 77, none, true, true, false},
      {"this process's own", kOwnId, none, false, false, false},
      {"a writer whose id has a process", 78, none, false, false, false},
      {"id 0", 0, none, false, false, false},
      {"the id below the limit", kIdLimit - 1, none, false, true, true},
      {"the limit itself", kIdLimit, none, false, false, false},
      {"beyond the limit", kIdLimit + 1, none, false, false, false},
      {"a file system without locks (ENOLCK)", 77, [](ProbedFiles& f) { f.read_lock_error = ENOLCK; }, false, true,
       false},
      {"a file system without locks (EINVAL)", 77, [](ProbedFiles& f) { f.read_lock_error = EINVAL; }, false, true,
       false},
      {"a file system without locks (EOPNOTSUPP)", 77, [](ProbedFiles& f) { f.read_lock_error = EOPNOTSUPP; }, false,
       true, false},
      {"a file that cannot be opened", 77, [](ProbedFiles& f) { f.probe_error = EACCES; }, false, true, false},
      {"a name that came to name another file", 77, [](ProbedFiles& f) { f.name_moved = true; }, false, true, false},
      {"a name that a new writer took while the lock was asked for", 77,
       [](ProbedFiles& f) { f.name_taken_when_locked = true; }, false, true, false},
  };
  for (const Case& c : cases) {
    const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-stale-");
    const std::string name = kOutputName.format(c.pid, 0);
    corvalith::testing::write_file(dir / name, "left");
    const int lock = c.locked ? hold_write_lock(dir / name) : -1;
    ProbedFiles files;
    files.ended = {77, kIdLimit - 1, kIdLimit, kIdLimit + 1, 0, kOwnId};
    c.fake(files);
    remove_stale_temporaries(dir.string() + "/", kOutputName, kOwnId, files);
    EXPECT_EQ(!fs::exists(dir / name), c.removed) << c.what;
    EXPECT_EQ(files.probed, c.probed ? std::vector<std::string>{name} : std::vector<std::string>{}) << c.what;
    if (lock >= 0) ::close(lock);
    fs::remove_all(dir);
  }
}

TEST(StaleTemporaries, TheWriterHoldsItsLockFromCreationToTheRename) {
  // Looked at while the content is written (where the temporary has a name by then) and as it is
  // renamed, the temporary is locked against every other open.
  class Watched final : public corvalith::io_testing::ForwardingFileSystem {
   public:
    bool unnamed_files = true;
    std::vector<std::string> locked_at_rename;
    core::Expected<int, IoError> create_unnamed(const std::string& directory, unsigned mode) override {
      if (!unnamed_files) return core::unexpected(io_error_from_errno(EOPNOTSUPP));
      return os().create_unnamed(directory, mode);
    }
    core::Expected<void, IoError> rename(const std::string& from, const std::string& to) override {
      if (locked_elsewhere(from)) locked_at_rename.push_back(fs::path(from).filename().string());
      return os().rename(from, to);
    }
    bool locked_elsewhere(const std::string& path) {
      auto probe = os().open_to_probe(path);
      if (!probe) return false;
      const bool locked = !os().try_lock(*probe, FileLock::Read);
      os().close(*probe);
      return locked;
    }
  };
  const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-stale-");
  const std::string target = (dir / "out.json").string();
  for (const bool unnamed_files : {true, false}) {
    Watched files;
    files.unnamed_files = unnamed_files;
    ReplaceOptions options;
    options.temporary_path = [&](const std::string&, std::uint64_t pid, int attempt) {
      return (dir / kOutputName.format(pid, static_cast<std::uint64_t>(attempt))).string();
    };
    std::vector<bool> locked_while_written;
    const ByteProducer produce = [&](const ByteWriter& write) -> core::Expected<void, IoError> {
      CORVALITH_TRY_VOID(write("half"));
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "out.json") locked_while_written.push_back(files.locked_elsewhere(entry.path()));
      }
      return write(" and the rest");
    };
    ASSERT_TRUE(replace_file(target, produce, files, options));
    const std::string temporary = kOutputName.format(files.process_id(), 0);
    EXPECT_EQ(files.locked_at_rename, std::vector<std::string>{temporary}) << unnamed_files;
    EXPECT_EQ(locked_while_written, unnamed_files ? std::vector<bool>{} : std::vector<bool>{true});
    EXPECT_EQ(corvalith::testing::read_file(target), "half and the rest");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::io
