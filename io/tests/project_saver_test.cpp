// Saving: refused numbers, and the durable replace under injected faults.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "corvalith/core/model_edit.hpp"
#include "corvalith/io/project_loader.hpp"
#include "corvalith/io/project_saver.hpp"
#include "corvalith/io_testing/forwarding_file_system.hpp"
#include "corvalith/io_testing/unused_process_id.hpp"
#include "corvalith/testing/files.hpp"
#include "corvalith/testing/process_runner.hpp"

namespace corvalith::io {
namespace {

namespace fs = std::filesystem;

using corvalith::testing::read_file;

// The operating system's files, with one step made to fail on demand.
class FaultyFileSystem final : public corvalith::io_testing::ForwardingFileSystem {
 public:
  // A zero errno field leaves its step to the operating system. This one stops both
  // create_exclusive and create_unnamed, but not name_unnamed, which names a file that already
  // exists.
  int fail_create = 0;  ///< errno for every create
  // Counts down by one for each refused name. create_exclusive and name_unnamed share it, so a
  // test gets the same collisions whether or not files can be made without a name.
  int taken_names = 0;  ///< this many creates report EEXIST first
  int fail_write = 0;   ///< errno for writes
  // The write succeeds but reports 0 bytes taken, which is not an errno. A saver that simply
  // looped until the buffer was empty would never finish.
  bool write_nothing = false;
  int fail_sync = 0;
  int fail_rename = 0;
  int fail_sync_directory = 0;
  int fail_list = 0;          ///< errno for listing a directory
  int fail_remove = 0;        ///< errno for every remove
  bool unnamed_files = true;  ///< false: the file system cannot make a file without a name

  // Goes up in create_exclusive and in name_unnamed, refused tries included, so 3 taken names
  // followed by a free one give 4 on either route.
  int creates = 0;          ///< temporary names tried
  int unnamed_creates = 0;  ///< files made without a name
  // Holds the paths that got past the injected faults; refused names are absent, unlike in the
  // creates count.
  std::vector<std::string> created;
  std::vector<std::string> synced_directories;

