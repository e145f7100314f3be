// The shared test support itself: scratch folders start empty, files keep every
// byte, and a run reports the program's status and both of its outputs.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

TEST(PipedProgram, TalksLineByLineAndEndsWithTheProgramsStatus) {
  const fs::path dir = make_test_directory("corvalith-support-");
  // Each line sent comes back once the program has read it; its standard error comes too.
  PipedProgram echo({"/bin/sh", "-c", "while read -r line; do echo \"got $line\"; done; echo done >&2; exit 4"},
                    dir.string());
  ASSERT_TRUE(echo.started());
  for (const std::string line : {"one", "two"}) {
    ASSERT_TRUE(echo.write_line(line));
    EXPECT_EQ(echo.read_line(), "got " + line);
  }
  std::string rest;
  EXPECT_EQ(echo.finish(&rest), 4);
  EXPECT_EQ(rest, "done\n");

  // A program that has ended reads as the end of its output and takes no more lines, without a
  // signal that would end the test.
  PipedProgram gone({"/bin/sh", "-c", "echo last"}, dir.string());
  ASSERT_TRUE(gone.started());
  EXPECT_EQ(gone.read_line(), "last");
  EXPECT_EQ(gone.read_line(), std::nullopt);
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) refused = !gone.write_line(std::string(65536, 'x'));
  EXPECT_TRUE(refused);
  EXPECT_EQ(gone.finish(), 0);
  EXPECT_FALSE(PipedProgram({(dir / "no-such-program").string()}, dir.string()).started());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::testing
