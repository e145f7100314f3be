// A run of the output writer caught in its last instant: its temporary named, complete and locked,
// the rename not yet made. It says which temporary it holds and waits for a line on its standard
// input before the rename, so that a test can run another writer of the same target meanwhile,
// also from another pid namespace. `held_writer TARGET [--named]`: with --named it writes as on a
// file system that cannot make files without a name, its temporary named from the start.

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/io/io_error.hpp"
#include "corvalith/io_testing/forwarding_file_system.hpp"

namespace {

class HeldFiles final : public corvalith::io_testing::ForwardingFileSystem {
 public:
  explicit HeldFiles(bool named) : named_(named) {}
  corvalith::core::Expected<int, corvalith::io::IoError> create_unnamed(const std::string& directory,
                                                                        unsigned mode) override {
    if (named_) return corvalith::core::unexpected(corvalith::io::io_error_from_errno(EOPNOTSUPP));
    return os().create_unnamed(directory, mode);
  }
  corvalith::core::Expected<void, corvalith::io::IoError> rename(const std::string& from,
                                                                 const std::string& to) override {
    std::cout << "holding " << std::filesystem::path(from).filename().string() << std::endl;
    std::string go_on;
    std::getline(std::cin, go_on);
    return os().rename(from, to);
  }

 private:
  bool named_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--named")) {
    std::cout << "usage: held_writer TARGET [--named]" << std::endl;
    return 2;
  }
  const std::string target = argv[1];
  HeldFiles files(argc == 3);
  const auto written = corvalith::documents::write_atomically(target, std::string_view("held\n"), files);
  if (!written) {
    std::cout << "error: cannot write " << target << ": " << corvalith::io::io_error_text(written.error()) << std::endl;
    return 2;
  }
  std::cout << "wrote " << target << std::endl;
  return 0;
}
