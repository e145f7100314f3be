// The output writer: its temporary names, its failures and what a reader sees meanwhile.

#include "corvalith/documents/atomic_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "atomic_writer_internal.hpp"
#include "corvalith/io/project_saver.hpp"
#include "corvalith/io_testing/forwarding_file_system.hpp"
#include "corvalith/testing/files.hpp"

namespace corvalith::documents {
namespace {

namespace fs = std::filesystem;

using corvalith::testing::read_file;

// Gives each test a fresh directory of its own and removes it with all its content afterwards, so
// a count of the entries shows whether a temporary was left behind.
class AtomicWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = corvalith::testing::make_test_directory("corvalith-writer-"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Counts the direct entries of the directory, without descending into subdirectories. Names that
  // begin with a dot are counted too, so a leftover `.out.json.tmp.4242.0` beside `out.json` gives
  // 2 instead of 1.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

// Delegates to the real file system, failing the one operation a test names.
class FaultyFiles : public corvalith::io_testing::ForwardingFileSystem {
 public:
  // Write fails with ENOSPC, while ShortWrite reports success with zero bytes taken. The others
  // fail the one call they name, and None passes everything on.
  enum class Fault { None, Write, ShortWrite, Sync, Rename };
  // With unnamed_files false, create_unnamed answers EOPNOTSUPP, which sends the writer down its
  // other road: a temporary that has a name from the start.
  explicit FaultyFiles(Fault fault, bool unnamed_files = true) : fault_(fault), unnamed_files_(unnamed_files) {}
  core::Expected<int, io::IoError> create_exclusive(const std::string& path, unsigned mode) override {
    ++creates;
    created.push_back(path);
    return os().create_exclusive(path, mode);
  }
  // An attempt is counted even when it is refused, so a fall back to create_exclusive shows as two
  // creates. No path goes into `created` here, since the file has no name yet.
  core::Expected<int, io::IoError> create_unnamed(const std::string& directory, unsigned mode) override {
    ++creates;
    if (!unnamed_files_) return core::unexpected(io::io_error_from_errno(EOPNOTSUPP));
    return os().create_unnamed(directory, mode);
  }
  // The path is recorded before the call, so a name that turns out to be taken still counts as
  // tried.
  core::Expected<void, io::IoError> name_unnamed(int handle, const std::string& path) override {
    created.push_back(path);
    return os().name_unnamed(handle, path);
  }
  core::Expected<std::size_t, io::IoError> write(int handle, std::string_view bytes) override {
    if (fault_ == Fault::Write) return core::unexpected(io::io_error_from_errno(ENOSPC));
    // Success without progress: a loop that only looked for errors would never end here, so the
    // writer has to treat zero bytes as a failure.
    if (fault_ == Fault::ShortWrite) return std::size_t{0};
    return os().write(handle, bytes);
  }
  core::Expected<void, io::IoError> sync(int handle) override {
    if (fault_ == Fault::Sync) return core::unexpected(io::io_error_from_errno(EIO));
    return os().sync(handle);
  }
  core::Expected<void, io::IoError> rename(const std::string& from, const std::string& to) override {
    if (fault_ == Fault::Rename) return core::unexpected(io::io_error_from_errno(EXDEV));
    return os().rename(from, to);
  }
  // A fixed id makes the temporary names predictable: the tests can occupy or expect
  // temporary_output_path(target, 4242, n) in advance.
  std::uint64_t process_id() override { return 4242; }
  int creates = 0;                   ///< files made, with a name or without
  std::vector<std::string> created;  ///< the temporary names tried

 private:
  Fault fault_;
  bool unnamed_files_;
};

TEST(TemporaryOutputPath, NamesTheTargetProcessAndAttempt) {
  EXPECT_EQ(temporary_output_path("out/frame.svg", 4242, 0), "out/.frame.svg.tmp.4242.0");
  // A target without a directory part gets `./`, so the temporary still lies in the directory of
  // the target.
  EXPECT_EQ(temporary_output_path("report.docx", 7, 3), "./.report.docx.tmp.7.3");
  // `..` is no usable file name and the byte 0xff in the next case is not valid UTF-8. Both get
  // the fallback word `corvalith` in place of the name.
  EXPECT_EQ(temporary_output_path("out/..", 7, 0), "out/.corvalith.tmp.7.0");
  EXPECT_EQ(temporary_output_path("bad\xff", 7, 0), "./.corvalith.tmp.7.0");
}

TEST(TemporaryOutputPath, OnlyTheNamesMadeForATargetAreRecognisedAsItsOwn) {
  // The last target is really called `corvalith`, the same word as the fallback, and its names
  // must be read back like the others.
  for (const std::string target : {"out/frame.svg", "report.docx", "out/..", "bad\xff", "dir/corvalith"}) {
    const io::TemporaryName own = temporary_output_name(target);
    // The largest 64-bit id must survive the round trip through the decimal text without
    // overflowing.
    for (const std::uint64_t pid : {std::uint64_t{1}, std::uint64_t{4242}, UINT64_MAX}) {
      // The first and last attempt numbers that the writer uses.
      for (const int attempt : {0, 31}) {
        const std::string name = fs::path(temporary_output_path(target, pid, attempt)).filename().string();
        const auto read = own.parse(name);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->pid, pid) << name;
        EXPECT_EQ(read->number, static_cast<std::uint64_t>(attempt)) << name;
      }
      // No attempt beyond the 32 the writer makes.
      EXPECT_FALSE(own.parse(fs::path(temporary_output_path(target, pid, 32)).filename().string())) << target;
    }
  }
  const io::TemporaryName frame = temporary_output_name("out/frame.svg");
  // Near misses for `frame.svg`: a longer name, a shorter one, the fallback word and a difference
  // in case only. Matching by prefix or without regard to case would let one of them through.
  for (const std::string other : {"out/frame.svg.bak", "out/frame", "out/..", "out/Frame.svg"}) {
    EXPECT_FALSE(frame.parse(fs::path(temporary_output_path(other, 7, 0)).filename().string())) << other;
  }
  // A target without a UTF-8 file name shares the fallback word with every other such target.
  const auto fallback = temporary_output_name("bad\xfe").parse(".corvalith.tmp.7.0");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->pid, 7u);
}

TEST_F(AtomicWriterTest, ReplacesTheTargetWithTheWholeText) {
  const fs::path target = dir_ / "out.json";
  std::ofstream(target) << "old";
  ASSERT_TRUE(write_atomically(target, "new contents"));
  EXPECT_EQ(read_file(target), "new contents");
  EXPECT_EQ(entries(), 1u);
  // Empty content is still a replacement: the target must end up empty, not keep its former text.
  ASSERT_TRUE(write_atomically(target, ""));
  EXPECT_EQ(read_file(target), "");
}

TEST_F(AtomicWriterTest, SkipsATakenTemporaryName) {
  const fs::path target = dir_ / "out.json";
  FaultyFiles files(FaultyFiles::Fault::None);
  // The stream is a temporary object, closed at the end of this statement, so the text is on disk
  // before the writer meets the taken name.
  std::ofstream(temporary_output_path(target, 4242, 0)) << "someone else's";
  ASSERT_TRUE(write_atomically(target, "x", files));
  EXPECT_EQ(read_file(target), "x");
  EXPECT_EQ(read_file(temporary_output_path(target, 4242, 0)), "someone else's");
  // Attempt 0 is found taken and attempt 1 succeeds, which makes two names tried.
  EXPECT_EQ(files.created.size(), 2u);
}

TEST_F(AtomicWriterTest, GivesUpAfterThirtyTwoTakenNames) {
  const fs::path target = dir_ / "out.json";
  FaultyFiles files(FaultyFiles::Fault::None);
  // Occupies attempts 0 to 31, the whole range the writer goes through, so no free name remains.
  for (int i = 0; i < 32; ++i) std::ofstream(temporary_output_path(target, 4242, i)) << i;
  auto written = write_atomically(target, "x", files);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "could not create a temporary output file");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(AtomicWriterTest, MissingDirectoryFailsAtOnce) {
  FaultyFiles files(FaultyFiles::Fault::None);
  auto written = write_atomically(dir_ / "nope" / "out.json", "x", files);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().os_error, ENOENT);
  // ENOENT is not a taken name, so neither another attempt nor the fall back to a named temporary
  // may follow. Either would raise the count to 2.
  EXPECT_EQ(files.creates, 1);
}

