// A scratch directory with copies of the test projects, and short ways to call
// the server's line handler and tools from a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "call_tool.hpp"
#include "corvalith/mcp/server.hpp"
#include "corvalith/testing/files.hpp"

namespace corvalith::mcp::testing {

namespace fs = std::filesystem;

using corvalith::testing::read_file;

class McpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvalith::testing::make_test_directory("corvalith-mcp-");
    const fs::path source(CORVALITH_SOURCE_DIR);
    fs::copy_file(source / "examples/portal-frame.json", dir_ / "frame.json");
    fs::copy_file(source / "documents/tests/data/simply_supported_beam.json", dir_ / "beam.json");
    fs::copy_file(source / "documents/tests/data/invalid_member.json", dir_ / "invalid.json");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    corvalith::testing::write_file(dir_ / name, text);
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

}  // namespace corvalith::mcp::testing
