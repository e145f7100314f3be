// The built program against hostile paths: endless and huge inputs, output
// targets that are links, devices or directories, every temporary name taken,
// runs killed while they write, what killed runs left behind, and writers of the
// same target in another pid namespace, also one caught before it locks its temporary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "corvalith/io/project_saver.hpp"
#include "corvalith/io_testing/unused_process_id.hpp"
#include "corvalith/testing/files.hpp"
#include "corvalith/testing/model_builder.hpp"
#include "corvalith/testing/process_runner.hpp"
#include "corvalith/testing/seed.hpp"

namespace corvalith::cli {
namespace {

namespace fs = std::filesystem;
using corvalith::testing::read_file;
using corvalith::testing::run_cli;

// A frame of bays x storeys with fixed bases and a sway load at every storey: its full document
// is megabytes long, so that a run spends a good part of its time writing it.
io::Project sway_frame(std::size_t bays, std::size_t storeys) {
  io::Project project;
  project.project.name = "sway frame";
  core::Model& model = project.model;
  model = corvalith::testing::steel_model();
  const auto node_id = [&](std::size_t column, std::size_t level) {
    return static_cast<core::Id>(level * (bays + 1) + column + 1);
  };
  for (std::size_t level = 0; level <= storeys; ++level) {
    for (std::size_t column = 0; column <= bays; ++column) {
      corvalith::testing::add_node(model, node_id(column, level), 6.0 * static_cast<double>(column),
                                   3.5 * static_cast<double>(level));
    }
  }
  for (std::size_t column = 0; column <= bays; ++column) {
    corvalith::testing::add_support(model, node_id(column, 0), true, true, true);
  }
  core::Id member = 1;
  for (std::size_t level = 1; level <= storeys; ++level) {
    for (std::size_t column = 0; column <= bays; ++column) {
      corvalith::testing::add_member(model, member++, node_id(column, level - 1), node_id(column, level));
    }
    for (std::size_t column = 0; column < bays; ++column) {
      corvalith::testing::add_member(model, member++, node_id(column, level), node_id(column + 1, level));
    }
  }
  corvalith::testing::add_load_case(model, 1, "sway");
  for (std::size_t level = 1; level <= storeys; ++level) {
    corvalith::testing::add_nodal_load(model, static_cast<core::Id>(level), 1, node_id(0, level), 10e3, -5e3);
  }
  return project;
}

std::vector<std::string> sorted_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvalith::testing::make_test_directory("corvalith-hostile-");
    fill_directory();
  }
  // The folder as SetUp left it, for a test that runs its scenario again.
  void reset_directory() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fill_directory();
  }
  void fill_directory() {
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

// The process id in the name of a temporary that the output writer made for out.json in one of
// the processes, or none.
std::optional<pid_t> temporary_of_out_json(const std::string& name, const std::set<pid_t>& processes) {
  for (const pid_t pid : processes) {
    for (int attempt = 0; attempt < 32; ++attempt) {
      if (name == ".out.json.tmp." + std::to_string(pid) + "." + std::to_string(attempt)) return pid;
    }
  }
  return std::nullopt;
}

// Whether the file system of the directory makes files without a name, as the writer asks it to.
bool makes_unnamed_files(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST_F(HostileFiles, ARunKilledAtAnyMomentLeavesTheOldOrTheNewFileAndAtMostCompleteTemporaries) {
  // What the README promises: the target holds the old bytes or the whole new ones; a run killed
  // between naming its complete temporary and the rename leaves that temporary, and the next
  // run that writes the target removes it. Where files without a name cannot be made, a killed
  // run may leave the beginning of the document under a temporary name instead.
  // The seed chooses how many runs there are and when each is killed, as a fraction of one
  // measured run, so that it replays the whole test; what they must leave depends on neither.
  const std::uint32_t seed = corvalith::testing::test_seed();
  const std::string replay = corvalith::testing::seed_note(seed);
  SCOPED_TRACE(replay);
  std::mt19937 random(seed);
  const int runs = std::uniform_int_distribution<int>(10, 40)(random);
  std::uniform_real_distribution<double> fraction_of_a_run(0.0, 1.1);
  std::vector<double> moments(static_cast<std::size_t>(runs));
  std::string listed;
  for (double& moment : moments) {
    moment = fraction_of_a_run(random);
    listed += " " + std::to_string(moment);
  }
  std::printf("%s: %d runs, killed at these fractions of one run:%s\n", replay.c_str(), runs, listed.c_str());

  ASSERT_TRUE(io::save_project(dir_ / "big.json", sway_frame(40, 40)));
  const std::vector<std::string> args{"analyze", "big.json", "--output", "out.json"};
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run(args).status, 0);
  const auto whole_run =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const std::string complete = read_file(dir_ / "out.json");
  ASSERT_GT(complete.size(), std::size_t{1} << 20);
  const bool unnamed_files = makes_unnamed_files(dir_);
  if (!unnamed_files) std::printf("%s makes no files without a name: partial temporaries are allowed\n", dir_.c_str());

  const std::set<std::string> own_files{"big.json", "frame.json", "old.json", "out.json"};
  std::set<pid_t> killed;
  std::set<std::string> temporaries_left;
  int kept_old = 0;
  for (int i = 0; i < runs; ++i) {
    const std::string run_of = "run " + std::to_string(i) + " of " + replay;
    write("out.json", "old");
    const pid_t pid = corvalith::testing::start_cli(args, dir_.string());
    ASSERT_GT(pid, 0) << run_of;
    killed.insert(pid);
    std::this_thread::sleep_for(whole_run * moments[static_cast<std::size_t>(i)]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid) << run_of;
    const std::string left = read_file(dir_ / "out.json");
    ASSERT_TRUE(left == "old" || left == complete) << run_of << " left " << left.size() << " bytes in out.json";
    kept_old += left == "old" ? 1 : 0;
    for (const std::string& name : sorted_entries(dir_)) {
      if (own_files.contains(name)) continue;
      ASSERT_TRUE(temporary_of_out_json(name, killed)) << run_of << " left " << name;
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / name))) << run_of << " left " << name;
      const std::string bytes = read_file(dir_ / name);
      ASSERT_TRUE(bytes == complete || (!unnamed_files && complete.starts_with(bytes)))
          << run_of << " left " << name << " with " << bytes.size() << " of " << complete.size() << " bytes";
      temporaries_left.insert(name);
    }
  }

  // The next complete run removes every temporary whose process has ended. A killed run's id
  // that another process has taken since keeps its temporary; one that is free before the run
  // stays free while it runs, for the kernel hands ids out in turn and comes back to one only
  // after a whole round of them.
  std::set<std::string> ended;
  for (const std::string& name : temporaries_left) {
    const std::optional<pid_t> owner = temporary_of_out_json(name, killed);
    if (fs::exists(fs::symlink_status(dir_ / name)) && ::kill(*owner, 0) != 0 && errno == ESRCH) ended.insert(name);
  }
  const auto finished = run(args);
  ASSERT_EQ(finished.status, 0) << finished.err << replay;
  EXPECT_EQ(read_file(dir_ / "out.json"), complete) << replay;
  for (const std::string& name : sorted_entries(dir_)) {
    if (own_files.contains(name)) continue;
    EXPECT_TRUE(temporary_of_out_json(name, killed)) << name << " after a complete run, " << replay;
    EXPECT_FALSE(ended.contains(name)) << name << " of an ended process after a complete run, " << replay;
  }
  std::printf(
      "%d runs killed, one run taking %lld us, %s: %d left the old file, %d the new one; %zu temporaries "
      "were left\n",
      runs, static_cast<long long>(whole_run.count()), replay.c_str(), kept_old, runs - kept_old,
      temporaries_left.size());
}

