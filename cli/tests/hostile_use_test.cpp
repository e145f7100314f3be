// Runs corvalith-cli as a careless script or a hostile file would: standard output
// that cannot be written, flags given values, numbers that are not numbers, texts
// that try to forge output lines, and too little memory. Each must end with a
// clear message and the right status, never with a wrong success, an abort or a hang.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "corvalith/testing/process_runner.hpp"
#include "example_folder_test.hpp"

// g++ says __SANITIZE_ADDRESS__; clang only answers __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALITH_CLANG_ADDRESS_SANITIZER 1
#endif
#endif

namespace corvalith::cli {
namespace {

namespace fs = std::filesystem;
using corvalith::testing::read_file;
using corvalith::testing::run_cli;

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) text += a + " ";
  return text;
}

class HostileUse : public testing::ExampleFolderTest {
 protected:
  HostileUse() : ExampleFolderTest("corvalith-hostile-") {}

  // Runs a shell line in the test directory with "$0" standing for the program; standard
  // error goes to a file read back. A hung program is stopped and shows as status 124.
  corvalith::testing::RunResult shell(const std::string& line) {
    const std::string script = "cd '" + dir_.string() + "' && timeout 120 sh -c '" + line + "' '" + CORVALITH_CLI_PATH +
                               "' 2> .stderr.capture";
    corvalith::testing::RunResult result;
    const int raw = std::system(script.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.err = read_file((dir_ / ".stderr.capture").string());
    fs::remove(dir_ / ".stderr.capture");
    return result;
  }
};

TEST_F(HostileUse, StandardOutputThatCannotBeWrittenIsStatusTwo) {
  write("broken.json", example_with("\"young_modulus\": 210000000000.0", "\"young_modulus\": -1.0"));
  const std::vector<std::string> commands = {
      "info",
      "validate frame.json",
      "validate frame.json --json",
      "validate broken.json",
      "analyze frame.json",
      "analyze frame.json --summary",
      "buckling frame.json",
      "analyze missing.json",
      "--help",
  };
  for (const std::string& command : commands) {
    auto r = shell("\"$0\" " + command + " > /dev/full");
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.err.find("error: cannot write standard output: No space left on device"), std::string::npos)
        << command << ": " << r.err;
  }
  // The message lines of a failed analysis still come first, then the write error.
  auto missing = shell("\"$0\" analyze missing.json > /dev/full");
  EXPECT_EQ(missing.err.rfind("error: cannot read missing.json: ", 0), 0u) << missing.err;
  // Written to a file instead, the same run succeeds: only standard output was refused.
  EXPECT_EQ(shell("\"$0\" analyze frame.json --output out.json > /dev/full").status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "out.json"));
}

TEST_F(HostileUse, FlagsTakeNoValue) {
  const std::vector<std::vector<std::string>> cases = {
      {"validate", "frame.json", "--json=false"},
      {"validate", "frame.json", "--json=true"},
      {"validate", "frame.json", "--json="},
      {"analyze", "frame.json", "--summary=0"},
      {"analyze", "frame.json", "--summary=1"},
      {"export-svg", "frame.json", "--reactions=no", "--output", "x.svg"},
      {"export-svg", "frame.json", "--no-labels=false", "--output", "x.svg"},
      {"export-docx", "frame.json", "--no-figures=1", "--output", "x.docx"},
      {"analyze", "--help=false"},
      {"--version=1"},
  };
  for (const auto& args : cases) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2) << joined(args);
    EXPECT_EQ(r.out, "") << joined(args);
    EXPECT_NE(r.err.find("takes no value"), std::string::npos) << joined(args) << r.err;
  }
  // After `--` the same text is a file name.
  write("--json=false", example_);
  auto path = run({"validate", "--", "--json=false"});
  EXPECT_EQ(path.status, 0) << path.err;
  EXPECT_EQ(path.out, "--json=false: valid (0 errors, 0 warnings)\n");
}

