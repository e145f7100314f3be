// A test fixture that runs the built program in a fresh folder of its own holding
// the shipped example as frame.json, removed again after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "corvalith/testing/files.hpp"
#include "corvalith/testing/process_runner.hpp"

namespace corvalith::cli::testing {

class ExampleFolderTest : public ::testing::Test {
 protected:
  /// `prefix` names the folder, so that the tests of two programs never share one.
  explicit ExampleFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    dir_ = corvalith::testing::make_test_directory(prefix_);
    example_ = corvalith::testing::read_file(std::string(CORVALITH_SOURCE_DIR) + "/examples/portal-frame.json");
    write("frame.json", example_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Writes a file into the test's folder.
  void write(const std::string& name, const std::string& text) { corvalith::testing::write_file(dir_ / name, text); }
  /// The example with one piece of text replaced.
  std::string example_with(const std::string& from, const std::string& to) const {
    std::string text = example_;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    return text;
  }
  /// Runs the program in the test's folder.
  corvalith::testing::RunResult run(const std::vector<std::string>& args) {
    return corvalith::testing::run_cli(args, dir_.string());
  }

  std::filesystem::path dir_;
  std::string example_;

 private:
  std::string prefix_;
};

}  // namespace corvalith::cli::testing
