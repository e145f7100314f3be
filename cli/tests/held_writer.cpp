// A run of the output writer caught in its last instant: its temporary named, complete and locked,
// the rename not yet made. It says which temporary it holds and waits for a line on its standard
// input before the rename, so that a test can run another writer of the same target meanwhile,
// also from another pid namespace. `held_writer TARGET [--named | --before-lock]`: with --named it
// writes as on a file system that cannot make files without a name, its temporary named from the
// start; with --before-lock it does so too, but is caught instead in the instant after it created
// its first temporary and before it locks it, and is not held at the rename.

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/io/io_error.hpp"
#include "corvalith/io_testing/forwarding_file_system.hpp"

namespace {

// Where the writer is caught.
enum class Hold { AtRename, NamedAtRename, BeforeLock };

class HeldFiles final : public corvalith::io_testing::ForwardingFileSystem {
 public:
  explicit HeldFiles(Hold hold) : hold_(hold) {}
  corvalith::core::Expected<int, corvalith::io::IoError> create_unnamed(const std::string& directory,
                                                                        unsigned mode) override {
    if (hold_ != Hold::AtRename) return corvalith::core::unexpected(corvalith::io::io_error_from_errno(EOPNOTSUPP));
    return os().create_unnamed(directory, mode);
  }
  corvalith::core::Expected<int, corvalith::io::IoError> create_exclusive(const std::string& path,
                                                                          unsigned mode) override {
    created_ = path;
    return os().create_exclusive(path, mode);
  }
  corvalith::core::Expected<void, corvalith::io::IoError> try_lock(int handle, corvalith::io::FileLock lock) override {
    if (hold_ == Hold::BeforeLock && !held_) hold(created_);
    return os().try_lock(handle, lock);
  }
  corvalith::core::Expected<void, corvalith::io::IoError> rename(const std::string& from,
                                                                 const std::string& to) override {
    if (hold_ != Hold::BeforeLock) hold(from);
    return os().rename(from, to);
  }

 private:
  void hold(const std::string& temporary) {
    held_ = true;
    std::cout << "holding " << std::filesystem::path(temporary).filename().string() << std::endl;
    std::string go_on;
    std::getline(std::cin, go_on);
  }

  Hold hold_;
  bool held_ = false;
  std::string created_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 3 ? std::string_view(argv[2]) : std::string_view();
  if (argc < 2 || argc > 3 || (argc == 3 && mode != "--named" && mode != "--before-lock")) {
    std::cout << "usage: held_writer TARGET [--named | --before-lock]" << std::endl;
    return 2;
  }
  const std::string target = argv[1];
  HeldFiles files(mode == "--named"         ? Hold::NamedAtRename
                  : mode == "--before-lock" ? Hold::BeforeLock
                                            : Hold::AtRename);
  const auto written = corvalith::documents::write_atomically(target, std::string_view("held\n"), files);
  if (!written) {
    std::cout << "error: cannot write " << target << ": " << corvalith::io::io_error_text(written.error()) << std::endl;
    return 2;
  }
  std::cout << "wrote " << target << std::endl;
  return 0;
}