TEST_F(HostileUse, NumbersMustBeFiniteDecimals) {
  const std::vector<std::string> bad_decimals = {"inf",    "-inf",  "Infinity", "nan",    "NaN",    "-nan",
                                                 "0x1p10", "0X4B0", "1e400",    "-1e999", "1e-400", "1e",
                                                 "",       " 1200", "1200 ",    "1200px", "1,5",    "++1"};
  for (const char* option : {"--width", "--height"}) {
    for (const std::string& value : bad_decimals) {
      auto r = run({"export-svg", "frame.json", option, value, "--output", "x.svg"});
      EXPECT_EQ(r.status, 2) << option << " " << value;
      EXPECT_NE(r.err.find("is not a finite decimal number"), std::string::npos) << option << " " << value << r.err;
    }
  }
  // Ordinary decimals pass the command line; the page size is the drawing's to judge.
  for (const char* value : {"1200", "+850", "1e3", "850.5", "100", "0"}) {
    auto r = run({"export-svg", "frame.json", "--width", value, "--output", "x.svg"});
    EXPECT_EQ(r.err.find("is not a finite decimal number"), std::string::npos) << value << r.err;
  }
  const std::vector<std::string> bad_integers = {"0x10", "1e1", "+5", " 5", "5 ", "4294967297", "nan", "inf", "", "٣"};
  for (const std::string& value : bad_integers) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"buckling", "frame.json", "--modes", value},
             {"export-svg", "frame.json", "--mode", value, "--output", "x.svg"},
             {"export-docx", "frame.json", "--buckling", value, "--output", "x.docx"}}) {
      auto r = run(args);
      EXPECT_EQ(r.status, 2) << joined(args);
      EXPECT_EQ(r.out, "") << joined(args);
      EXPECT_NE(r.err.find("is not an integer from"), std::string::npos) << joined(args) << r.err;
    }
  }
}

TEST_F(HostileUse, UserTextsCannotForgeLines) {
  // A load case name that carries a line feed, a forged diagnostic and a terminal escape.
  const std::string forged = R"(Snow\nERROR FEM001: forged\u001b[2J\r)";
  write("named.json",
        example_with("\"name\": \"Snow\",\n      \"category\": \"snow\",\n      \"active\": true",
                     "\"name\": \"" + forged + "\",\n      \"category\": \"snow\",\n      \"active\": false"));
  auto text = run({"validate", "named.json"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "WARNING FEM103: Load case 2 (Snow\\nERROR FEM001: forged\\u001b[2J\\r) is inactive.\n"
            "named.json: valid (0 errors, 1 warning)\n");
  // The document keeps the name as it is: JSON has its own escaping.
  auto doc = nlohmann::json::parse(run({"validate", "named.json", "--json"}).out);
  EXPECT_EQ(doc["diagnostics"][0]["message"], "Load case 2 (Snow\nERROR FEM001: forged\x1b[2J\r) is inactive.");

  // Messages on standard error stay one line each, whatever the user typed or the file holds.
  auto unknown = run({"analyze", "frame.json", "--case", "x\nERROR FEM001: forged"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "error: no load case matches `x\\nERROR FEM001: forged`\n");
  EXPECT_EQ(nlohmann::json::parse(unknown.out)["error"], "no load case matches `x\nERROR FEM001: forged`");

  auto usage = run({"analyze", "frame.json", "--theory", "first\norder\x1b[0m"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.find('\x1b'), std::string::npos) << usage.err;
  EXPECT_EQ(std::count(usage.err.begin(), usage.err.end(), '\n'), 1) << usage.err;

  write("unit.json", example_with("\"force\": \"kN\"", R"("force": "kN\nERROR FEM001: forged")"));
  for (const auto& args : std::vector<std::vector<std::string>>{{"validate", "unit.json"}, {"analyze", "unit.json"}}) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2) << joined(args);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("kN\\nERROR FEM001: forged"), std::string::npos) << r.err;
  }

  // A file name is a user text too.
  write("odd\nname.json", example_);
  auto odd = run({"validate", "odd\nname.json"});
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.out, "odd\\nname.json: valid (0 errors, 0 warnings)\n");
}

TEST_F(HostileUse, MechanismsOnSubdividedRoadsNameOnlyWhatTheProjectHas) {
  // A beam on two rollers slides along its axis; the subdivided roads split it in four.
  std::string beam = read_file(std::string(CORVALITH_SOURCE_DIR) + "/documents/tests/data/simply_supported_beam.json");
  const std::string fixed = "\"node_id\": 1,\n      \"ux\": true";
  ASSERT_NE(beam.find(fixed), std::string::npos);
  beam.replace(beam.find(fixed), fixed.size(), "\"node_id\": 1,\n      \"ux\": false");
  write("sliding.json", beam);
  const std::string first_order =
      "ERROR FEM002: load case 1: the stiffness matrix is singular or nearly singular (Cholesky factorization "
      "failed). Likely an unrestrained or mechanism motion involving Ux of node 1, Ux of node 2";
  auto linear = run({"analyze", "sliding.json"});
  EXPECT_EQ(linear.status, 1);
  EXPECT_EQ(linear.err, first_order + ".\n");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"buckling", "sliding.json"}, {"analyze", "sliding.json", "--theory", "second-order"}}) {
    auto r = run(args);
    EXPECT_EQ(r.status, 1) << joined(args);
    EXPECT_EQ(r.err, first_order +
                         ", Ux of member 1 at x = 1.000 m, Ux of member 1 at x = 2.000 m, Ux of member 1 "
                         "at x = 3.000 m.\n")
        << joined(args);
    const auto diagnostic = nlohmann::json::parse(r.out)["diagnostics"][0];
    EXPECT_EQ(diagnostic["code"], "FEM002");
    EXPECT_EQ(diagnostic["entity"], nlohmann::json::parse(R"({"kind": "node", "id": 1})"));
  }
}