  core::Expected<int, IoError> create_exclusive(const std::string& path, unsigned mode) override {
    ++creates;
    // Tested before taken_names, so a create that fails with this errno uses up no taken name.
    if (fail_create != 0) return core::unexpected(io_error_from_errno(fail_create));
    if (taken_names > 0) {
      --taken_names;
      return core::unexpected(io_error_from_errno(EEXIST));
    }
    created.push_back(path);
    return os().create_exclusive(path, mode);
  }
  core::Expected<int, IoError> create_unnamed(const std::string& directory, unsigned mode) override {
    ++unnamed_creates;
    // Tested before fail_create: EOPNOTSUPP sends the saver on to create_exclusive, and it is
    // there that an injected errno such as EACCES then shows up.
    if (!unnamed_files) return core::unexpected(io_error_from_errno(EOPNOTSUPP));
    if (fail_create != 0) return core::unexpected(io_error_from_errno(fail_create));
    return os().create_unnamed(directory, mode);
  }
  // The second half of the unnamed route: the file is already written when it gets its name, so a
  // collision here must lead to another name for the same handle, not to a new file.
  core::Expected<void, IoError> name_unnamed(int handle, const std::string& path) override {
    ++creates;
    if (taken_names > 0) {
      --taken_names;
      return core::unexpected(io_error_from_errno(EEXIST));
    }
    created.push_back(path);
    return os().name_unnamed(handle, path);
  }
  // Takes at most 100 bytes a call, so a 250-byte buffer needs three calls of 100, 100 and 50. A
  // saver that ignored the returned count would lose everything after the first 100.
  core::Expected<std::size_t, IoError> write(int handle, std::string_view bytes) override {
    if (fail_write != 0) return core::unexpected(io_error_from_errno(fail_write));
    if (write_nothing) return std::size_t{0};
    // Short writes: the saver must loop.
    return os().write(handle, bytes.substr(0, std::min<std::size_t>(bytes.size(), 100)));
  }
  core::Expected<void, IoError> sync(int handle) override {
    if (fail_sync != 0) return core::unexpected(io_error_from_errno(fail_sync));
    return os().sync(handle);
  }
  core::Expected<void, IoError> rename(const std::string& from, const std::string& to) override {
    if (fail_rename != 0) return core::unexpected(io_error_from_errno(fail_rename));
    return os().rename(from, to);
  }
  core::Expected<void, IoError> remove(const std::string& path) override {
    if (fail_remove != 0) return core::unexpected(io_error_from_errno(fail_remove));
    return os().remove(path);
  }
  core::Expected<void, IoError> sync_directory(const std::string& path) override {
    // Recorded before the fault is looked at, so the attempt is seen even when the sync is made to
    // fail.
    synced_directories.push_back(path);
    if (fail_sync_directory != 0) return core::unexpected(io_error_from_errno(fail_sync_directory));
    return os().sync_directory(path);
  }
  core::Expected<std::vector<std::string>, IoError> list_directory(const std::string& path) override {
    if (fail_list != 0) return core::unexpected(io_error_from_errno(fail_list));
    return os().list_directory(path);
  }
  // A fixed id makes the temporaries' names predictable: for project.json they begin with
  // ".project.json.4242-".
  std::uint64_t process_id() override { return 4242; }
  /// Its own made-up id, and kEndedProcessId, have no process behind them, so that only the rule
  /// about the saver's own id keeps the temporaries that carry the first.
  bool process_ended(std::uint64_t pid) override {
    // Any id but the two made-up ones gets the operating system's answer.
    return pid == process_id() || pid == kEndedProcessId || os().process_ended(pid);
  }
  static constexpr std::uint64_t kEndedProcessId = 4243;
};

// The smallest model the tests need: nodes 1 and 2, no members and no sections. Later cases rely
// on this, for example by spoiling node 2 or by referring to a member that is not there.
Project small_project() {
  Project project;
  project.project.name = "Saved";
  (void)core::insert_node(project.model, core::Node{1, 0.0, 0.0, {}, {}});
  (void)core::insert_node(project.model, core::Node{2, 3.0, 0.0, {}, {}});
  return project;
}

class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvalith::testing::make_test_directory("corvalith-io-saver-");
    target_ = dir_ / "project.json";
    // Text that is no project file, so a test can tell by content alone whether the target was
    // replaced.
    std::ofstream(target_) << "old content\n";
  }
  // The folder as SetUp left it, for a test that runs its scenario again.
  void reset_directory() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(target_) << "old content\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Sorted because directory iteration has no fixed order. Hidden names are included, so a
  // forgotten temporary shows up, and "." sorts before letters, which puts temporaries ahead of
  // project.json in the expected lists.
  std::vector<std::string> directory_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  fs::path target_;
};

TEST_F(SaverTest, ReplacesTheFileAndLeavesNoTemporary) {
  const Project project = small_project();
  // Both routes must end in the same state. The second pass replaces the file that the first one
  // saved, not the old content.
  for (const bool unnamed_files : {true, false}) {
    FaultyFileSystem files;
    files.unnamed_files = unnamed_files;
    ASSERT_TRUE(save_project(target_, project, files));
    EXPECT_EQ(read_file(target_), serialize_project(project).value());
    EXPECT_EQ(directory_entries(), std::vector<std::string>{"project.json"});
    ASSERT_EQ(files.created.size(), 1u);
    const std::string name = fs::path(files.created[0]).filename().string();
    // Only the two ends of the name are fixed; the counter value between them is left open.
    EXPECT_TRUE(name.starts_with(".project.json.4242-") && name.ends_with(".tmp")) << name;
    EXPECT_EQ(fs::path(files.created[0]).parent_path(), dir_);
    EXPECT_EQ(files.synced_directories.size(), 1u);
  }
  // The saved file loads back into the same model.
  auto loaded = load_project(target_);
  // Checked first, because the next line reads through the result.
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->model.nodes.size(), 2u);
}