TEST_F(HostileFiles, AWriteRemovesOnlyTheTemporariesOfItsTargetThatEndedRunsLeft) {
  // The test itself runs while the program writes: its id stands for a run still writing.
  const std::string running = std::to_string(::getpid());
  const std::string beyond = std::to_string(corvalith::testing::kNoProcessId);
  using Kind = corvalith::testing::PlantedEntry::Kind;
  std::vector<std::string> kept;
  std::vector<std::string> left;
  ASSERT_TRUE(corvalith::io_testing::run_with_unused_process_id([&](std::uint64_t id) {
    reset_directory();
    const std::string ended = std::to_string(id);
    fs::create_directories(dir_ / "real");
    write("real/linked.json", "old");
    fs::create_symlink("real/linked.json", dir_ / "link.json");
    write("victim", "victim");
    kept = corvalith::testing::plant_entries(
        dir_,
        {
            {".out.json.tmp." + ended + ".0", Kind::File, true},
            {".out.json.tmp." + ended + ".31", Kind::File, true},
            {".out.json.tmp." + running + ".0", Kind::File, false},
            {".out.json.tmp." + beyond + ".0", Kind::File, false},  // an id no process can have
            {".out.json.tmp.0.0", Kind::File, false},
            {".out.json.tmp." + ended + ".1", Kind::Link, false},
            {".out.json.tmp." + ended + ".2", Kind::Directory, false},
            {".out.json.tmp." + ended + ".32", Kind::File, false},  // names the writer never makes
            {".out.json.tmp." + ended + ".03", Kind::File, false},
            {".out.json.tmp.0" + ended + ".4", Kind::File, false},
            {".out.json.tmp." + ended + ".5.bak", Kind::File, false},
            {".out.json." + ended + "-0.tmp", Kind::File, false},   // the project saver's name
            {".old.json.tmp." + ended + ".0", Kind::File, false},   // another target's
            {".link.json.tmp." + ended + ".0", Kind::File, false},  // the writer replaces what the link names
            {"real/.linked.json.tmp." + ended + ".0", Kind::File, true},
            {".corvalith.tmp." + ended + ".0", Kind::File, true},  // a target whose name is not UTF-8
        },
        "victim",
        {"bad\xff.json", "frame.json", "link.json", "old.json", "out.json", "real", "real/linked.json", "victim"});
    for (const std::string target : {"out.json", "link.json", "bad\xff.json"}) {
      const auto r = run({"analyze", "frame.json", "--output", target});
      ASSERT_EQ(r.status, 0) << target << ": " << r.err;
    }
    left = corvalith::testing::entries_below(dir_);
  })) << "every process id tried was taken while the test ran";
  EXPECT_EQ(left, kept);
  EXPECT_EQ(read_file(dir_ / "victim"), "victim");
  EXPECT_EQ(read_file(dir_ / "real/linked.json"), read_file(dir_ / "out.json"));
}

