// The operating system's file seam refuses a path that holds a NUL character in every call.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "corvalith/io/file_system.hpp"
#include "corvalith/testing/files.hpp"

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
      {"status", [&] { return outcome_of(*files, files->status(victim, true)); }},
      {"status of a missing name", [&] { return outcome_of(*files, files->status(fresh, false)); }},
      {"read_link", [&] { return outcome_of(*files, files->read_link((dir / "link").string() + nul)); }},
      {"rename from", [&] { return files->rename(victim, (dir / "fresh").string()); }},
      {"rename onto", [&] { return files->rename((dir / "other").string(), victim); }},
      {"remove", [&] { return files->remove(victim); }},
      {"sync_directory", [&] { return files->sync_directory(directory); }},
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

}  // namespace
}  // namespace corvalith::io