// The generated frame of the memory tests: a grid of bays × storeys with fixed bases.
std::string grid_frame(int bays, int storeys) {
  using nlohmann::json;
  const auto node_id = [&](int column, int level) { return level * (bays + 1) + column + 1; };
  json nodes = json::array(), members = json::array(), supports = json::array();
  for (int level = 0; level <= storeys; ++level) {
    for (int column = 0; column <= bays; ++column) {
      nodes.push_back({{"id", node_id(column, level)}, {"x", column * 6.0}, {"y", level * 3.5}});
    }
  }
  int member = 1;
  const auto add = [&](int start, int end) {
    members.push_back({{"id", member++},
                       {"type", "frame2d"},
                       {"start_node", start},
                       {"end_node", end},
                       {"material_id", 1},
                       {"section_id", 1}});
  };
  for (int level = 1; level <= storeys; ++level) {
    for (int column = 0; column <= bays; ++column) add(node_id(column, level - 1), node_id(column, level));
    for (int column = 0; column < bays; ++column) add(node_id(column, level), node_id(column + 1, level));
  }
  for (int column = 0; column <= bays; ++column) {
    supports.push_back({{"node_id", node_id(column, 0)}, {"ux", true}, {"uy", true}, {"rz", true}});
  }
  json doc = json::parse(R"({
    "format_version": 1,
    "project": {"name": "grid"},
    "units": {"length": "m", "section_dimension": "mm", "force": "kN", "moment": "kN·m",
              "distributed_load": "kN/m", "stress": "MPa", "displacement": "mm", "rotation": "mrad"},
    "materials": [{"id": 1, "name": "S355", "young_modulus": 210000000000.0, "poisson_ratio": 0.3,
                   "density": 7850.0, "thermal_expansion": 0.000012}],
    "sections": [{"id": 1, "name": "block", "shape": {"type": "rectangular", "width": 0.2, "height": 0.4}}],
    "load_cases": [{"id": 1, "name": "Dead", "category": "dead", "active": true, "include_self_weight": true}],
    "nodal_loads": [], "member_loads": [], "load_combinations": [], "member_profiles": []
  })");
  doc["nodes"] = nodes;
  doc["members"] = members;
  doc["supports"] = supports;
  return doc.dump();
}

TEST_F(HostileUse, TooLittleMemoryIsAClearErrorWithinSeconds) {
#if defined(__SANITIZE_ADDRESS__) || defined(CORVALITH_CLANG_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
  write("grid.json", grid_frame(60, 60));
  // Without a limit the frame is analysed: the limits below are what fails.
  ASSERT_EQ(shell("\"$0\" analyze grid.json --summary > summary.json").status, 0);
  write("out.json", "previous result\n");
  const std::vector<std::string> commands = {
      "analyze grid.json --output out.json",
      "analyze grid.json --theory second-order --output out.json",
      "buckling grid.json --modes 3 --output out.json",
      "analyze grid.json",
      "validate grid.json",
  };
  // The program maps about 120 MB of shared libraries (drawing, report, BLAS, ICU) before
  // main runs; below that the loader, not the program, refuses to start.
  for (const char* limit : {"150000", "200000"}) {
    for (const std::string& command : commands) {
      auto r = shell("ulimit -v " + std::string(limit) + " && exec \"$0\" " + command + " > stdout.txt");
      const std::string what = std::string(limit) + " KiB: " + command;
      if (command.starts_with("validate") && r.status == 0) continue;  // validation may fit in the space
      EXPECT_EQ(r.status, 2) << what << ": " << r.err;
      EXPECT_EQ(r.err, "error: out of memory\n") << what;
      EXPECT_EQ(read_file((dir_ / "stdout.txt").string()), "") << what;
      EXPECT_EQ(read_file((dir_ / "out.json").string()), "previous result\n") << what;
    }
  }
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    ++entries;
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
  }
  EXPECT_EQ(entries, 5u);  // frame.json, grid.json, summary.json, out.json, stdout.txt
}

}  // namespace
}  // namespace corvalith::cli
