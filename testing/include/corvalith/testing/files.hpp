// Scratch folders and whole-file reading and writing for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvalith::testing {

/// The bytes of the file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
/// Writes the bytes into the file, replacing what it held.
void write_file(const std::filesystem::path& path, std::string_view bytes);
/// A new empty folder in the system's temporary folder named `prefix`, the process id, "-" and the
/// running test's name ("/" made "-"), so that no two tests or test programs share one; anything of
/// that name goes first.
std::filesystem::path make_test_directory(std::string_view prefix);

}  // namespace corvalith::testing
