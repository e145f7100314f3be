// The shared test support itself: scratch folders start empty, files keep every
// byte, and a run reports the program's status and both of its outputs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corvalith/testing/files.hpp"
#include "corvalith/testing/process_runner.hpp"

namespace corvalith::testing {
namespace {

namespace fs = std::filesystem;

TEST(TestDirectory, IsNewAndEmptyEvenWhenAnEarlierRunLeftFilesBehind) {
  const fs::path first = make_test_directory("corvalith-support-");
  write_file(first / "left-over", "x");
  const fs::path again = make_test_directory("corvalith-support-");
  EXPECT_EQ(again, first);
  EXPECT_TRUE(fs::is_directory(again));
  EXPECT_TRUE(fs::is_empty(again));
  EXPECT_NE(again.filename().string().find("IsNewAndEmptyEvenWhenAnEarlierRunLeftFilesBehind"), std::string::npos);
  fs::remove_all(again);
}

// A parameterised test's name holds a "/": its folder must still be one folder of its own.
class ParameterisedTestDirectory : public ::testing::TestWithParam<int> {};

TEST_P(ParameterisedTestDirectory, IsOneFolderInTheTemporaryFolder) {
  const fs::path dir = make_test_directory("corvalith-support-");
  EXPECT_EQ(dir.parent_path(), fs::temp_directory_path());
  EXPECT_NE(dir.filename().string().find("IsOneFolderInTheTemporaryFolder-0"), std::string::npos) << dir;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Values, ParameterisedTestDirectory, ::testing::Values(0));

TEST(Files, KeepEveryByteAndAMissingFileReadsEmpty) {
  const fs::path dir = make_test_directory("corvalith-support-");
  const std::string bytes("a\0b\r\n\xff", 6);
  write_file(dir / "f", bytes);
  EXPECT_EQ(read_file(dir / "f"), bytes);
  write_file(dir / "f", "");
  EXPECT_EQ(read_file(dir / "f"), "");
  EXPECT_EQ(read_file(dir / "missing"), "");
  fs::remove_all(dir);
}

TEST(RunProgram, ReportsStatusAndBothOutputsAndLeavesNoCaptureBehind) {
  const fs::path dir = make_test_directory("corvalith-support-");
  struct Case {
    std::vector<std::string> command;
    RunResult expected;
  };
  const std::vector<Case> cases = {
      {{"/bin/sh", "-c", "printf out; printf err >&2; exit 3"}, {3, "out", "err"}},
      {{"/bin/sh", "-c", "pwd; cat"}, {0, dir.string() + "\n", ""}},  // in the folder, standard input empty
      {{"/bin/sh", "-c", "kill -9 $$"}, {-1, "", ""}},
      {{"/bin/sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x"}, {0, std::string(200000, 'x'), ""}},
      {{(dir / "no-such-program").string()}, {-1, "", ""}},
  };
  for (const Case& c : cases) {
    const RunResult r = run_program(c.command, dir.string());
    EXPECT_EQ(r.status, c.expected.status) << c.command.back();
    EXPECT_EQ(r.out, c.expected.out) << c.command.back();
    EXPECT_EQ(r.err, c.expected.err) << c.command.back();
    EXPECT_TRUE(fs::is_empty(dir)) << c.command.back();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::testing
