// Whole-file reading and writing, the per-test scratch folders and what tests plant in them.

#include "corvalith/testing/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace corvalith::testing {

// A file that cannot be opened, like an empty one, gives the string stream no bytes, so the result
// is the empty string and nothing throws.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary stream is flushed and closed at the end of this statement, so a read_file in the
  // next one sees all the bytes.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path make_test_directory(std::string_view prefix) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name(prefix);
  name += std::to_string(::getpid());
  name += "-";
  // A parameterised test is named "Case/0": one folder, not a folder left behind around it.
  std::string test_name = test != nullptr ? test->name() : "outside-a-test";
  std::replace(test_name.begin(), test_name.end(), '/', '-');
  name += test_name;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  // With prefix "t-", process 4711 and test "Case/0" the folder is t-4711-Case-0. A second call in
  // the same test gives that same path and wipes what the first call's folder held.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<std::string> plant_entries(const std::filesystem::path& dir, const std::vector<PlantedEntry>& entries,
                                       const std::filesystem::path& link_target, std::vector<std::string> present) {
  // Entries are made in the order given and no parent is created, so a folder must come before the
  // entries inside it.
  for (const PlantedEntry& entry : entries) {
    const std::filesystem::path path = dir / entry.name;
    switch (entry.kind) {
      case PlantedEntry::Kind::File:
        write_file(path, "left");
        break;
      case PlantedEntry::Kind::Link:
        std::filesystem::create_symlink(link_target, path);
        break;
      case PlantedEntry::Kind::Directory:
        std::filesystem::create_directory(path);
        break;
    }
    if (!entry.removed) present.push_back(entry.name);
  }
  // Sorted as plain strings, as entries_below does, so that a test can compare the two lists
  // directly: "a-b" comes before "a/b".
  std::sort(present.begin(), present.end());
  return present;
}

std::vector<std::string> entries_below(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // The relative path is worked out from the text alone, so a symbolic link is listed under its
    // own name, not its target's.
    names.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace corvalith::testing