TEST_F(HostileFiles, ARefusedTargetRemovesNoTemporary) {
  // A target that is a directory, or names no file, cannot be replaced; the temporaries that
  // ended runs left beside whatever it names stay, and the refusal is the plain write error.
  struct Case {
    std::string target;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"sub", "error: cannot write sub: Is a directory (os error 21)\n"},
      {"sub/", "error: cannot write sub/: Not a directory (os error 20)\n"},
      {"sub/.", "error: cannot write sub/.: Device or resource busy (os error 16)\n"},
      {"deep/x/..", "error: cannot write deep/x/..: Device or resource busy (os error 16)\n"},
  };
  std::vector<std::string> planted;
  std::vector<std::string> left;
  std::vector<corvalith::testing::RunResult> results;
  ASSERT_TRUE(corvalith::io_testing::run_with_unused_process_id([&](std::uint64_t id) {
    reset_directory();
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "deep/x");
    const std::string ended = std::to_string(id);
    using Kind = corvalith::testing::PlantedEntry::Kind;
    std::vector<corvalith::testing::PlantedEntry> entries;
    for (const std::string folder : {"", "sub/", "deep/", "deep/x/"}) {
      for (const std::string name : {".corvalith.tmp.", ".sub.tmp.", ".x.tmp.", ".deep.tmp."}) {
        entries.push_back({std::string(folder).append(name).append(ended).append(".0"), Kind::File, false});
      }
    }
    planted = corvalith::testing::plant_entries(dir_, entries, "", {"deep", "deep/x", "frame.json", "old.json", "sub"});
    results.clear();
    for (const Case& c : cases) results.push_back(run({"analyze", "frame.json", "--output", c.target}));
    left = corvalith::testing::entries_below(dir_);
  })) << "every process id tried was taken while the test ran";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(results[i].status, 2) << cases[i].target;
    EXPECT_EQ(results[i].err, cases[i].error);
    EXPECT_EQ(results[i].out, "") << cases[i].target;
  }
  EXPECT_EQ(left, planted);
}

// The unshare program, which makes the namespaces.
constexpr const char* kUnshare = "/usr/bin/unshare";

// The command that runs `command` in a new user and pid namespace (root in it, with a /proc of its
// own) as the process of id `id` there: the shell before it sets the id the kernel handed out last,
// and forks the command, since a command that is not its last is not run in its place.
std::vector<std::string> in_new_pid_namespace(std::uint64_t id, const std::vector<std::string>& command) {
  std::vector<std::string> line{kUnshare,
                                "--user",
                                "--map-root-user",
                                "--pid",
                                "--fork",
                                "--mount-proc",
                                "--kill-child",
                                "/bin/sh",
                                "-c",
                                "echo \"$1\" > /proc/sys/kernel/ns_last_pid && shift && \"$@\"; exit $?",
                                "sh",
                                std::to_string(id - 1)};
  line.insert(line.end(), command.begin(), command.end());
  return line;
}

// Why a writer cannot be run in a new user and pid namespace under an id of the test's choice here,
// or nothing where it can.
std::optional<std::string> no_pid_namespace(const fs::path& dir) {
  if (!fs::exists(kUnshare)) return std::string(kUnshare) + " is not installed";
  const auto probe = corvalith::testing::run_program(in_new_pid_namespace(1000, {"/bin/true"}), dir.string());
  if (probe.status != 0) return "no user and pid namespace whose ids can be chosen can be made here: " + probe.err;
  return std::nullopt;
}

