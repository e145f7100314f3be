// The built program against hostile paths: endless and huge inputs, output
// targets that are links or devices, and every temporary name taken.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "corvalith/testing/files.hpp"
#include "corvalith/testing/process_runner.hpp"

namespace corvalith::cli {
namespace {

namespace fs = std::filesystem;
using corvalith::testing::read_file;
using corvalith::testing::run_cli;

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvalith::testing::make_test_directory("corvalith-hostile-");
    fs::copy_file(std::string(CORVALITH_SOURCE_DIR) + "/examples/portal-frame.json", dir_ / "frame.json");
    write("old.json", "old");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) { corvalith::testing::write_file(dir_ / name, text); }
  corvalith::testing::RunResult run(const std::vector<std::string>& args) { return run_cli(args, dir_.string()); }

  fs::path dir_;
};

TEST_F(HostileFiles, OversizedInputsAreRefusedWithoutTouchingTheOutput) {
  // A sparse file is refused by its size before a byte is read; an endless stream once the bound is read.
  { std::ofstream(dir_ / "huge.json"); }
  fs::resize_file(dir_ / "huge.json", std::uintmax_t{2} << 30);
  struct Case {
    std::string input;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"huge.json", {"validate", "huge.json"}},
      {"huge.json", {"analyze", "huge.json", "--output", "old.json"}},
      {"huge.json", {"buckling", "huge.json"}},
      {"/dev/zero", {"analyze", "/dev/zero", "--output", "old.json"}},
  };
  for (const Case& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.input;
    EXPECT_EQ(r.err, "error: cannot read " + c.input + ": file is larger than 1 GiB\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file((dir_ / "old.json").string()), "old");
  }
}

TEST_F(HostileFiles, OutputThroughASymlinkReplacesTheFileItNamesAndKeepsTheLink) {
  fs::create_directories(dir_ / "real");
  fs::create_symlink("real/old.json", dir_ / "link.json");
  write("real/old.json", "old");
  fs::create_symlink("missing.json", dir_ / "dangling.json");

  auto r = run({"analyze", "frame.json", "--output", "link.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link.json"), "real/old.json");
  const std::string document = read_file((dir_ / "real/old.json").string());
  EXPECT_EQ(document.rfind("{\n", 0), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);

  // A link to a file not there yet gets its file; the link stays.
  ASSERT_EQ(run({"analyze", "frame.json", "--output", "dangling.json"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.json"));
  EXPECT_EQ(read_file((dir_ / "missing.json").string()), document);

  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  auto loop = run({"analyze", "frame.json", "--output", "loop-a"});
  EXPECT_EQ(loop.status, 2);
  EXPECT_EQ(loop.err, "error: cannot write loop-a: Too many levels of symbolic links (os error 40)\n");
}

TEST_F(HostileFiles, OutputOntoADeviceWritesInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const fs::path node = dir_ / "null";
  ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  auto r = run({"buckling", "frame.json", "--output", "null"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat info {};
  ASSERT_EQ(::lstat(node.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, ::makedev(1, 3));
  // Nothing was left beside it: frame.json, old.json and the node.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(HostileFiles, EveryTemporaryNameTakenIsTheWritersOwnError) {
  // The shell takes the 32 names for its own process id, then becomes the program.
  auto r = corvalith::testing::run_program(
      {"/bin/sh", "-c", "for i in $(seq 0 31); do : > .out.json.tmp.$$.$i; done; exec \"$0\" \"$@\"",
       CORVALITH_CLI_PATH, "analyze", "frame.json", "--output", "out.json"},
      dir_.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "error: cannot write out.json: could not create a temporary output file\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.json"));
}

}  // namespace
}  // namespace corvalith::cli
