// Whole-file reading and writing, and the per-test scratch folders.

#include "corvalith/testing/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace corvalith::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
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
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace corvalith::testing
