// The operating system's file seam: it refuses a path that holds a NUL character in every
// call, lists directories, locks open files against every other open and tells which processes
// have ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "corvalith/io/file_system.hpp"
#include "corvalith/testing/files.hpp"
#include "corvalith/testing/process_runner.hpp"
#include "os_file_system.hpp"

namespace corvalith::io {
namespace {

namespace fs = std::filesystem;

// The outcome of a call without its value; a handle it opened is closed again.
template <class T>
core::Expected<void, IoError> outcome_of(FileSystem& files, const core::Expected<T, IoError>& result) {
  if (!result) return core::unexpected(result.error());
  if constexpr (std::is_same_v<T, int>) files.close(*result);
  return {};
}

TEST(OsFileSystem, EveryCallRefusesAPathHoldingANul) {
  // Each path would name an existing file, or one the call would make, if it were cut at the NUL.
  const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-files-");
  corvalith::testing::write_file(dir / "victim", "kept");
  corvalith::testing::write_file(dir / "other", "other");
  fs::create_symlink("victim", dir / "link");
  const std::string nul(1, '\0');
  const std::string victim = (dir / "victim").string() + nul + ".docx";
  const std::string fresh = (dir / "fresh").string() + nul + ".docx";
  const std::string directory = dir.string() + nul + "x";

  const auto files = make_os_file_system();
  auto unnamed = files->create_unnamed(dir.string(), 0666);
  ASSERT_TRUE(unnamed);
  struct Case {
    const char* call;
    std::function<core::Expected<void, IoError>()> run;
  };
  const std::vector<Case> cases = {
      {"create_exclusive", [&] { return outcome_of(*files, files->create_exclusive(fresh, 0666)); }},
      {"create_unnamed", [&] { return outcome_of(*files, files->create_unnamed(directory, 0666)); }},
      {"name_unnamed", [&] { return files->name_unnamed(*unnamed, fresh); }},
      {"open_existing", [&] { return outcome_of(*files, files->open_existing(victim)); }},
      {"open_read", [&] { return outcome_of(*files, files->open_read(victim)); }},
      {"open_to_probe", [&] { return outcome_of(*files, files->open_to_probe(victim)); }},
      {"status", [&] { return outcome_of(*files, files->status(victim, true)); }},
      {"status of a missing name", [&] { return outcome_of(*files, files->status(fresh, false)); }},
      {"read_link", [&] { return outcome_of(*files, files->read_link((dir / "link").string() + nul)); }},
      {"rename from", [&] { return files->rename(victim, (dir / "fresh").string()); }},
      {"rename onto", [&] { return files->rename((dir / "other").string(), victim); }},
      {"remove", [&] { return files->remove(victim); }},
      {"sync_directory", [&] { return files->sync_directory(directory); }},
      {"list_directory", [&] { return outcome_of(*files, files->list_directory(directory)); }},
  };
  for (const Case& c : cases) {
    const auto result = c.run();
    ASSERT_FALSE(result) << c.call;
    EXPECT_EQ(result.error(), nul_in_path_error()) << c.call;
  }
  files->close(*unnamed);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link", "other", "victim"}));
  EXPECT_EQ(corvalith::testing::read_file(dir / "victim"), "kept");
  EXPECT_EQ(corvalith::testing::read_file(dir / "other"), "other");
  fs::remove_all(dir);
}

TEST(OsFileSystem, ListsEveryEntryOnce) {
  const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-files-");
  const auto files = make_os_file_system();
  auto empty = files->list_directory(dir.string());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // More entries than one read of the directory returns.
  std::vector<std::string> made;
  made.reserve(3001);
  for (int i = 0; i < 3000; ++i) made.push_back(".entry-" + std::to_string(i));
  for (const std::string& name : made) corvalith::testing::write_file(dir / name, "");
  fs::create_directory(dir / "sub");
  made.push_back("sub");
  auto listed = files->list_directory(dir.string());
  ASSERT_TRUE(listed);
  std::sort(listed->begin(), listed->end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(*listed, made);
  auto missing = files->list_directory((dir / "missing").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_error, ENOENT);
  fs::remove_all(dir);
}

TEST(OsFileSystem, OnlyAProcessIdThatNoProcessHasNowHasEnded) {
  const auto files = make_os_file_system();
  EXPECT_TRUE(files->process_ended(corvalith::testing::kNoProcessId));
  EXPECT_FALSE(files->process_ended(static_cast<std::uint64_t>(::getpid())));
  EXPECT_FALSE(files->process_ended(1));  // init runs, under another user where the test is not root
  // Ids that no process can have: kill would answer for a process group, or for a truncated id.
  EXPECT_FALSE(files->process_ended(0));
  EXPECT_FALSE(files->process_ended((std::uint64_t{1} << 32) + corvalith::testing::kNoProcessId));
  EXPECT_FALSE(files->process_ended(UINT64_MAX));
}

TEST(OsFileSystem, TheProcessIdLimitIsTheKernelsPidMax) {
  const std::string text = corvalith::testing::read_file("/proc/sys/kernel/pid_max");
  ASSERT_FALSE(text.empty()) << "/proc/sys/kernel/pid_max cannot be read here";
  EXPECT_EQ(make_os_file_system()->process_id_limit(), std::stoull(text));
}

TEST(OsFileSystem, ALockOnOneOpenOfAFileExcludesEveryOtherUntilItIsClosed) {
  const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-files-");
  const std::string path = (dir / "held").string();
  const auto files = make_os_file_system();
  auto writer = files->create_exclusive(path, 0644);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(files->try_lock(*writer, FileLock::Write));
  // Two probes of the same process are two opens: the writer's lock excludes both, theirs share.
  auto probe = files->open_to_probe(path);
  auto other_probe = files->open_to_probe(path);
  ASSERT_TRUE(probe && other_probe);
  const auto refused = files->try_lock(*probe, FileLock::Read);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().os_error == EAGAIN || refused.error().os_error == EACCES) << refused.error().message;
  files->close(*writer);
  EXPECT_TRUE(files->try_lock(*probe, FileLock::Read));
  EXPECT_TRUE(files->try_lock(*other_probe, FileLock::Read));
  // A file without a name is locked before it gets one, and the name shows the same lock.
  auto unnamed = files->create_unnamed(dir.string(), 0644);
  ASSERT_TRUE(unnamed);
  ASSERT_TRUE(files->try_lock(*unnamed, FileLock::Write));
  ASSERT_TRUE(files->name_unnamed(*unnamed, (dir / "named").string()));
  auto named_probe = files->open_to_probe((dir / "named").string());
  ASSERT_TRUE(named_probe);
  EXPECT_FALSE(files->try_lock(*named_probe, FileLock::Read));
  for (const int handle : {*probe, *other_probe, *unnamed, *named_probe}) files->close(handle);
  fs::remove_all(dir);
}

TEST(OsFileSystem, AProbeOpensWhatTheNameItselfIsAndTellsWhichFileItHas) {
  const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-files-");
  corvalith::testing::write_file(dir / "file", "bytes");
  fs::create_symlink("file", dir / "link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  const auto files = make_os_file_system();

  auto named = files->status((dir / "file").string(), false);
  auto probe = files->open_to_probe((dir / "file").string());
  ASSERT_TRUE(named && probe);
  auto opened = files->handle_status(*probe);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->kind, FileKind::Regular);
  EXPECT_EQ(opened->size, 5u);
  EXPECT_EQ(opened->device, named->device);
  EXPECT_EQ(opened->inode, named->inode);
  files->close(*probe);

  // A link is not followed, and a FIFO without a writer does not keep the probe waiting.
  const auto through_link = files->open_to_probe((dir / "link").string());
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().os_error, ELOOP);
  auto fifo = files->open_to_probe((dir / "fifo").string());
  ASSERT_TRUE(fifo);
  auto fifo_status = files->handle_status(*fifo);
  ASSERT_TRUE(fifo_status);
  EXPECT_EQ(fifo_status->kind, FileKind::Special);
  files->close(*fifo);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::io