TEST_F(AtomicWriterTest, EveryLaterFailureKeepsTheOldFileAndLeavesNoTemporary) {
  // Both roads need the check. An unnamed file vanishes when its handle closes, but a failing
  // rename comes after it was named, so then too the temporary has to be removed.
  for (const bool unnamed_files : {true, false}) {
    for (auto fault : {FaultyFiles::Fault::Write, FaultyFiles::Fault::ShortWrite, FaultyFiles::Fault::Sync,
                       FaultyFiles::Fault::Rename}) {
      const fs::path target = dir_ / "out.json";
      std::ofstream(target) << "old";
      FaultyFiles files(fault, unnamed_files);
      EXPECT_FALSE(write_atomically(target, "new", files));
      EXPECT_EQ(read_file(target), "old");
      EXPECT_EQ(entries(), 1u);
    }
  }
}

TEST_F(AtomicWriterTest, TheTemporaryHasANameOnlyOnceItIsComplete) {
  // Where files without a name can be made nothing but the target is seen while the content
  // is written; elsewhere the named temporary is, under the same name.
  const fs::path target = dir_ / "out.json";
  for (const bool unnamed_files : {true, false}) {
    std::ofstream(target) << "old";
    FaultyFiles files(FaultyFiles::Fault::None, unnamed_files);
    std::vector<std::string> seen;
    // The producer runs in the middle of the writer's work, so listing the directory between two
    // pieces shows what another process would see at that moment.
    const auto list_while_writing = [&](const io::ByteWriter& write) -> core::Expected<void, io::IoError> {
      if (auto ok = write("half"); !ok) return ok;
      for (const auto& entry : fs::directory_iterator(dir_)) seen.push_back(entry.path().filename().string());
      // Directory order is unspecified. Sorted, the temporary comes first because `.` precedes
      // `o`, which is the order expected below.
      std::sort(seen.begin(), seen.end());
      return write(" and the rest");
    };
    ASSERT_TRUE(write_atomically(target, list_while_writing, files));
    EXPECT_EQ(read_file(target), "half and the rest");
    EXPECT_EQ(entries(), 1u);
    const std::string temporary = fs::path(temporary_output_path(target, 4242, 0)).filename().string();
    const std::vector<std::string> expected =
        unnamed_files ? std::vector<std::string>{"out.json"} : std::vector<std::string>{temporary, "out.json"};
    EXPECT_EQ(seen, expected);
    // On both roads exactly one name is tried, that of attempt 0: given at the end to an unnamed
    // file, or used at once to create a named one.
    EXPECT_EQ(files.created, std::vector<std::string>{temporary_output_path(target, 4242, 0)});
  }
}