TEST_F(HostileFiles, AWriterInAnotherPidNamespaceKeepsItsTemporaryWhileAnotherWriteCleansUp) {
  // A writer in a container or another pid namespace may run under an id that no process has
  // here. Held in the instant before its rename, its temporary named and complete, it must keep
  // that temporary while a run of the program writes the same target, and then finish its write;
  // the lock it holds shows that it runs. Its id is one that is free here all along, so that only
  // the lock can keep the temporary.
  if (const std::optional<std::string> why = no_pid_namespace(dir_)) GTEST_SKIP() << *why;
  for (const bool named_from_the_start : {false, true}) {
    std::string holding;
    std::string temporary;
    bool kept = false;
    corvalith::testing::RunResult cli;
    int writer_status = -1;
    std::string writer_said;
    ASSERT_TRUE(corvalith::io_testing::run_with_unused_process_id([&](std::uint64_t id) {
      write("out.json", "old");
      std::vector<std::string> writer{CORVALITH_HELD_WRITER_PATH, "out.json"};
      if (named_from_the_start) writer.emplace_back("--named");
      corvalith::testing::PipedProgram held(in_new_pid_namespace(id, writer), dir_.string());
      ASSERT_TRUE(held.started());
      temporary = ".out.json.tmp." + std::to_string(id) + ".0";
      holding = held.read_line().value_or("(nothing)");
      ASSERT_EQ(holding, "holding " + temporary);
      cli = run({"analyze", "frame.json", "--output", "out.json"});
      kept = fs::exists(dir_ / temporary);
      ASSERT_TRUE(held.write_line("go on"));
      writer_said.clear();
      writer_status = held.finish(&writer_said);
    })) << "every process id tried was taken while the test ran";
    const std::string mode = named_from_the_start ? "named from the start" : "named when complete";
    EXPECT_EQ(cli.status, 0) << mode << ": " << cli.err;
    EXPECT_TRUE(kept) << mode << ": " << temporary << " was removed while its writer ran";
    EXPECT_EQ(writer_said, "wrote out.json\n") << mode;
    EXPECT_EQ(writer_status, 0) << mode;
    // The writer's rename came last.
    const std::string written = read_file(dir_ / "out.json");
    EXPECT_TRUE(written == "held\n") << mode << ": out.json holds " << written.size() << " bytes";
    EXPECT_EQ(sorted_entries(dir_), (std::vector<std::string>{"frame.json", "old.json", "out.json"})) << mode;
  }
}

TEST_F(HostileFiles, AWriterWhoseTemporaryIsRemovedBeforeItsLockWritesUnderTheNextName) {
  // Where no file can be made without a name, a writer's temporary is named, unlocked, for an
  // instant before its lock. A writer in another pid namespace, caught in that instant under an id
  // that is free here, loses that temporary to the clean-up of a run of the program; it must then
  // write under the next name, not into the file removed, and finish its write.
  if (const std::optional<std::string> why = no_pid_namespace(dir_)) GTEST_SKIP() << *why;
  std::string holding;
  std::string temporary;
  bool removed = false;
  corvalith::testing::RunResult cli;
  int writer_status = -1;
  std::string writer_said;
  ASSERT_TRUE(corvalith::io_testing::run_with_unused_process_id([&](std::uint64_t id) {
    write("out.json", "old");
    corvalith::testing::PipedProgram held(
        in_new_pid_namespace(id, {CORVALITH_HELD_WRITER_PATH, "out.json", "--before-lock"}), dir_.string());
    ASSERT_TRUE(held.started());
    temporary = ".out.json.tmp." + std::to_string(id) + ".0";
    holding = held.read_line().value_or("(nothing)");
    ASSERT_EQ(holding, "holding " + temporary);
    cli = run({"analyze", "frame.json", "--output", "out.json"});
    removed = !fs::exists(dir_ / temporary);
    ASSERT_TRUE(held.write_line("go on"));
    writer_said.clear();
    writer_status = held.finish(&writer_said);
  })) << "every process id tried was taken while the test ran";
  EXPECT_EQ(cli.status, 0) << cli.err;
  // The clean-up is right: nothing showed that the temporary's writer ran.
  EXPECT_TRUE(removed) << temporary << " was kept";
  EXPECT_EQ(writer_said, "wrote out.json\n");
  EXPECT_EQ(writer_status, 0);
  const std::string written = read_file(dir_ / "out.json");
  EXPECT_TRUE(written == "held\n") << "out.json holds " << written.size() << " bytes";
  EXPECT_EQ(sorted_entries(dir_), (std::vector<std::string>{"frame.json", "old.json", "out.json"}));
}

}  // namespace
}  // namespace corvalith::cli