TEST_F(SaverTest, FreshFileHasPermissionsOfTheCreationMask) {
  const mode_t mask = ::umask(022);
  FaultyFileSystem files;
  ASSERT_TRUE(save_project(target_, small_project(), files));
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(SaverTest, TakenNamesAreSkippedWithTheNextCounterValue) {
  FaultyFileSystem files;
  files.taken_names = 3;
  ASSERT_TRUE(save_project(target_, small_project(), files));
  // Three refusals and the name that was accepted.
  EXPECT_EQ(files.creates, 4);
  EXPECT_EQ(directory_entries(), std::vector<std::string>{"project.json"});
}

TEST_F(SaverTest, SixtyFourTakenNamesFail) {
  FaultyFileSystem files;
  // Exactly the number of tries the saver makes. A 65th try would find taken_names at 0 and
  // succeed, so the failure shows that the saver stops at 64.
  files.taken_names = 64;
  auto saved = save_project(target_, small_project(), files);
  ASSERT_FALSE(saved);
  EXPECT_EQ(files.creates, 64);
  // The last refusal's EEXIST is what the caller gets to see; there is no separate text for
  // running out of names.
  EXPECT_EQ(project_file_error_display(saved.error()),
            "cannot write " + target_.string() + ": File exists (os error 17)");
  EXPECT_EQ(read_file(target_), "old content\n");
}

TEST_F(SaverTest, DirectorySyncFailureIsNotReported) {
  FaultyFileSystem files;
  // The same EIO from syncing the file itself does fail the save, as the "sync fails" case of
  // SaverFault shows; only the directory's sync is forgiven.
  files.fail_sync_directory = EIO;
  EXPECT_TRUE(save_project(target_, small_project(), files));
}

// The text in error is only the tail of the message; the test puts "cannot write", the target's
// path and a colon before it. inject is a plain function pointer, so its lambdas cannot capture
// anything.
struct Fault {
  const char* what;
  void (*inject)(FaultyFileSystem&);
  std::string error;  ///< the I/O error's text
};

// The name of a temporary that a killed save of project.json left, its process gone.
std::string stale_temporary() {
  // Gives ".project.json.4243-0.tmp". FaultyFileSystem reports 4243 as ended, so a save that
  // reaches its clean-up would remove this file.
  return ".project.json." + std::to_string(FaultyFileSystem::kEndedProcessId) + "-0.tmp";
}

// Each fault, on a file system that makes files without a name and on one that cannot, with a
// stale temporary beside the target: a save that fails has replaced nothing, so it removes
// nothing but its own temporary.
class SaverFault : public SaverTest, public ::testing::WithParamInterface<std::tuple<Fault, bool>> {};

TEST_P(SaverFault, KeepsTheOldFileAndRemovesOnlyItsOwnTemporary) {
  const auto& [fault, unnamed_files] = GetParam();
  // Planted before the save so that its survival shows that the clean-up did not run after a
  // failure.
  corvalith::testing::write_file(dir_ / stale_temporary(), "killed");
  FaultyFileSystem files;
  files.unnamed_files = unnamed_files;
  fault.inject(files);
  auto saved = save_project(target_, small_project(), files);
  ASSERT_FALSE(saved);
  // The message must be the same on both routes, although the failing step can be a different
  // call.
  EXPECT_EQ(project_file_error_display(saved.error()), "cannot write " + target_.string() + ": " + fault.error);
  EXPECT_EQ(read_file(target_), "old content\n");
  // Names the stale file and the target and nothing else, so a leftover temporary of this save
  // fails the test as well.
  EXPECT_EQ(directory_entries(), (std::vector<std::string>{stale_temporary(), "project.json"}));
}

// The numbers in the texts are Linux errno values. A write that takes nothing has no errno, so its
// text carries no number. "rename fails" is the case where the temporary has its name on both
// routes and must be removed again.
const Fault kFaults[] = {
    Fault{"read-only directory", [](FaultyFileSystem& f) { f.fail_create = EACCES; },
          "Permission denied (os error 13)"},
    Fault{"full disk", [](FaultyFileSystem& f) { f.fail_write = ENOSPC; }, "No space left on device (os error 28)"},
    Fault{"write takes nothing", [](FaultyFileSystem& f) { f.write_nothing = true; }, "failed to write whole buffer"},
    Fault{"sync fails", [](FaultyFileSystem& f) { f.fail_sync = EIO; }, "Input/output error (os error 5)"},
    Fault{"rename fails", [](FaultyFileSystem& f) { f.fail_rename = EXDEV; },
          "Invalid cross-device link (os error 18)"},
    Fault{"every name taken", [](FaultyFileSystem& f) { f.taken_names = 64; }, "File exists (os error 17)"}};

// Six faults times two routes make twelve tests.
INSTANTIATE_TEST_SUITE_P(Steps, SaverFault, ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Bool()));

