// The program runs on the serial OpenBLAS whatever BLAS the system's alternatives name.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "corvalith/testing/process_runner.hpp"

namespace corvalith::testing {
namespace {

TEST(SerialBlas, TheProgramLoadsTheSerialOpenBlasWhateverTheAlternativesName) {
  // The loader's own list of what it would load for the program, resolved as at run time.
  const RunResult listed = run_program({"/lib64/ld-linux-x86-64.so.2", "--list", CORVALITH_CLI_PATH}, ".");
  ASSERT_EQ(listed.status, 0) << listed.err;
  for (const std::string library : {"libblas.so.3", "liblapack.so.3", "libopenblas.so.0"}) {
    SCOPED_TRACE(library);
    std::istringstream lines(listed.out);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string name, arrow, path;
      words >> name >> arrow >> path;
      if (name != library) continue;
      ++found;
      ASSERT_EQ(arrow, "=>");
      EXPECT_EQ(std::filesystem::canonical(path).parent_path().filename(), "openblas-serial") << line;
    }
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
}  // namespace corvalith::testing
