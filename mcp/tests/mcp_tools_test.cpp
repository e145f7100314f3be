// The tools that answer with documents, texts or files: their main paths, the
// order of their argument checks and their failures.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvalith/documents/analyze_request.hpp"
#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/documents/validation_document.hpp"
#include "mcp_fixture.hpp"

namespace corvalith::mcp {

using documents::CaseArgs;
using documents::pretty_json;
using documents::run_analyze;
using documents::validation_document;

namespace {

using nlohmann::json;
using testing::McpFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class McpTools : public McpFixture {};

// The error flag says whether the project could be loaded, not whether it is valid. An invalid
// project is a normal answer with `valid` false, while a missing file gives a flagged document
// with `load_error`.
TEST_F(McpTools, ValidateFlagsOnlyAProjectThatCannotBeLoaded) {
  const auto good = call("validate_project", {{"path", path("frame.json")}});
  EXPECT_FALSE(is_error(good));
  // The expected text comes from the same library function the document is built with, so this
  // checks that the tool passes it on unchanged, not that its content is right.
  EXPECT_EQ(text_of(good), pretty_json(validation_document(path("frame.json")).document));

  const auto invalid = call("validate_project", {{"path", path("invalid.json")}});
  EXPECT_FALSE(is_error(invalid));
  EXPECT_EQ(json::parse(text_of(invalid))["valid"], false);

  const auto missing = call("validate_project", {{"path", path("missing.json")}});
  EXPECT_TRUE(is_error(missing));
  EXPECT_TRUE(json::parse(text_of(missing)).contains("load_error"));
}

TEST_F(McpTools, AnalyzeReturnsTheCommandsDocumentWithoutTrailingLineFeed) {
  const auto full = call("analyze", {{"path", path("frame.json")}});
  EXPECT_FALSE(is_error(full));
  const std::string text = text_of(full);
  // The default `CaseArgs` and false stand for a call without case, combination, theory or
  // summary.
  EXPECT_EQ(text, pretty_json(run_analyze(path("frame.json"), CaseArgs{}, false).document));
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(json::parse(text)["status"], "success");

  // The mixed case of `SECOND-order` is deliberate: the value must be matched regardless of case
  // and reach the analysis as `SecondOrder`.
  const auto summary = call("analyze", {{"path", path("frame.json")}, {"summary", true}, {"theory", "SECOND-order"}});
  EXPECT_FALSE(is_error(summary));
  EXPECT_EQ(text_of(summary),
            pretty_json(run_analyze(path("frame.json"),
                                    CaseArgs{std::nullopt, std::nullopt, core::AnalysisOrder::SecondOrder}, true)
                            .document));

  // Validation errors: the failure document, flagged; validate_project answers the same project unflagged.
  const auto failed = call("analyze", {{"path", path("invalid.json")}, {"summary", nullptr}});
  // The null `summary` counts as absent, so the failure stems from the project. Its text is
  // therefore a JSON document and not a plain `error:` line.
  EXPECT_TRUE(is_error(failed));
  EXPECT_EQ(json::parse(text_of(failed))["status"], "failed");
}

// The path `x` is only a placeholder. An answer about the argument, with no complaint about
// reading `x`, shows that the checks come first.
TEST_F(McpTools, ArgumentChecksRunInTheirOrderBeforeAnyFileIsRead) {
  struct Case {
    const char* tool;
    json arguments;
    const char* text;
  };
  // Several rows fix which problem wins or where a limit lies. `zeta` is written first, yet
  // `alpha` is reported, since the object is sorted. A wrong type of `theory` is reported before
  // the missing `path`. A blank path counts as missing. `normalized` without `positions` is
  // refused even when false. Limits are tried just outside: `modes` at 0 and 101, and `member` at
  // 4294967296, one more than 32 bits can hold. The preview width of 3000.5 shows that the limit
  // applies to the fraction too.
  const std::vector<Case> cases = {
      {"analyze",
       {{"zeta", 1}, {"alpha", 2}},
       "error: unknown argument `alpha`; expected one of: path, case, combination, theory, summary"},
      {"analyze",
       {{"Path", "x"}},
       "error: unknown argument `Path`; expected one of: path, case, combination, theory, summary"},
      {"analyze", {{"path", "  "}}, "error: `path` (a file path) is required"},
      {"analyze", {{"path", "x"}, {"summary", "true"}}, "error: `summary` must be true or false"},
      {"analyze", {{"path", "x"}, {"theory", "third"}}, "error: `theory` must be one of: first-order, second-order"},
      {"analyze", {{"theory", 1}}, "error: `theory` must be a string"},
      {"buckling",
       {{"path", "x"}, {"case", "1"}, {"combination", "1"}},
       "error: give either `case` or `combination`, not both"},
      {"buckling", {{"path", "x"}, {"modes", 0}}, "error: `modes` must be an integer in 1..=100"},
      {"buckling", {{"path", "x"}, {"modes", 101}}, "error: `modes` must be an integer in 1..=100"},
      {"buckling", {{"path", "x"}, {"modes", -1}}, "error: `modes` must be an integer in 1..=100"},
      {"buckling", {{"path", "x"}, {"modes", "3"}}, "error: `modes` must be an integer in 1..=100"},
      {"query_member", {{"path", "x"}}, "error: `member` (a member ID) is required"},
      {"query_member", {{"path", "x"}, {"member", nullptr}}, "error: `member` (a member ID) is required"},
      {"query_member", {{"path", "x"}, {"member", 0}}, "error: `member` must be an integer in 1..=4294967295"},
      {"query_member", {{"path", "x"}, {"member", 4294967296}}, "error: `member` must be an integer in 1..=4294967295"},
      {"query_member",
       {{"path", "x"}, {"member", 1}, {"normalized", false}},
       "error: `normalized` applies to `positions` only"},
      {"query_member",
       {{"path", "x"}, {"member", 1}, {"positions", {0}}, {"samples", 3}, {"normalized", true}},
       "error: give either `positions` or `samples`, not both"},
      {"query_member",
       {{"path", "x"}, {"member", 1}, {"positions", {1, nullptr}}},
       "error: `positions` must be an array of numbers"},
      {"query_member",
       {{"path", "x"}, {"member", 1}, {"samples", 201}},
       "error: `samples` must be an integer in 2..=200"},
      {"export_svg", json::object(), "error: `path` (a file path) is required"},
      {"export_svg", {{"path", "x"}}, "error: `output` (a file path) is required"},
      {"export_svg",
       {{"path", "x"}, {"output", "y"}, {"diagram", "moment"}},
       "error: `diagram` must be one of: none, deformed, n, v, m, buckling"},
      {"export_docx",
       {{"path", "x"}, {"output", "y"}, {"buckling", 21}},
       "error: `buckling` must be an integer in 0..=20"},
      {"export_docx",
       {{"path", "x"}, {"output", "y"}, {"theme", "colour"}},
       "error: `theme` must be one of: color, print"},
      {"inspect_model", {{"path", 5}}, "error: `path` must be a string"},
      {"render_preview",
       {{"path", "x"}, {"width", 3000.5}},
       "error: a preview is at most 3000 px a side; use export_svg for larger drawings"},
      {"render_preview", {{"path", "x"}, {"mode", 101}}, "error: `mode` must be an integer in 1..=100"},
      {"render_preview",
       {{"path", "x"}, {"output", "y"}},
       "error: unknown argument `output`; expected one of: path, case, combination, diagram, mode, theory, reactions, "
       "labels, theme, width, height"},
  };
  for (const auto& c : cases) {
    const auto result = call(c.tool, c.arguments);
    // Tool and arguments are printed because many rows share one tool and the loop would otherwise
    // not tell which failed.
    EXPECT_TRUE(is_error(result)) << c.tool << " " << c.arguments;
    EXPECT_EQ(text_of(result), c.text) << c.tool << " " << c.arguments;
  }
}

TEST_F(McpTools, BucklingAndMemberQueryRunTheirHandlers) {
  const auto buckling = json::parse(text_of(call("buckling", {{"path", path("frame.json")}})));
  EXPECT_EQ(buckling["status"], "success");
  // `modes` is left out, so at most one mode may come back; an empty list would pass as well.
  EXPECT_LE(buckling["modes"].size(), 1u);

  // With neither `positions` nor `samples` the query picks its own stations, 11 of them.
  const auto default_stations = call("query_member", {{"path", path("beam.json")}, {"member", 1}});
  EXPECT_FALSE(is_error(default_stations));
  EXPECT_EQ(json::parse(text_of(default_stations))["stations"].size(), 11u);

  const auto three = call(
      "query_member", {{"path", path("beam.json")}, {"member", 1}, {"positions", {0, 0.5, 1}}, {"normalized", true}});
  const auto stations = json::parse(text_of(three))["stations"];
  ASSERT_EQ(stations.size(), 3u);
  // The beam is 4 m long, so the normalized position 0.5 becomes x = 0.5 × 4 = 2.0 m. The value is
  // exact in binary, which allows a plain comparison.
  EXPECT_EQ(stations[1]["x"].get<double>(), 2.0);

  // The member query itself refuses an empty list of positions, as a failure document.
  const auto empty = call("query_member", {{"path", path("beam.json")}, {"member", 1}, {"positions", json::array()}});
  EXPECT_TRUE(is_error(empty));
  EXPECT_EQ(json::parse(text_of(empty))["status"], "failed");
  // 9 lies within the accepted range of IDs and passes the argument check, so the failure has to
  // come from looking it up in a model whose single member is 1.
  const auto no_member = call("query_member", {{"path", path("beam.json")}, {"member", 9}});
  EXPECT_TRUE(is_error(no_member));
}

TEST_F(McpTools, InspectGivesTheOverviewOrTheLoadError) {
  const auto result = call("inspect_model", {{"path", path("beam.json")}});
  ASSERT_FALSE(is_error(result));
  const auto overview = json::parse(text_of(result));
  EXPECT_EQ(overview["file"], path("beam.json"));
  EXPECT_EQ(overview["counts"]["members"], 1);
  // `dump` writes the keys alphabetically, and texts the project does not give appear as null.
  EXPECT_EQ(overview["project"].dump(), R"({"author":null,"description":null,"name":"Simply supported beam"})");
  // 7850 kg/m³ × 0.01 m² × 4 m.
  EXPECT_EQ(overview["self_weight"]["mass"].get<double>(), 7850.0 * 0.01 * 4.0);
  // About 314 kg × 9.80665 m/s² = 3079.3 N. The comparison is exact, so the product keeps this
  // grouping: multiplying in another order could round the last bit differently.
  EXPECT_EQ(overview["self_weight"]["weight"].get<double>(), 9.80665 * (7850.0 * 0.01 * 4.0));
  const auto& section = overview["sections"][0];
  // Dimensions not available for this section are reported as null, not as zero.
  EXPECT_TRUE(section["b"].is_null());
  EXPECT_TRUE(section["h"].is_null());
  EXPECT_TRUE(section["I_out_of_plane"].is_null());
  // The second-order settings are listed even though the project is analysed first-order.
  EXPECT_EQ(overview["analysis_settings"].dump(),
            R"({"order":"first-order","second_order":{"displacement_tolerance":1e-08,"max_iterations":50,)"
            R"("member_subdivisions":4,"residual_tolerance":1e-08}})");
  // A sound project gives an empty array, so a client can read the list without testing for null.
  EXPECT_EQ(overview["problems"], json::array());

  const auto missing = call("inspect_model", {{"path", path("nope.json")}});
  EXPECT_TRUE(is_error(missing));
  // `rfind` with position 0 tests for a prefix. Unlike `validate_project`, this tool reports a
  // load failure as plain text, and the rest of the line names the path and the reason.
  EXPECT_EQ(text_of(missing).rfind("error: cannot read ", 0), 0u);
}

TEST_F(McpTools, InspectListsWhatCannotBeComputed) {
  // The project is edited as text, so the spellings searched for must occur in beam.json exactly:
  // if `find` failed, `replace` would throw. The first `section_id` found must be the member's
  // reference.
  std::string text = read("beam.json");
  // The member and a new profile name a section that does not exist.
  text.replace(text.find("\"section_id\": 1"), 15, "\"section_id\": 7");
  // A length of 0 inserts before `supports` without removing anything. The new profile keeps
  // section 1 and names material 9, so its fault is the missing material, while the member's is
  // the missing section 7.
  text.replace(text.find("\"supports\""), 0,
               "\"member_profiles\": [{\"id\": 4, \"name\": \"P\", \"section_id\": 1, \"material_id\": 9}],\n  ");
  write("broken.json", text);
  const auto result = call("inspect_model", {{"path", path("broken.json")}});
  ASSERT_FALSE(is_error(result)) << text_of(result);
  const auto overview = json::parse(text_of(result));
  // Dangling references do not stop the overview; they are collected here, profiles before
  // members. The order is part of the comparison.
  EXPECT_EQ(overview["problems"], json({"member profile 4 `P`: its section or a material is missing",
                                        "member 1: its mass cannot be computed (missing node, section or material)"}));
  // A mass that cannot be computed makes the total null, which a client cannot mistake for a
  // weightless structure.
  EXPECT_TRUE(overview["self_weight"]["mass"].is_null());
  EXPECT_TRUE(overview["member_profiles"][0]["EA"].is_null());
  // The dangling ID is still shown as written, so that the reader can find it in the file.
  EXPECT_EQ(overview["member_profiles"][0]["material_id"], 9);
}

TEST_F(McpTools, ExportSvgWritesTheFileAndNamesItAsGiven) {
  // `M` is accepted although the refusal of a bad diagram lists `m`: the case does not matter.
  const auto result = call("export_svg", {{"path", path("frame.json")}, {"output", path("out.svg")}, {"diagram", "M"}});
  ASSERT_FALSE(is_error(result)) << text_of(result);
  const std::string svg = read("out.svg");
  // The file is read back to get its real size, so the reported byte count is checked against what
  // was written.
  EXPECT_EQ(text_of(result), "wrote " + path("out.svg") + " (" + std::to_string(svg.size()) + " bytes)");
}

TEST_F(McpTools, ExportSvgReportsTheBuilderAndTheWriter) {
  const auto missing = call("export_svg", {{"path", path("nope.json")}, {"output", path("out.svg")}});
  EXPECT_TRUE(is_error(missing));
  EXPECT_EQ(text_of(missing).rfind("error: ", 0), 0u);
  // A project that cannot be read must leave no output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(path("out.svg")));

  // The parent directories do not exist and are not created, so the project loads and the drawing
  // fails at the writing step.
  const std::string target = path("no/such/dir/out.svg");
  const auto unwritable = call("export_svg", {{"path", path("frame.json")}, {"output", target}});
  EXPECT_TRUE(is_error(unwritable));
  // Only the prefix is compared, because the reason after it comes from the system. The target
  // must appear as it was given.
  EXPECT_EQ(text_of(unwritable).rfind("error: cannot write " + target + ": ", 0), 0u) << text_of(unwritable);
}

// Standard base64 without line breaks; an empty result for any other character.
std::string decode_base64(const std::string& text) {
  // The position of a character in this string is its six-bit value: `A` is 0 and `/` is 63.
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    // Padding ends the data. Bits still waiting at that point are fewer than eight and are
    // dropped.
    if (c == '=') break;
    const auto at = alphabet.find(c);
    if (at == std::string::npos) return "";
    // Old bits may run off the top of the unsigned buffer, which is harmless: at most 12 of the
    // lowest bits are still needed.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(at);
    bits += 6;
    // Each character adds six bits, and a byte is taken from the top as soon as eight are waiting.
    // For `TW` the values 19 and 22 give 19 × 64 + 22 = 1238 with 12 bits; shifting right by 4
    // leaves 77, the letter `M`, and 4 bits stay for the next byte.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// Reads four bytes, the most significant first, so `at + 3` must lie inside the string. The cast
// matters where `char` is signed: 1200 is stored as 00 00 04 B0, and B0 would otherwise be
// sign-extended and fill the upper bits.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST_F(McpTools, PreviewIsAPngImageThenItsCaption) {
  const auto result = call("render_preview", {{"path", path("frame.json")}});
  // The message is cut to 300 characters because a reply with an image carries a very long base64
  // string.
  ASSERT_FALSE(is_error(result)) << result.dump().substr(0, 300);
  const auto& content = result["content"];
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(content[0]["type"], "image");
  EXPECT_EQ(content[0]["mimeType"], "image/png");
  const std::string data = content[0]["data"].get<std::string>();
  // Padded base64 has a length divisible by four. The decoder stops at the padding and would not
  // notice if it were missing.
  EXPECT_EQ(data.size() % 4, 0u);
  const std::string png = decode_base64(data);
  // Guarantees that both size fields read below, bytes 16 to 23, are there.
  ASSERT_GT(png.size(), 24u);
  // Byte 0 of the PNG signature is not a letter, so the name starts at 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // A PNG has 8 signature bytes, then the length and type of its first chunk, 4 bytes each, which
  // puts the width at 16 and the height at 20. The call gave no size, so these are the defaults
  // from the catalogue.
  EXPECT_EQ(big_endian(png, 16), 1200u);
  EXPECT_EQ(big_endian(png, 20), 850u);
  // The caption states the choices made for omitted arguments, and its byte count is that of the
  // decoded image, not of the longer base64 text.
  EXPECT_EQ(content[1]["text"], "Drawing of " + path("frame.json") +
                                    ", the first active load case, layer: geometry and loads, 1200\u00D7850 px PNG (" +
                                    std::to_string(png.size()) + " bytes).");

  // The width of exactly 3000 px is the largest accepted. The caption must follow the chosen mode
  // and size instead of the defaults.
  const auto mode = call("render_preview", {{"path", path("frame.json")},
                                            {"diagram", "Buckling"},
                                            {"mode", 1},
                                            {"width", 3000},
                                            {"height", 300},
                                            {"labels", false}});
  ASSERT_FALSE(is_error(mode)) << mode.dump().substr(0, 300);
  EXPECT_NE(mode["content"][1]["text"].get<std::string>().find(", layer: buckling mode 1, 3000\u00D7300 px"),
            std::string::npos);

  const auto missing = call("render_preview", {{"path", path("nope.json")}});
  EXPECT_TRUE(is_error(missing));
  // A failed preview holds its message alone, with no image entry before it.
  EXPECT_EQ(missing["content"].size(), 1u);
}

TEST_F(McpTools, ExportDocxWritesTheReport) {
  const auto result =
      call("export_docx", {{"path", path("beam.json")}, {"output", path("r.docx")}, {"figures", false}});
  ASSERT_FALSE(is_error(result)) << text_of(result);
  const std::string bytes = read("r.docx");
  // A DOCX file is a ZIP archive, and those start with the letters PK.
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  EXPECT_EQ(text_of(result), "wrote " + path("r.docx") + " (" + std::to_string(bytes.size()) + " bytes)");
  // This project can be read but is not valid. The report is refused as a whole and no file is
  // left at the output path.
  const auto failed = call("export_docx", {{"path", path("invalid.json")}, {"output", path("bad.docx")}});
  EXPECT_TRUE(is_error(failed));
  EXPECT_FALSE(std::filesystem::exists(path("bad.docx")));
}

TEST_F(McpTools, APathHoldingANulIsRefusedBeforeAnythingIsReadOrWritten) {
  // Cut at the NUL, each path names frame.json (or a new file beside it), which the call would
  // read, overwrite with a drawing or a report, or edit.
  const std::string nul(1, '\0');
  const std::string frame = path("frame.json");
  // `json::array` keeps the single operation wrapped in a list, the form that `operations`
  // requires.
  const json add_node = json::array({{{"op", "add_nodes"}, {"nodes", {{{"x", 1}, {"y", 2}}}}}});
  struct Case {
    const char* tool;
    json arguments;
    // The argument that the refusal must name, which tells a bad `path` from a bad `output`.
    const char* key;
  };
  // The NUL stands in the middle, at the end and at the start of a path. For the exports, each of
  // the two paths is tried while the other is good, so a check on just one of them would fail a
  // row.
  const std::vector<Case> cases = {
      {"validate_project", {{"path", frame + nul + ".json"}}, "path"},
      {"inspect_model", {{"path", frame + nul}}, "path"},
      {"analyze", {{"path", frame + nul + ".json"}}, "path"},
      {"buckling", {{"path", frame + nul + ".json"}}, "path"},
      {"query_member", {{"path", frame + nul + ".json"}, {"member", 1}}, "path"},
      {"export_svg", {{"path", frame + nul + ".json"}, {"output", path("out.svg")}}, "path"},
      {"export_svg", {{"path", frame}, {"output", frame + nul + ".svg"}}, "output"},
      {"export_docx", {{"path", frame + nul + ".json"}, {"output", path("out.docx")}}, "path"},
      {"export_docx", {{"path", frame}, {"output", frame + nul + ".docx"}}, "output"},
      {"render_preview", {{"path", nul + frame}}, "path"},
      {"edit_model", {{"path", frame + nul + ".other"}, {"operations", add_node}}, "path"},
      {"edit_model",
       {{"path", path("new.json") + nul + ".other"}, {"operations", add_node}, {"create_if_missing", true}},
       "path"},
  };
  const std::string before = read("frame.json");
  for (const auto& c : cases) {
    const auto result = call(c.tool, c.arguments);
    EXPECT_TRUE(is_error(result)) << c.tool << " " << c.key;
    EXPECT_EQ(text_of(result), fmt::format("error: `{}` must not contain a NUL character", c.key)) << c.tool;
  }
  // Compared once after the loop, as any single call that got through would change the content.
  EXPECT_EQ(read("frame.json"), before);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  // The directory is listed in no defined order, so the names are sorted first. Just the three
  // fixture files may remain: an `out.svg`, `out.docx` or `new.json` would reveal a call that
  // wrote something.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"beam.json", "frame.json", "invalid.json"}));
}

TEST_F(McpTools, AProjectTooLargeToReadIsAnsweredWithTheFailureDocument) {
  // A sparse file takes no disk space and is refused by its size; an endless stream once the bound is read.
  { std::ofstream(path("huge.json")); }
  // 2 × 2^30 bytes is 2 GiB, twice the bound. The shift is done in `uintmax_t` because the result
  // does not fit a 32-bit `int`.
  std::filesystem::resize_file(path("huge.json"), std::uintmax_t{2} << 30);
  struct Case {
    const char* tool;
    json arguments;
    // Held as JSON so that a row can expect null, as `query_member` does.
    json analysis_type;
  };
  // No model is ever read here, so `analysis_type` has to follow from the call: the second row
  // differs from the first just by its `theory`. `/dev/zero` has no useful size to check
  // beforehand and exercises the bound on the bytes read.
  const std::vector<Case> cases = {
      {"analyze", {{"path", path("huge.json")}}, "linear_static_2d"},
      {"analyze", {{"path", path("huge.json")}, {"theory", "second-order"}}, "second_order_static_2d"},
      {"buckling", {{"path", path("huge.json")}}, "elastic_buckling_2d"},
      {"query_member", {{"path", path("huge.json")}, {"member", 1}}, nullptr},
      {"analyze", {{"path", "/dev/zero"}}, "linear_static_2d"},
  };
  for (const auto& c : cases) {
    const auto result = call(c.tool, c.arguments);
    EXPECT_TRUE(is_error(result)) << c.tool;
    // The last argument turns parse exceptions off. A plain `error:` text then gives a discarded
    // value, which fails the next check and is printed, instead of ending the test with an
    // exception.
    const json document = json::parse(text_of(result), nullptr, false);
    ASSERT_TRUE(document.is_object()) << c.tool << ": " << text_of(result);
    EXPECT_EQ(document["status"], "failed") << c.tool;
    EXPECT_EQ(document["error"],
              "cannot read " + c.arguments["path"].get<std::string>() + ": file is larger than 1 GiB")
        << c.tool;
    // The failure document keeps its usual members: diagnostics as an empty array, and the
    // revision as null because there is no model to take it from.
    EXPECT_EQ(document["diagnostics"], json::array()) << c.tool;
    EXPECT_EQ(document["analysis_type"], c.analysis_type) << c.tool;
    EXPECT_TRUE(document["model_revision"].is_null()) << c.tool;
  }
}

}  // namespace
}  // namespace corvalith::mcp