TEST_F(SaverTest, ACleanUpThatFailsNeverFailsTheSave) {
  // The two ways a clean-up can fail: with the listing broken the stale file is never found, with
  // removal broken it is found but stays. Either way it must still be there and the new content
  // must be in place.
  for (const auto& [what, inject] : std::vector<std::pair<std::string, void (*)(FaultyFileSystem&)>>{
           {"listing", [](FaultyFileSystem& f) { f.fail_list = EIO; }},
           {"removal", [](FaultyFileSystem& f) { f.fail_remove = EPERM; }}}) {
    // Written anew in each pass; the one from the pass before is still there and is simply
    // overwritten.
    corvalith::testing::write_file(dir_ / stale_temporary(), "killed");
    FaultyFileSystem files;
    inject(files);
    ASSERT_TRUE(save_project(target_, small_project(), files)) << what;
    EXPECT_EQ(read_file(target_), serialize_project(small_project()).value()) << what;
    EXPECT_EQ(directory_entries(), (std::vector<std::string>{stale_temporary(), "project.json"})) << what;
  }
}

TEST_F(SaverTest, NeverRemovesATemporaryWithItsOwnProcessId) {
  // Another save of this process may be writing it, whatever the system says of the id.
  corvalith::testing::write_file(dir_ / ".project.json.4242-9.tmp", "mine");
  // The control: this one must go, which shows that the clean-up ran and passed over the 4242 file
  // on purpose.
  corvalith::testing::write_file(dir_ / stale_temporary(), "killed");
  FaultyFileSystem files;
  ASSERT_TRUE(save_project(target_, small_project(), files));
  EXPECT_EQ(directory_entries(), (std::vector<std::string>{".project.json.4242-9.tmp", "project.json"}));
}

