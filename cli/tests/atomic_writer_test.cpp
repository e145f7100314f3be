/*
 * Checks on a real directory that a write replaces its target whole or leaves it as it was. The
 * writer reaches the disk through an OutputDisk: it fills a temporary beside the target and
 * renames that over it. FaultyDisk stands between the two, hands calls on to the system disk and
 * makes one chosen step fail. The tests then compare the target's text, the number of directory
 * entries and the names tried.
 */
#include "corvalith/cli/atomic_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace corvalith::cli {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class AtomicWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time apart; the removal below
    // clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("corvalith-writer-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

// Delegates to the real disk, failing the one operation a test names.
class FaultyDisk : public OutputDisk {
 public:
  // Write, Sync and Rename fail with an errno value. ShortWrite instead succeeds with zero bytes
  // taken, which the writer must count as a failure and not repeat without end.
  enum class Fault { None, Write, ShortWrite, Sync, Rename };
  explicit FaultyDisk(Fault fault) : fault_(fault) {}
  core::Expected<int, OsError> create_exclusive(const std::string& path) override {
    // Recorded before the call, so a refused name counts as an attempt too.
    created.push_back(path);
    return real().create_exclusive(path);
  }
  core::Expected<std::size_t, OsError> write(int fd, const char* data, std::size_t size) override {
    if (fault_ == Fault::Write) return core::unexpected(OsError{ENOSPC, "No space left on device"});
    if (fault_ == Fault::ShortWrite) return std::size_t{0};
    return real().write(fd, data, size);
  }
  core::Expected<void, OsError> sync(int fd) override {
    if (fault_ == Fault::Sync) return core::unexpected(OsError{EIO, "Input/output error"});
    return real().sync(fd);
  }
  void close(int fd) override { real().close(fd); }
  core::Expected<void, OsError> rename(const std::string& from, const std::string& to) override {
    if (fault_ == Fault::Rename) return core::unexpected(OsError{EXDEV, "Invalid cross-device link"});
    return real().rename(from, to);
  }
  void remove(const std::string& path) override { real().remove(path); }
  // A fixed id makes the temporary names predictable, so a test can occupy them beforehand.
  long process_id() override { return 4242; }
  std::vector<std::string> created;

 private:
  static OutputDisk& real() { return system_output_disk(); }
  Fault fault_;
};

// The name is a dot, the target's file name, .tmp., the process id and the attempt. A bare target
// gets ./ as its directory; a target ending in .. or a name that is not valid UTF-8 uses corvalith
// instead.
TEST(TemporaryOutputPath, NamesTheTargetProcessAndAttempt) {
  EXPECT_EQ(temporary_output_path("out/frame.svg", 4242, 0), "out/.frame.svg.tmp.4242.0");
  EXPECT_EQ(temporary_output_path("report.docx", 7, 3), "./.report.docx.tmp.7.3");
  EXPECT_EQ(temporary_output_path("out/..", 7, 0), "out/.corvalith.tmp.7.0");
  EXPECT_EQ(temporary_output_path("bad\xff", 7, 0), "./.corvalith.tmp.7.0");
}

TEST_F(AtomicWriterTest, ReplacesTheTargetWithTheWholeText) {
  const fs::path target = dir_ / "out.json";
  std::ofstream(target) << "old";
  ASSERT_TRUE(write_atomically(target, "new contents"));
  EXPECT_EQ(read_file(target), "new contents");
  EXPECT_EQ(entries(), 1u);
  ASSERT_TRUE(write_atomically(target, ""));
  EXPECT_EQ(read_file(target), "");
}

TEST_F(AtomicWriterTest, SkipsATakenTemporaryName) {
  const fs::path target = dir_ / "out.json";
  FaultyDisk disk(FaultyDisk::Fault::None);
  std::ofstream(temporary_output_path(target, 4242, 0)) << "someone else's";
  ASSERT_TRUE(write_atomically(target, "x", disk));
  EXPECT_EQ(read_file(target), "x");
  EXPECT_EQ(read_file(temporary_output_path(target, 4242, 0)), "someone else's");
  // Attempt 0 meets the planted file and is refused, attempt 1 succeeds: two names tried.
  EXPECT_EQ(disk.created.size(), 2u);
}

TEST_F(AtomicWriterTest, GivesUpAfterThirtyTwoTakenNames) {
  const fs::path target = dir_ / "out.json";
  FaultyDisk disk(FaultyDisk::Fault::None);
  // Occupies attempts 0 to 31, so no name is left to try.
  for (int i = 0; i < 32; ++i) std::ofstream(temporary_output_path(target, 4242, i)) << i;
  auto written = write_atomically(target, "x", disk);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "could not create a temporary output file");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(AtomicWriterTest, MissingDirectoryFailsAtOnce) {
  FaultyDisk disk(FaultyDisk::Fault::None);
  auto written = write_atomically(dir_ / "nope" / "out.json", "x", disk);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, ENOENT);
  // Only a taken name is worth another attempt; a missing directory would refuse the next name as
  // well.
  EXPECT_EQ(disk.created.size(), 1u);
}

TEST_F(AtomicWriterTest, EveryLaterFailureKeepsTheOldFileAndLeavesNoTemporary) {
  for (auto fault : {FaultyDisk::Fault::Write, FaultyDisk::Fault::ShortWrite, FaultyDisk::Fault::Sync,
                     FaultyDisk::Fault::Rename}) {
    const fs::path target = dir_ / "out.json";
    std::ofstream(target) << "old";
    FaultyDisk disk(fault);
    EXPECT_FALSE(write_atomically(target, "new", disk));
    EXPECT_EQ(read_file(target), "old");
    // The one entry is the target, so the temporary was removed after the failure.
    EXPECT_EQ(entries(), 1u);
  }
}

TEST_F(AtomicWriterTest, TargetThatIsADirectoryIsRefused) {
  fs::create_directories(dir_ / "sub");
  auto written = write_atomically(dir_ / "sub", "x");
  ASSERT_FALSE(written);
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace corvalith::cli
