// A named temporary lost in the instant between its creation and its lock, to the clean-up of
// another replace that takes this writer's id for an ended one, is never written into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/io/atomic_replace.hpp"
#include "corvalith/io_testing/forwarding_file_system.hpp"
#include "corvalith/testing/files.hpp"

namespace corvalith::io {
namespace {

namespace fs = std::filesystem;

const TemporaryName kOutputName{".out.json.tmp.", ".", "", 32};

// What befalls the first temporary after its creation, before its writer locks it.
enum class Interference {
  Removed,            ///< a clean-up locks and removes it
  Replaced,           ///< removed, and another writer of the same id creates the name anew
  LockedThenRemoved,  ///< a clean-up holds its lock when the writer asks, and removes it after
  None,               ///< nothing; the file system keeps no locks
};

// The real files, where no file can be made without a name and a clean-up strikes the first
// temporary created.
class InterferedFiles final : public corvalith::io_testing::ForwardingFileSystem {
 public:
  explicit InterferedFiles(Interference interference) : interference_(interference) {}

  std::set<int> open_handles;
  std::string renamed_from;

  core::Expected<int, IoError> create_unnamed(const std::string&, unsigned) override {
    return core::unexpected(io_error_from_errno(EOPNOTSUPP));
  }
  core::Expected<int, IoError> create_exclusive(const std::string& path, unsigned mode) override {
    auto created = os().create_exclusive(path, mode);
    if (!created) return created;
    open_handles.insert(*created);
    if (struck_.empty()) strike(path);
    return created;
  }
  core::Expected<void, IoError> try_lock(int handle, FileLock lock) override {
    if (interference_ == Interference::None) return core::unexpected(io_error_from_errno(ENOLCK));
    auto locked = os().try_lock(handle, lock);
    if (clean_up_lock_ >= 0) {
      (void)os().remove(struck_);
      os().close(clean_up_lock_);
      clean_up_lock_ = -1;
    }
    return locked;
  }
  void close(int handle) override {
    open_handles.erase(handle);
    os().close(handle);
  }
  core::Expected<void, IoError> rename(const std::string& from, const std::string& to) override {
    renamed_from = fs::path(from).filename().string();
    return os().rename(from, to);
  }

 private:
  void strike(const std::string& path) {
    struck_ = path;
    switch (interference_) {
      case Interference::Removed:
        (void)os().remove(path);
        break;
      case Interference::Replaced:
        (void)os().remove(path);
        corvalith::testing::write_file(path, "another writer's");
        break;
      case Interference::LockedThenRemoved: {
        auto probe = os().open_to_probe(path);
        if (!probe || !os().try_lock(*probe, FileLock::Read)) ADD_FAILURE() << "cannot lock " << path;
        if (probe) clean_up_lock_ = *probe;
        break;
      }
      case Interference::None:
        break;
    }
  }

  Interference interference_;
  std::string struck_;
  int clean_up_lock_ = -1;
};

TEST(NamedTemporary, OneLostBeforeItsLockIsLeftUnwrittenAndTheNextNameTaken) {
  struct Case {
    const char* what;
    Interference interference;
    std::uint64_t attempt_renamed;
    std::vector<std::string> left;  ///< besides the target
  };
  const std::vector<Case> cases = {
      {"removed", Interference::Removed, 1, {}},
      {"replaced by another writer's", Interference::Replaced, 1, {kOutputName.format(0, 0)}},
      {"locked by a clean-up", Interference::LockedThenRemoved, 1, {}},
      {"on a file system without locks", Interference::None, 0, {}},
  };
  for (const Case& c : cases) {
    const fs::path dir = corvalith::testing::make_test_directory("corvalith-io-named-");
    const std::string target = (dir / "out.json").string();
    corvalith::testing::write_file(target, "old");
    InterferedFiles files(c.interference);
    // Every writer here has id 0, so that "another writer of the same id" takes the same names.
    ReplaceOptions options;
    options.temporary_path = [&](const std::string&, std::uint64_t, int attempt) {
      return (dir / kOutputName.format(0, static_cast<std::uint64_t>(attempt))).string();
    };
    const auto replaced = replace_file(target, std::string_view("the whole new text"), files, options);
    EXPECT_TRUE(replaced) << c.what << ": " << (replaced ? "" : io_error_text(replaced.error()));
    EXPECT_EQ(corvalith::testing::read_file(target), "the whole new text") << c.what;
    EXPECT_EQ(files.renamed_from, kOutputName.format(0, c.attempt_renamed)) << c.what;
    EXPECT_TRUE(files.open_handles.empty()) << c.what << ": " << files.open_handles.size() << " handles left open";
    std::vector<std::string> expected_left = c.left;
    expected_left.emplace_back("out.json");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::sort(expected_left.begin(), expected_left.end());
    EXPECT_EQ(left, expected_left) << c.what;
    if (c.interference == Interference::Replaced) {
      EXPECT_EQ(corvalith::testing::read_file(dir / kOutputName.format(0, 0)), "another writer's");
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace corvalith::io