// A child that waits until it is killed: a process that certainly runs while the test looks.
class RunningChild {
 public:
  // fork returns 0 in the child, the child's id in the parent and -1 on failure. The child never
  // leaves this constructor: it ends through _exit, so it runs no test code and no exit handlers
  // of the parent's copy.
  RunningChild() : pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~RunningChild() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
    // signal. After the kill, waitpid reaps the child so that no zombie keeps its id.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would kill and reap the same id a second time, when it might already belong to another
  // process.
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

TEST_F(SaverTest, RemovesOnlyTheTemporariesOfItsTargetWhoseProcessEnded) {
  // Must outlive the save below, since its destructor ends the process whose temporary has to be
  // kept.
  const RunningChild child;
  ASSERT_GT(child.pid(), 0);
  const std::string running = std::to_string(child.pid());
  // The real id, not 4242, because the save below runs on the operating system's files.
  const std::string own = std::to_string(::getpid());
  const std::string beyond = std::to_string(corvalith::testing::kNoProcessId);
  using Kind = corvalith::testing::PlantedEntry::Kind;
  // Declared outside the callback, which may run more than once: each run assigns both lists, and
  // only the last run's lists are compared.
  std::vector<std::string> kept;
  std::vector<std::string> left;
  ASSERT_TRUE(corvalith::io_testing::run_with_unused_process_id([&](std::uint64_t ended) {
    // Clears what an earlier run planted and saved, so that each run starts from the same folder.
    reset_directory();
    const std::string dead = std::to_string(ended);
    // The link planted below points at this file; its content is checked at the end to show that
    // nothing was done through the link.
    corvalith::testing::write_file(dir_ / "victim", "victim");
    // The flag in each entry says whether the save should remove it. Only regular files with this
    // target's exact name form and an ended writer's id go; 18446744073709551615 is the largest
    // 64-bit counter, while leading zeros as in "-05" disqualify a name.
    kept = corvalith::testing::plant_entries(
        dir_,
        {
            {".project.json." + dead + "-0.tmp", Kind::File, true},
            {".project.json." + dead + "-18446744073709551615.tmp", Kind::File, true},
            {".project.json." + running + "-3.tmp", Kind::File, false},  // its process runs
            {".project.json." + own + "-4.tmp", Kind::File, false},      // this process's own
            {".project.json." + beyond + "-0.tmp", Kind::File, false},   // no process can have it
            {".project.json.0-0.tmp", Kind::File, false},
            {".project.json." + dead + "-1.tmp", Kind::Link, false},
            {".project.json." + dead + "-2.tmp", Kind::Directory, false},
            {".project.json." + dead + "-05.tmp", Kind::File, false},  // names the saver never makes
            {".project.json.0" + dead + "-5.tmp", Kind::File, false},
            {".project.json." + dead + "-6.tmp~", Kind::File, false},
            {".project.json.tmp." + dead + ".0", Kind::File, false},  // the output writer's name
            {".other.json." + dead + "-0.tmp", Kind::File, false},    // another target's
            {"project.json." + dead + "-0.tmp", Kind::File, false},
        },
        "victim", {"project.json", "victim"});
    ASSERT_TRUE(save_project(target_, small_project()));
    left = corvalith::testing::entries_below(dir_);
  })) << "every process id tried was taken while the test ran";
  EXPECT_EQ(read_file(target_), serialize_project(small_project()).value());
  // Compares the whole folder, so a file wrongly removed and a stale one wrongly left both fail.
  EXPECT_EQ(left, kept);
  EXPECT_EQ(read_file(dir_ / "victim"), "victim");
}

TEST_F(SaverTest, TheTemporariesRemovedAreThoseOfThePathSavedTo) {
  // The saver replaces a link itself, so its temporaries lie beside the link and carry its name;
  // a name that is not UTF-8 is carried with U+FFFD in place of its bad bytes.
  using Kind = corvalith::testing::PlantedEntry::Kind;
  std::vector<std::string> kept;
  std::vector<std::string> left;
  ASSERT_TRUE(corvalith::io_testing::run_with_unused_process_id([&](std::uint64_t ended) {
    reset_directory();
    const std::string dead = std::to_string(ended);
    fs::create_directories(dir_ / "real");
    corvalith::testing::write_file(dir_ / "real/project.json", "real");
    // The link's text is relative and resolves from the folder that holds the link, so it leads to
    // the file in real.
    fs::create_symlink("real/project.json", dir_ / "link.json");
    // "\xEF\xBF\xBD" is U+FFFD in UTF-8, and the byte 0xFF is never valid there. Saving to
    // "bad\xFF.json" therefore clears the temporary with the replacement character and leaves the
    // one with the raw byte.
    kept = corvalith::testing::plant_entries(
        dir_,
        {
            {".link.json." + dead + "-0.tmp", Kind::File, true},
            {"real/.project.json." + dead + "-0.tmp", Kind::File, false},
            {".bad\xEF\xBF\xBD.json." + dead + "-0.tmp", Kind::File, true},
            {".bad\xFF.json." + dead + "-0.tmp", Kind::File, false},
        },
        "", {"bad\xFF.json", "link.json", "project.json", "real", "real/project.json"});
    // Each of the two saves cleans up only after its own path, so both are needed to remove the
    // two entries marked for it.
    ASSERT_TRUE(save_project(dir_ / "link.json", small_project()));
    ASSERT_TRUE(save_project(dir_ / "bad\xFF.json", small_project()));
    left = corvalith::testing::entries_below(dir_);
  })) << "every process id tried was taken while the test ran";
  EXPECT_EQ(left, kept);
}

TEST(SaverPaths, PathWithoutFileNameCreatesNothing) {
  // Either empty, the root, or ending in a dot component: in each case there is no last part that
  // could name a file.
  for (const std::string path : {"", "/", "..", "dir/..", "."}) {
    FaultyFileSystem files;
    auto saved = save_project(path, small_project(), files);
    ASSERT_FALSE(saved) << path;
    EXPECT_EQ(project_file_error_display(saved.error()), "cannot write " + path + ": path does not name a file");
    // Both counters stay at 0, so the path is refused before the saver tries either route to a
    // temporary.
    EXPECT_EQ(files.creates, 0) << path;
    EXPECT_EQ(files.unnamed_creates, 0) << path;
  }
}

TEST_F(SaverTest, BareFileNameUsesTheWorkingDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  FaultyFileSystem files;
  // Kept as a bool so that the working directory, which the whole process shares, is restored
  // before an assertion can leave the test.
  const bool saved = save_project("bare.json", small_project(), files).has_value();
  fs::current_path(previous);
  ASSERT_TRUE(saved);
  ASSERT_EQ(files.created.size(), 1u);
  // No folder stands before the name: the temporary's path is relative, like the target's.
  EXPECT_TRUE(files.created[0].starts_with(".bare.json.4242-")) << files.created[0];
  // A bare name has an empty parent path, which could not be opened for the sync, so "." stands in
  // for it.
  EXPECT_EQ(files.synced_directories, std::vector<std::string>{"."});
  EXPECT_TRUE(fs::exists(dir_ / "bare.json"));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Here error is the whole message, unlike in Fault, since a refused number has no file path in its
// text.
struct NonFiniteCase {
  const char* what;
  void (*spoil)(Project&);
  std::string error;
};

class NonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

// The refusal comes from the project's content alone: no temporary is tried by either route, so
// the path given is never touched.
TEST_P(NonFinite, RefusedBeforeAnythingIsWritten) {
  Project project = small_project();
  GetParam().spoil(project);
  FaultyFileSystem files;
  auto saved = save_project("/tmp/never-written.json", project, files);
  ASSERT_FALSE(saved);
  EXPECT_EQ(project_file_error_display(saved.error()), GetParam().error);
  EXPECT_EQ(files.creates, 0);
  EXPECT_EQ(files.unnamed_creates, 0);
}

// Each case spoils one number in a different kind of object, and the message must name that object
// and the field. If an insert below turned the bad value away, the save would succeed and the test
// would fail.
INSTANTIATE_TEST_SUITE_P(
    Fields, NonFinite,
    ::testing::Values(
        NonFiniteCase{"node", [](Project& p) { p.model.nodes.at(2).y = -kInf; },
                      "cannot save node 2: `y` is -inf, which JSON cannot represent"},
        NonFiniteCase{"member bow",
                      [](Project& p) {
                        core::Member m;
                        m.id = 3;
                        // The sign of a NaN is dropped in the message, whereas an infinity keeps
                        // its own.
                        m.bow_imperfection = -kNaN;
                        (void)core::insert_member(p.model, m);
                      },
                      "cannot save member 3: `bow_imperfection` is NaN, which JSON cannot represent"},
        NonFiniteCase{"spring",
                      [](Project& p) {
                        core::Support s;
                        // Only one spring value is bad, but the message names the group `springs`,
                        // not `ky`.
                        s.springs.ky = kInf;
                        // small_project has no node 5; the message takes the number from the
                        // support's key.
                        core::put_support(p.model, 5, s);
                      },
                      "cannot save support at node 5: `springs` is inf, which JSON cannot represent"},
        NonFiniteCase{"part offset",
                      [](Project& p) {
                        core::SectionPart part;
                        part.shape = core::RectangularShape{0.1, 0.2};
                        // The bad number sits in a part inside the built-up shape, yet the message
                        // names the section that holds it and gives no part index.
                        part.offset_y = kNaN;
                        (void)core::insert_section(p.model, core::Section{2, "B", core::BuiltUpShape{{part}}, false});
                      },
                      "cannot save section 2: `offset_y` is NaN, which JSON cannot represent"},
        NonFiniteCase{"shape dimension",
                      [](Project& p) {
                        (void)core::insert_section(
                            p.model,
                            core::Section{4, "T", core::TaperedIShape{0.2, 0.1, 0.01, 0.01, 0.0, 0.0, kInf}, false});
                      },
                      "cannot save section 4: `flange_slope` is inf, which JSON cannot represent"},
        NonFiniteCase{"support displacement",
                      [](Project& p) {
                        core::LoadCase c;
                        c.id = 1;
                        // As with springs, the message names the whole field: neither node 2 nor
                        // the bad component appears in it.
                        c.support_displacements[2] = core::SupportDisplacement{0.0, kNaN, 0.0};
                        (void)core::insert_load_case(p.model, c);
                      },
                      "cannot save load case 1: `support_displacements` is NaN, which JSON cannot represent"},
        NonFiniteCase{"member load",
                      [](Project& p) {
                        (void)core::insert_member_load(
                            p.model, core::MemberLoad{2, 1, 1, core::CoordinateSystem::Local,
                                                      core::PartialUniformLoad{0.0, 1.0, 0.0, -kInf}});
                      },
                      "cannot save member load 2: `qy` is -inf, which JSON cannot represent"},
        NonFiniteCase{"combination factor",
                      [](Project& p) {
                        (void)core::insert_load_combination(
                            p.model, core::LoadCombination{4, "C", "", {{1, 1.0}, {2, kNaN}}, 0.0});
                      },
                      "cannot save load combination 4: `factor` is NaN, which JSON cannot represent"},
        NonFiniteCase{"residual tolerance",
                      [](Project& p) { p.model.analysis.second_order.residual_tolerance = -kInf; },
                      "cannot save the analysis settings: `analysis.second_order.residual_tolerance` is -inf, which "
                      "JSON cannot represent"}));

TEST(SaveProject, DropsJointThroughOfRemovedMembersAndKeepsTheProject) {
  Project project = small_project();
  // small_project has no members, so this entry refers to one that does not exist, as is left
  // behind when a member is removed.
  project.joint_through[1] = 9;
  project.section_colors[1] = Rgb{0xAB, 0xCD, 0xEF};
  (void)core::insert_section(project.model, core::Section{1, "S", core::CircularShape{0.1}, false});
  // Read after the insert above, so that any later change comes from serializing.
  const auto revision = project.model.revision;
  const std::string bytes = serialize_project(project).value();
  EXPECT_EQ(bytes.find("joint_through"), std::string::npos);
  // The bytes 0xAB, 0xCD and 0xEF come out as lower-case hex digits in red, green, blue order.
  EXPECT_NE(bytes.find("\"display_color\": \"#abcdef\""), std::string::npos);
  // Exactly one newline ends the file.
  EXPECT_TRUE(bytes.ends_with("}\n") && !bytes.ends_with("\n\n"));
  // The stale entry is left out of the text only; the project in memory still has it.
  EXPECT_EQ(project.joint_through.size(), 1u);
  EXPECT_EQ(project.model.revision, revision);
}

}  // namespace
}  // namespace corvalith::io

