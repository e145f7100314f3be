// Runs corvalith-cli as a user would and checks what it prints and returns.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "corvalith/core/version.hpp"
#include "corvalith/testing/process_runner.hpp"
#include "example_folder_test.hpp"

namespace corvalith::cli {
namespace {

namespace fs = std::filesystem;
using corvalith::testing::read_file;
using corvalith::testing::run_cli;

// Runs the built program as a separate process in a folder that starts with frame.json alone.
// Status, standard output and standard error are checked together, because scripts depend on which
// stream carries what: 0 is success, 1 a model that fails validation or analysis, 2 a usage,
// reading or writing problem.
class EndToEnd : public testing::ExampleFolderTest {
 protected:
  EndToEnd() : ExampleFolderTest("corvalith-e2e-") {}
  // Counts frame.json too, so one output file makes 2 and a leftover temporary would make 3.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
};

TEST_F(EndToEnd, InfoPrintsSevenLines) {
  auto r = run({"info"});
  EXPECT_EQ(r.status, 0);
  // CORVALITH_VERSION is joined to its neighbours as a string literal, so the macro must expand to
  // one. The whole text is compared, so a changed or added line has to be changed here too.
  EXPECT_EQ(r.out, "Corvalith " CORVALITH_VERSION
                   "\n"
                   "Internal units: m, N, N\u00B7m, Pa, rad (SI)\n"
                   "Analysis: first- and second-order static, 2D frames and trusses (`analyze`)\n"
                   "Stability: linearized elastic buckling (`buckling`)\n"
                   "Export: SVG drawings of models and results (`export-svg`)\n"
                   "Report: full engineering report as DOCX (`export-docx`)\n"
                   "Agents: MCP server over stdio (`mcp`)\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(EndToEnd, UsageErrorsExitTwoOnStandardError) {
  // Besides missing and unknown arguments, the rows fix the limits and spelling of values: --modes
  // refuses 0 and 101, --buckling refuses 21, options may not be repeated, a case and a
  // combination exclude each other, and the values Second-order and M fail because these words are
  // matched with their case.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"info", "extra"},
      {"mcp", "extra"},
      {"mcp", "--bogus"},
      {"frobnicate"},
      {"validate"},
      {"analyze", "frame.json", "--bogus"},
      {"analyze", "frame.json", "--theory", "Second-order"},
      {"analyze", "frame.json", "--case", "1", "--case", "2"},
      {"validate", "frame.json", "--json", "--json"},
      {"buckling", "frame.json", "--modes", "0"},
      {"buckling", "frame.json", "--modes", "101"},
      {"buckling", "frame.json", "--modes", "1.5"},
      {"buckling", "frame.json", "--modes", "-1"},
      {"buckling", "frame.json", "--case", "1", "--combination", "1"},
      {"export-svg", "frame.json", "--diagram", "M", "--output", "x.svg"},
      {"export-svg", "frame.json"},
      {"export-docx", "frame.json", "--buckling", "21", "--output", "x.docx"},
      {"analyze", "-h"},
  };
  for (const auto& args : cases) {
    auto r = run(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.status, 2) << joined;
    // Standard output stays empty, so a caller that pipes it on never takes an error text for a
    // result.
    EXPECT_EQ(r.out, "") << joined;
    EXPECT_NE(r.err, "") << joined;
  }
}

TEST_F(EndToEnd, HelpAndVersionGoToStandardOutput) {
  // Only the first element spells out its type: the element type of the list is deduced from it,
  // which the bare braces after it could not provide.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"analyze", "--help"}}) {
    auto r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out, "");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_NE(run({"--version"}).out.find(CORVALITH_VERSION), std::string::npos);
  // Leading zeros are decimal, not octal.
  EXPECT_EQ(run({"buckling", "frame.json", "--modes", "010"}).status, 0);
}

// The help of `mcp` names the tools an agent gets, each by its exact name, in the order of the catalogue that
// "tools/list" answers with (the reply stored byte for byte beside the server's tests).
TEST_F(EndToEnd, McpHelpNamesEveryToolInCatalogueOrder) {
  const auto r = run({"mcp", "--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto catalogue =
      nlohmann::json::parse(read_file(std::string(CORVALITH_SOURCE_DIR) + "/mcp/tests/data/tools_list.golden.json"));
  const auto& tools = catalogue.at("result").at("tools");
  // Fixes the size of the catalogue, so adding a tool means changing this number along with the
  // stored reply and the help text.
  EXPECT_EQ(tools.size(), 10u);
  std::size_t after = 0;
  for (const auto& tool : tools) {
    // The backticks make the match exact: a name that is only the beginning of a longer one is not
    // found inside it.
    const std::string name = "`" + tool.at("name").get<std::string>() + "`";
    const std::size_t at = r.out.find(name, after);
    ASSERT_NE(at, std::string::npos) << name << " missing, or before the tool ahead of it, in:\n" << r.out;
    // The next search starts behind this match, so a tool listed too early in the help is not
    // found and the order is checked along with the presence.
    after = at + name.size();
  }
}

TEST_F(EndToEnd, ValidateCleanAndBrokenProjects) {
  auto clean = run({"validate", "frame.json"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "frame.json: valid (0 errors, 0 warnings)\n");

  // A negative modulus still parses as a number, so the project loads and the fault surfaces in
  // validation, as status 1 and not 2.
  write("broken.json", example_with("\"young_modulus\": 210000000000.0", "\"young_modulus\": -1.0"));
  auto broken = run({"validate", "broken.json"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("ERROR FEM"), std::string::npos);
  // The text stops after the comma, which fixes the singular "1 error" but leaves the number of
  // warnings open.
  EXPECT_NE(broken.out.find("broken.json: INVALID (1 error, "), std::string::npos) << broken.out;

  auto json = run({"validate", "broken.json", "--json"});
  // The JSON form returns the same status as the text form, so a caller can test it without
  // parsing the document.
  EXPECT_EQ(json.status, 1);
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["valid"], false);
  EXPECT_EQ(doc["file"], "broken.json");
  EXPECT_EQ(doc["errors"], 1);
  EXPECT_FALSE(doc["diagnostics"].empty());
  EXPECT_EQ(json.out.back(), '\n');

  // Compares the complete document, so an extra key fails too; the order of the keys does not
  // matter to the comparison.
  auto clean_json = nlohmann::json::parse(run({"validate", "frame.json", "--json"}).out);
  EXPECT_EQ(clean_json,
            nlohmann::json::parse(R"({"diagnostics":[],"errors":0,"file":"frame.json","valid":true,"warnings":0})"));
}

TEST_F(EndToEnd, UnreadableProjectsAreStatusTwo) {
  // The stray comma stands on the third line of this text, which is the line the message must
  // name.
  write("bad.json", "{\n  \"format_version\": 1,\n  \"nodes\": [,]\n}\n");
  auto text = run({"validate", "bad.json"});
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.out, "");
  EXPECT_NE(text.err.find("error: invalid project file: "), std::string::npos) << text.err;
  EXPECT_NE(text.err.find(" at line 3 column "), std::string::npos) << text.err;

  auto json = run({"validate", "bad.json", "--json"});
  EXPECT_EQ(json.status, 2);
  auto doc = nlohmann::json::parse(json.out);
  // A project that cannot be loaded gets a document of its own with three keys, with load_error in
  // place of the error counts and diagnostics.
  EXPECT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc["valid"], false);
  EXPECT_TRUE(doc.contains("load_error"));

  // Unlike validate in its text form, analyze reports a failed load twice: as a line on standard
  // error and as a document on standard output.
  auto missing = run({"analyze", "missing.json"});
  EXPECT_EQ(missing.status, 2);
  // An rfind from position 0 can match only at the start, so this tests for a prefix; the reason
  // after it comes from the system and is left open.
  EXPECT_EQ(missing.err.rfind("error: cannot read missing.json: ", 0), 0u) << missing.err;
  auto missing_doc = nlohmann::json::parse(missing.out);
  EXPECT_EQ(missing_doc["status"], "failed");
  // The revision is null because no model was read; a model that loads but fails validation does
  // report its own.
  EXPECT_TRUE(missing_doc["model_revision"].is_null());
  // The analysis type follows the requested theory even though the project could not be read.
  EXPECT_EQ(nlohmann::json::parse(run({"analyze", "missing.json", "--theory", "second-order"}).out)["analysis_type"],
            "second_order_static_2d");
}

TEST_F(EndToEnd, AnalyzeToStandardOutputAndToAFile) {
  auto r = run({"analyze", "frame.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["status"], "success");
  EXPECT_EQ(doc["detail"], "full");
  EXPECT_EQ(doc["analysis_type"], "linear_static_2d");
  EXPECT_EQ(doc["results"].size(), 3u);
  EXPECT_EQ(doc["combination_results"].size(), 3u);

  auto to_file = run({"analyze", "frame.json", "--output", "out.json"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  // The file must hold the same bytes as standard output, the ending included, so the two ways of
  // getting the result are interchangeable.
  EXPECT_EQ(read_file((dir_ / "out.json").string()), r.out);
  EXPECT_EQ(entries(), 2u);  // no temporary file left behind
}

TEST_F(EndToEnd, AnalyzeSelectsCasesByIdOrName) {
  auto by_id = nlohmann::json::parse(run({"analyze", "frame.json", "--case", "2"}).out);
  ASSERT_EQ(by_id["results"].size(), 1u);
  EXPECT_EQ(by_id["results"][0]["load_case_id"], 2);
  // Naming a load case alone selects no combinations, whereas a run without a selection returns
  // the three cases and three combinations.
  EXPECT_TRUE(by_id["combination_results"].empty());

  // The accented letter checks that names match without regard to case beyond ASCII: SCHNÉE must
  // find Schnée, just as "uls wind" finds combination 2.
  write("named.json", example_with("\"name\": \"Snow\"", "\"name\": \"Schnée\""));
  auto by_name =
      nlohmann::json::parse(run({"analyze", "named.json", "--case", "SCHNÉE", "--combination", "uls wind"}).out);
  ASSERT_EQ(by_name["results"].size(), 1u);
  EXPECT_EQ(by_name["results"][0]["load_case_name"], "Schnée");
  ASSERT_EQ(by_name["combination_results"].size(), 1u);
  EXPECT_EQ(by_name["combination_results"][0]["load_combination_id"], 2);

  auto unknown = run({"analyze", "frame.json", "--case", "Earthquake"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "error: no load case matches `Earthquake`\n");
  // The document carries the same message without the "error: " prefix and the line end that
  // standard error gets.
  EXPECT_EQ(nlohmann::json::parse(unknown.out)["error"], "no load case matches `Earthquake`");

  // Case 2 is renamed to "dead" beside case 1 "Dead", so DEAD matches both. The program must
  // refuse and ask for the ID rather than take the first.
  write("twice.json", example_with("\"name\": \"Snow\"", "\"name\": \"dead\""));
  auto ambiguous = run({"analyze", "twice.json", "--case", "DEAD"});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_EQ(ambiguous.err, "error: several load cases are named `DEAD`; use its ID\n");
}

TEST_F(EndToEnd, SummaryAndSecondOrder) {
  auto summary = run({"analyze", "frame.json", "--summary"});
  ASSERT_EQ(summary.status, 0);
  auto doc = nlohmann::json::parse(summary.out);
  EXPECT_EQ(doc["detail"], "summary");
  EXPECT_TRUE(doc["results"][0].contains("max_displacement"));

  auto second = run({"analyze", "frame.json", "--theory", "second-order", "--combination", "ULS snow"});
  ASSERT_EQ(second.status, 0) << second.err;
  auto sdoc = nlohmann::json::parse(second.out);
  EXPECT_EQ(sdoc["analysis_type"], "second_order_static_2d");
  ASSERT_EQ(sdoc["combination_results"].size(), 1u);
  // Only a lower bound is checked, so the test does not depend on how fast the iteration
  // converges.
  EXPECT_GE(sdoc["combination_results"][0]["second_order"]["iterations"].get<int>(), 1);
}

TEST_F(EndToEnd, AnalysisFailuresAreStatusOne) {
  write("broken.json", example_with("\"young_modulus\": 210000000000.0", "\"young_modulus\": -1.0"));
  auto r = run({"analyze", "broken.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR FEM"), std::string::npos);
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["status"], "failed");
  // The project was read before it failed, so the document can name the example's own revision,
  // 27.
  EXPECT_EQ(doc["model_revision"], 27);
  EXPECT_FALSE(doc["diagnostics"].empty());
}

TEST_F(EndToEnd, UnwritableOutputIsStatusTwoAndWritesNothing) {
  auto r = run({"analyze", "frame.json", "--output", "no-such-dir/out.json"});
  EXPECT_EQ(r.status, 2);
  // A result that cannot be written to its file is not printed to standard output instead.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("error: cannot write no-such-dir/out.json: ", 0), 0u) << r.err;

  fs::create_directories(dir_ / "target-is-dir");
  auto dir = run({"buckling", "frame.json", "--output", "target-is-dir"});
  EXPECT_EQ(dir.status, 2);
  EXPECT_TRUE(fs::is_directory(dir_ / "target-is-dir"));
  // A directory as target must be neither replaced nor used as a place to put the file in.
  EXPECT_TRUE(fs::is_empty(dir_ / "target-is-dir"));
}

TEST_F(EndToEnd, BucklingModes) {
  auto r = run({"buckling", "frame.json", "--modes", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["analysis_type"], "elastic_buckling_2d");
  ASSERT_EQ(doc["modes"].size(), 3u);
  // Modes are numbered from 1, so array index 0 holds mode 1; the lowest load factor comes first.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc["modes"][i]["mode"], i + 1);
  EXPECT_LE(doc["modes"][0]["load_factor"].get<double>(), doc["modes"][1]["load_factor"].get<double>());
  // No case was named, so load case 1 is the source.
  EXPECT_EQ(doc["source"]["load_case_id"], 1);
  EXPECT_FALSE(doc.contains("internal_force_convention"));

  auto by_combination = nlohmann::json::parse(run({"buckling", "frame.json", "--combination", "sls"}).out);
  EXPECT_EQ(by_combination["source"]["load_combination_name"], "SLS");
}

// The text of the first `text` element holding `prefix` at its start, or empty.
std::string svg_text_starting(const std::string& svg, const std::string& prefix) {
  // The match starts at the bracket that closes the opening tag, hence the offsets of one. For
  // ">Load case 2 Snow</text>" found at 0, the end tag is at 17 and 17 - 0 - 1 = 16 characters are
  // returned.
  const auto at = svg.find(">" + prefix);
  if (at == std::string::npos) return {};
  return svg.substr(at + 1, svg.find("</text>", at) - at - 1);
}

TEST_F(EndToEnd, ExportSvgWritesTheDrawing) {
  // Texts in present must occur in the drawing and texts in absent must not. A pattern running
  // from ">" to "</text>" fixes the whole label, while one without the end tag fixes only its
  // beginning.
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The rows show which layers go together: loads are drawn by default, also under a force
  // diagram, but not for a combination or a buckling mode, and the theory is named only when
  // results are drawn. The last two rows use the smallest and largest permitted sizes.
  const std::vector<Case> cases = {
      {{},
       {">Steel portal frame</text>", ">Load case 1 Dead</text>", "<g id=\"loads\">", ">Self-weight included</text>",
        ">A</text>"},
       {"<g id=\"diagram\">", "<g id=\"reactions\">"}},
      {{"--case", "wind", "--diagram", "m"},
       {">Load case 3 Wind</text>", "<g id=\"diagram\">", "<g id=\"loads\">", ">First-order linear</text>"},
       {}},
      {{"--combination", "1"}, {">Load combination 1 "}, {"<g id=\"loads\">", "First-order linear"}},
      {{"--reactions"},
       {"<g id=\"reactions\">", ">Self-weight included · Support reactions</text>"},
       {"<g id=\"diagram\">"}},
      {{"--diagram", "deformed", "--theory", "second-order"}, {"<g id=\"deformed\">", ">Second-order (P-Δ/P-δ), "}, {}},
      {{"--diagram", "buckling", "--mode", "2"},
       {"<g id=\"buckling-mode\">", ">Elastic buckling mode 2, α_cr = "},
       {"<g id=\"loads\">"}},
      {{"--no-labels", "--theme", "print", "--width", "240", "--height", "200"},
       {R"(width="240.00" height="200.00")", "fill=\"#ffffff\""},
       {">A</text>", "#fafaf8"}},
      {{"--width", "10000", "--height", "10000"}, {R"(viewBox="0 0 10000.00 10000.00")"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"export-svg", "frame.json", "--output", "out.svg"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Without this, a drawing left by the previous row could satisfy the checks of a run that
    // wrote nothing.
    fs::remove(dir_ / "out.svg");
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string svg = read_file((dir_ / "out.svg").string());
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << svg.substr(0, 80);
    // The number of options printed on failure helps to tell which row it was.
    for (const auto& p : c.present) EXPECT_NE(svg.find(p), std::string::npos) << c.options.size() << ": " << p;
    for (const auto& a : c.absent) EXPECT_EQ(svg.find(a), std::string::npos) << c.options.size() << ": " << a;
  }
  EXPECT_EQ(entries(), 2u);  // the project and the drawing, no temporary file
}

TEST_F(EndToEnd, ExportSvgFailures) {
  // The pattern spans a line break and its indentation, so it depends on the exact layout of the
  // example file. Only the first match is replaced, which is load case 1.
  write("inactive.json", example_with("\"active\": true,\n      \"include_self_weight\": true", "\"active\": false"));
  const std::string invalid =
      read_file(std::string(CORVALITH_SOURCE_DIR) + "/documents/tests/data/invalid_member.json");
  write("invalid.json", invalid);
  write("no-case.json", read_file(std::string(CORVALITH_SOURCE_DIR) + "/documents/tests/data/no_active_case.json"));
  const std::string size_error = "error: --width must be 240..=10000 px and --height must be 200..=10000 px\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // exact, or a prefix when it ends in "…"
  };
  // Sizes are tried just outside their limits, 239.9 and 10000.5. Mode 100 passes the option check
  // but exceeds the 31 factors this model has, so it fails with status 1 as an analysis result,
  // not with 2 as a usage error.
  const std::vector<Case> cases = {
      {{"frame.json", "--width", "239.9"}, 2, size_error},
      {{"frame.json", "--height", "10000.5"}, 2, size_error},
      {{"frame.json", "--width", "nan"}, 2, "error: --width: `nan` is not a finite decimal number\n"},
      {{"missing.json", "--width", "100"}, 2, size_error},  // the size is checked before the file is read
      {{"missing.json"}, 2, "error: cannot read missing.json: …"},
      {{"frame.json", "--case", "nope"}, 2, "error: no load case matches `nope`\n"},
      {{"frame.json", "--combination", "9"}, 2, "error: no load combination matches `9`\n"},
      {{"no-case.json", "--diagram", "m"}, 2, "error: a result layer needs a load case or combination to analyse\n"},
      {{"no-case.json", "--reactions"}, 2, "error: a result layer needs a load case or combination to analyse\n"},
      {{"no-case.json", "--diagram", "buckling"}, 2, "error: a buckling mode needs a load case or combination\n"},
      {{"frame.json", "--diagram", "buckling", "--mode", "100"},
       1,
       "error: mode 100 does not exist: 31 critical load factor(s) found\n"},
      {{"invalid.json", "--diagram", "v"}, 1, "ERROR FEM…"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"export-svg"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--output", "out.svg"});
    const auto r = run(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
    if (c.err.ends_with("…")) {
      // The mark "…" takes three bytes in UTF-8, so dropping three leaves the prefix to compare.
      EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 3))) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir_ / "out.svg")) << c.args[0];
  }
  // Drawing the geometry needs no analysis: an invalid model and one without active cases are drawn.
  for (const auto& [file, title] : {std::pair{"invalid.json", "Load case 1 Dead"}, {"no-case.json", "Geometry"}}) {
    const auto r = run({"export-svg", file, "--output", "ok.svg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file((dir_ / "ok.svg").string()).find(">" + std::string(title) + "</text>"), std::string::npos)
        << file;
  }
  // Without a case named the first active load case is taken, here case 2 after case 1 was made inactive.
  ASSERT_EQ(run({"export-svg", "inactive.json", "--output", "first.svg"}).status, 0);
  // The title shows which load case was chosen, so reading it back from the drawing checks the
  // default selection.
  const std::string first = read_file((dir_ / "first.svg").string());
  EXPECT_EQ(svg_text_starting(first, "Load case"), "Load case 2 Snow");
}

TEST_F(EndToEnd, ExportSvgIntoAMissingDirectoryWritesNothing) {
  const std::size_t before = entries();
  const auto r = run({"export-svg", "frame.json", "--output", "no-such-dir/out.svg"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("error: cannot write no-such-dir/out.svg: ")) << r.err;
  // One line end means a single message, with no second report of the same failure.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_EQ(entries(), before);
  // The missing parent directory must not be created on the way to the failure.
  EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
}

}  // namespace
}  // namespace corvalith::cli