TEST_F(AtomicWriterTest, ContentWrittenInPiecesReplacesTheTargetOnlyWhenWhole) {
  const fs::path target = dir_ / "out.json";
  std::ofstream(target) << "old";
  // A producer hands back the first error of `write` and stops, which is how the cause reaches the
  // caller of write_atomically.
  const auto pieces = [](const io::ByteWriter& write) -> core::Expected<void, io::IoError> {
    for (const char* piece : {"one ", "two ", "three"}) {
      if (auto ok = write(piece); !ok) return ok;
    }
    return {};
  };
  ASSERT_TRUE(write_atomically(target, pieces));
  EXPECT_EQ(read_file(target), "one two three");

  // A write that fails after the first pieces, and a producer that throws half way.
  std::ofstream(target) << "old";
  // This fault rejects each write that reaches the file system, so ENOSPC must come back through
  // the producer's pieces with its error number intact.
  FaultyFiles full_disk(FaultyFiles::Fault::Write);
  auto written = write_atomically(target, pieces, full_disk);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().os_error, ENOSPC);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(), 1u);
  const auto throws = [](const io::ByteWriter& write) -> core::Expected<void, io::IoError> {
    (void)write("half");
    throw std::bad_alloc();
  };
  // The exception must pass through unchanged, and the temporary must be gone by then although the
  // writer never returned normally.
  EXPECT_THROW((void)write_atomically(target, throws), std::bad_alloc);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWriterTest, TheSaverReplacesALinkWhereTheOutputWriterFollowsIt) {
  // A project saved through a link becomes a file of its own and the file the link named is left
  // alone; an output written through a link replaces the file it names, and the link stays.
  fs::create_directories(dir_ / "real");
  corvalith::testing::write_file(dir_ / "real/project.json", "old project");
  corvalith::testing::write_file(dir_ / "real/out.json", "old output");
  // The link's text is relative and is resolved against the directory holding the link, not the
  // working directory of the test.
  fs::create_symlink("real/project.json", dir_ / "project.json");
  fs::create_symlink("real/out.json", dir_ / "out.json");
  io::Project project;
  project.project.name = "Saved";

  ASSERT_TRUE(io::save_project(dir_ / "project.json", project));
  ASSERT_TRUE(write_atomically(dir_ / "out.json", "new output"));
  // symlink_status looks at the entry itself and does not follow it, so a regular file here means
  // that the link was replaced.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "project.json")));
  EXPECT_EQ(read_file(dir_ / "project.json"), io::serialize_project(project).value());
  EXPECT_EQ(read_file(dir_ / "real/project.json"), "old project");
  ASSERT_TRUE(fs::is_symlink(dir_ / "out.json"));
  EXPECT_EQ(fs::read_symlink(dir_ / "out.json"), "real/out.json");
  EXPECT_EQ(read_file(dir_ / "real/out.json"), "new output");
  // The directory `real` and the two names beside it, with no temporary left among them.
  EXPECT_EQ(entries(), 3u);
}

TEST_F(AtomicWriterTest, TargetThatIsADirectoryIsRefused) {
  fs::create_directories(dir_ / "sub");
  auto written = write_atomically(dir_ / "sub", "x");
  ASSERT_FALSE(written);
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  // `sub` alone remains, so the refusal also leaves no temporary beside it.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace corvalith::documents
