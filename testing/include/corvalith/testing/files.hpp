// Scratch folders and whole-file reading and writing for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::testing {

/// The bytes of the file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
/// Writes the bytes into the file, replacing what it held.
void write_file(const std::filesystem::path& path, std::string_view bytes);
/// A new empty folder in the system's temporary folder named `prefix`, the process id, "-" and the
/// running test's name ("/" made "-"), so that no two tests or test programs share one; anything of
/// that name goes first.
std::filesystem::path make_test_directory(std::string_view prefix);

/// What a test puts into a folder to see which of it a program removes.
struct PlantedEntry {
  enum class Kind { File, Link, Directory };
  std::string name;  ///< relative to the folder
  Kind kind = Kind::File;
  bool removed = false;  ///< whether the program must remove it
};

/// Makes each entry in the folder: a file holding "left", a symbolic link to `link_target` or an
/// empty folder. Returns what must be left: `present` and the entries not removed, sorted.
std::vector<std::string> plant_entries(const std::filesystem::path& dir, const std::vector<PlantedEntry>& entries,
                                       const std::filesystem::path& link_target, std::vector<std::string> present);

/// Every entry below the folder, links not followed, as paths relative to it, sorted.
std::vector<std::string> entries_below(const std::filesystem::path& dir);

}  // namespace corvalith::testing
