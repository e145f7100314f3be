#pragma once
// A scratch directory with copies of the test projects, and short ways to call
// the server's line handler and tools from a test.

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corvalith/cli/mcp/server.hpp"
#include "mcp/tools.hpp"

namespace corvalith::cli::mcp::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class McpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvalith-mcp-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path source(CORVALITH_SOURCE_DIR);
    fs::copy_file(source / "examples/portal-frame.json", dir_ / "frame.json");
    fs::copy_file(source / "cli/tests/data/simply_supported_beam.json", dir_ / "beam.json");
    fs::copy_file(source / "cli/tests/data/invalid_member.json", dir_ / "invalid.json");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return read_file(dir_ / name); }

  /// The result of a tool call (the tool must exist).
  static nlohmann::json call(std::string_view tool, const nlohmann::json& arguments) {
    auto result = call_tool(tool, arguments);
    EXPECT_TRUE(result.has_value()) << tool;
    return result.value_or(nlohmann::json());
  }
  /// The text of a one-item result.
  static std::string text_of(const nlohmann::json& result) { return result["content"][0]["text"].get<std::string>(); }
  static bool is_error(const nlohmann::json& result) { return result["isError"].get<bool>(); }

  fs::path dir_;
};

}  // namespace corvalith::cli::mcp::testing