namespace corvalith::io {
namespace {

TEST_F(SaverTest, ReplacedFileKeepsItsPermissionBits) {
  // 0664 is the telling one: under the common mask 022 a fresh file could only get 0644, so the
  // group's write bit survives only if the saver sets the old bits itself.
  for (const mode_t mode : {0600u, 0640u, 0664u}) {
    ASSERT_EQ(::chmod(target_.c_str(), mode), 0);
    FaultyFileSystem files;
    ASSERT_TRUE(save_project(target_, small_project(), files));
    struct stat info {};
    ASSERT_EQ(::stat(target_.c_str(), &info), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so a stray one would also fail.
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
  }
}

TEST_F(SaverTest, ALinkIsReplacedByTheSavedFileAndWhatItNamesIsLeftAlone) {
  // The new file keeps the bits of the private file the link named; a dangling link gets fresh ones.
  ASSERT_EQ(::chmod(target_.c_str(), 0600), 0);
  // Both links are relative and resolve inside dir_: the first to the target made private above,
  // the second to a name that does not exist.
  fs::create_symlink("project.json", dir_ / "link.json");
  fs::create_symlink("missing.json", dir_ / "dangling.json");
  const mode_t mask = ::umask(022);
  FaultyFileSystem files;
  // Results are kept as bools so that the process-wide creation mask is restored before any
  // assertion can leave the test.
  const bool through_link = save_project(dir_ / "link.json", small_project(), files).has_value();
  const bool through_dangling = save_project(dir_ / "dangling.json", small_project(), files).has_value();
  ::umask(mask);
  ASSERT_TRUE(through_link && through_dangling);
  const std::string saved = serialize_project(small_project()).value();
  // 0600 comes from the file behind the link; 0644 is 0666 without the bits of the mask 022.
  for (const auto& [name, mode] : {std::pair{"link.json", 0600u}, std::pair{"dangling.json", 0644u}}) {
    struct stat info {};
    // lstat looks at the entry itself. stat would follow a link that was still there and report
    // the file behind it as regular.
    ASSERT_EQ(::lstat((dir_ / name).c_str(), &info), 0) << name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(info.st_mode & 07777, mode) << name;
    EXPECT_EQ(read_file(dir_ / name), saved) << name;
  }
  EXPECT_EQ(read_file(target_), "old content\n");
  // No missing.json appears: the save did not write through the dangling link.
  EXPECT_EQ(directory_entries(), (std::vector<std::string>{"dangling.json", "link.json", "project.json"}));
}

}  // namespace
}  // namespace corvalith::io
