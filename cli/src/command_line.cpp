// The command line: every command, option and default as CLI11 parses them, help, version and usage errors.

#include "command_line.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

#include "corvalith/core/limits.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/unicode_text.hpp"
#include "corvalith/core/version.hpp"
#include "corvalith/documents/choices.hpp"
#include "corvalith/drawing/page_size.hpp"
#include "corvalith/mcp/tool_names.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

using documents::analysis_order_from_str;
using documents::diagram_from_str;
using documents::kDiagramNames;
using documents::kThemeNames;
using documents::kTheoryNames;
using documents::name_index;
using documents::theme_from_str;

namespace {

template <std::size_t N>
std::string name_list(const std::array<std::string_view, N>& names) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

// The server's tools as the help of `mcp` lists them: each quoted as an agent calls it, in catalogue order.
std::string tool_list() {
  const std::vector<std::string_view> names = mcp::tool_names();
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by "and": three tools a, b and c give "`a`, `b` and `c`", and a
    // single one gets no separator.
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// A named value is matched exactly on the command line; the error lists the names in order.
template <std::size_t N>
CLI::Validator named_value(const std::array<std::string_view, N>& names, const char* type_name) {
  // To CLI11 an empty string from the check means accepted, and other text is the error message.
  // The names are captured by copy because the validator outlives this call; `type_name` is kept
  // as a pointer and so must be a literal.
  return CLI::Validator(
      [names, type_name](std::string& text) -> std::string {
        if (name_index(names, text, false)) return {};
        return fmt::format("invalid {} `{}` (possible values: {})", type_name, text, name_list(names));
      },
      fmt::format("{{{}}}", name_list(names)));
}

// Integers are read as plain decimal digits; the parser's own reading would take "010" as octal.
CLI::Validator unsigned_in_range(core::CountRange range) {
  // from_chars reads base ten, so "010" is 10, and for an unsigned value it takes no sign: "-1"
  // and "+1" are both refused.
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        std::uint32_t value = 0;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Each test catches its own slip: `ptr != end` refuses "5x", `ec` refuses "4294967296",
        // which is one more than 32 bits hold, and the range test refuses a well-formed number
        // outside the limits.
        if (text.empty() || ptr != end || ec != std::errc() || !range.contains(value)) {
          return fmt::format("`{}` is not an integer from {} to {}", text, range.min, range.max);
        }
        return {};
      },
      fmt::format("{}..={}", range.min, range.max));
}

// Plain decimal notation only: a size given as inf, nan, a hexadecimal float or a
// magnitude beyond the double range is a slip, never a drawing request.
std::optional<double> parse_decimal(std::string_view text) {
  // from_chars takes a minus sign but no plus, so one plus is dropped first: "+800" reads as 800,
  // while "++800" is refused on the next line.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The general format still accepts the words "inf" and "nan", hence the test for a finite value.
  // "0x10" stops at the x and fails the end test, and "1e999" fails through `ec`.
  if (ptr != text.data() + text.size() || ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Checks the notation alone, not the size: "0" and "-5" pass here as finite decimals. The text
// stays a string and parse_decimal reads it again when the command is built.
CLI::Validator decimal_value() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (parse_decimal(text)) return {};
        return fmt::format("`{}` is not a finite decimal number", text);
      },
      "NUMBER");
}

// A flag takes no value: `--json=false` would otherwise read as the flag set or cleared.
std::optional<std::string> flag_given_a_value(const CLI::App& app, int argc, const char* const* argv) {
  std::vector<std::string> flags;
  const auto collect = [&](const CLI::App& command) {
    for (const CLI::Option* option : command.get_options()) {
      // An option that expects no values is a flag. Those that take one, such as `--output`, are
      // left out, so that `--output=a.json` still goes through.
      if (option->get_expected_max() != 0) continue;
      for (const std::string& name : option->get_lnames()) flags.push_back("--" + name);
    }
  };
  collect(app);
  // The empty filter matters: it makes CLI11 return every declared subcommand, whereas the call
  // without an argument returns those already parsed, and nothing has been parsed at this point.
  for (const CLI::App* sub : app.get_subcommands({})) collect(*sub);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // After a bare `--` the arguments are positional, so a path that looks like `--json=x` must
    // not be taken for a flag.
    if (arg == "--") break;
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) continue;
    const std::string_view name = arg.substr(0, equals);
    // Flags of all subcommands are searched together, whichever one was typed: `info --json=false`
    // gets this message too, not the parser's complaint about an unknown option.
    for (const std::string& flag : flags) {
      if (flag == name) return fmt::format("the flag `{}` takes no value", flag);
    }
  }
  return std::nullopt;
}

// The result of from_chars is not looked at, and text it cannot read gives 0. Callers therefore
// pass only text that unsigned_in_range has accepted, or a default from default_value_texts.
std::uint32_t to_u32(const std::string& text) {
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The default texts of the number options, made once per process.
const std::array<std::string, 5>& default_value_texts() {
  // parse_command_line picks these by position: modes, mode, width, height, buckling. The first
  // two share one constant but serve different options, so a new entry belongs at the end or the
  // indexes there must change with it.
  static const std::array<std::string, 5> texts{
      core::plain_number(core::kDefaultBucklingModes), core::plain_number(core::kDefaultBucklingModes),
      core::plain_number(drawing::kDefaultPageWidth), core::plain_number(drawing::kDefaultPageHeight),
      core::plain_number(core::kDefaultReportBucklingModes)};
  return texts;
}

constexpr std::string_view kPathHelp = "Project file (.json)";

// One set of targets serves all subcommands: `--case` of analyze, buckling and export-svg all
// write `case_name`. That works because only one subcommand is accepted per run. Numbers and names
// are kept as text so that the validators here, not CLI11's conversions, decide what is valid. The
// options hold references into this object, so it must live until parsing is over.
struct Values {
  std::string path;
  bool json = false;
  std::string case_name;
  std::string combination;
  std::string theory;
  bool summary = false;
  std::string output;
  std::string modes;
  std::string diagram;
  std::string mode;
  bool reactions = false;
  bool no_labels = false;
  std::string theme;
  std::string width;
  std::string height;
  std::string buckling;
  bool no_figures = false;
};

CLI::App* add_subcommand(CLI::App& app, const char* name, const std::string& about, const char* long_rest) {
  CLI::App* sub = app.add_subcommand(name, about);
  // Replaces CLI11's default, which would also accept `-h`.
  sub->set_help_flag("--help", "Print help");
  if (long_rest != nullptr) sub->footer(long_rest);
  return sub;
}

CLI::Option* add_text(CLI::App* sub, const char* name, std::string& target, const char* value_name, const char* help) {
  return sub->add_option(name, target, help)->type_name(value_name)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

CLI::Option* add_flag(CLI::App* sub, const char* name, bool& target, const char* help) {
  // CLI11 lets a repeated flag pass by default; with Throw, `--json --json` is a usage error, as a
  // repeated text option is.
  return sub->add_flag(name, target, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

void add_path(CLI::App* sub, Values& v) {
  sub->add_option("PATH", v.path, std::string(kPathHelp))->required()->type_name("PATH");
}

// Tells an option left out from one that was given, which the string cannot do because it starts
// out empty. The name must be declared on that subcommand, since CLI11 throws when asked to count
// an unknown option.
std::optional<std::string> given(const CLI::App* sub, const char* option, const std::string& value) {
  if (sub->count(option) == 0) return std::nullopt;
  return value;
}

}  // namespace

// Works in three stages: all subcommands are declared against one Values, the arguments are
// checked and parsed, and the subcommand found is turned into its own struct. Validators run
// inside `app.parse`, so the last stage converts text without checking again. Each early return
// has already printed its text and carries no command, which tells cli_main to exit with the given
// status.
ParseOutcome parse_command_line(int argc, const char* const* argv) {
  CLI::App app("Corvalith 2D structural analysis (headless)", "corvalith-cli");
  app.set_help_flag("--help", "Print help");
  app.set_version_flag("--version", CORVALITH_VERSION);
  app.require_subcommand(1);
  const auto& defaults = default_value_texts();
  Values v;
  // These assignments are the real defaults, read back when an option is left out. The
  // `default_str` calls further down only set what the help shows, so both must use the same
  // entry.
  v.modes = defaults[0];
  v.mode = defaults[1];
  v.width = defaults[2];
  v.height = defaults[3];
  v.buckling = defaults[4];
  // Both texts must be names their lookup knows: the conversions at the end dereference its result
  // without a test, and validators do not run for an option left out.
  v.diagram = "none";
  v.theme = "color";

  CLI::App* info =
      add_subcommand(app, "info", "Print build information and the implementation status of subsystems", nullptr);

  CLI::App* validate = add_subcommand(app, "validate", "Check a project file for modelling errors before analysis",
                                      "Exit status: 0 = no errors (warnings allowed), 1 = validation errors, 2 = the "
                                      "file could not be read or parsed.");
  add_path(validate, v);
  add_flag(validate, "--json", v.json, "Print a machine-readable JSON report instead of text");

  CLI::App* analyze = add_subcommand(
      app, "analyze", "Run a static analysis (first or second order) and print the results as JSON",
      "Analyses every active load case and every load combination, or only the `--case` and/or `--combination` "
      "named. Exit status: 0 = success, 1 = validation or analysis failed, 2 = the file cannot be read, a named "
      "case or combination does not exist, or there is nothing to analyse.");
  add_path(analyze, v);
  add_text(analyze, "--case", v.case_name, "CASE", "Load case ID or name (names are matched case-insensitively)");
  // Both selections may be given together here, unlike in buckling and export-svg, where they
  // exclude each other.
  add_text(analyze, "--combination", v.combination, "COMBINATION",
           "Load combination ID or name (names are matched case-insensitively)");
  add_text(analyze, "--theory", v.theory, "THEORY", "Analysis theory (default: the project's analysis settings)")
      ->check(named_value(kTheoryNames, "theory"));
  add_flag(analyze, "--summary", v.summary,
           "Report only the governing values per case and combination (largest displacement, deflection, "
           "reactions, |N|, |V|, |M|)");
  add_text(analyze, "--output", v.output, "OUTPUT", "Write the JSON to this file instead of stdout");

  CLI::App* buckling = add_subcommand(
      app, "buckling", "Elastic critical load factors and normalized buckling modes as JSON",
      "Of one load case or combination (default: the first active case), with the project's member subdivision. "
      "Exit status: 0 = success (no mode when nothing is in compression), 1 = validation or analysis failed, 2 = "
      "the file cannot be read or the case or combination does not exist.");
  add_path(buckling, v);
  CLI::Option* b_case = add_text(buckling, "--case", v.case_name, "CASE", "Load case ID or name");
  // A buckling run is of one case or one combination, so naming both is a parse error.
  add_text(buckling, "--combination", v.combination, "COMBINATION", "Load combination ID or name")->excludes(b_case);
  add_text(buckling, "--modes", v.modes, "MODES", "Number of modes (lowest critical load factors first)")
      ->check(unsigned_in_range(core::kBucklingModes))
      ->default_str(defaults[0]);
  add_text(buckling, "--output", v.output, "OUTPUT", "Write the JSON to this file instead of stdout");

  CLI::App* svg = add_subcommand(
      app, "export-svg",
      "Draw the project as an SVG file: geometry, the loads of one case, and optionally one result layer of that "
      "case or a combination",
      "Exit status: 0 = written, 1 = validation or analysis failed, 2 = the file cannot be read, the case or "
      "combination does not exist, or the output cannot be written.");
  add_path(svg, v);
  CLI::Option* s_case =
      add_text(svg, "--case", v.case_name, "CASE", "Load case ID or name (default: the first active case)");
  add_text(svg, "--combination", v.combination, "COMBINATION",
           "Load combination ID or name (its result; no loads are drawn)")
      ->excludes(s_case);
  add_text(svg, "--diagram", v.diagram, "DIAGRAM",
           "Result layer: none, deformed shape, the N, V or M diagram, or a buckling mode (`--mode`)")
      ->check(named_value(kDiagramNames, "diagram"))
      ->default_str("none");
  // This is the number of one mode, where `--modes` of buckling is a count. Both share one range,
  // so a mode beyond the largest count cannot be asked for.
  add_text(svg, "--mode", v.mode, "MODE", "Buckling mode drawn with `--diagram buckling` (1 = lowest)")
      ->check(unsigned_in_range(core::kBucklingModes))
      ->default_str(defaults[1]);
  add_text(svg, "--theory", v.theory, "THEORY", "Analysis theory of a static result layer (default: the project's)")
      ->check(named_value(kTheoryNames, "theory"));
  add_flag(svg, "--reactions", v.reactions, "Also draw the support reactions");
  // Stored in its negative form as typed; cli_main inverts it when it fills the drawing arguments.
  add_flag(svg, "--no-labels", v.no_labels, "Leave out node and member ID labels");
  add_text(svg, "--theme", v.theme, "THEME", "Color palette, or black and greys for printing")
      ->check(named_value(kThemeNames, "theme"))
      ->default_str("color");
  add_text(svg, "--width", v.width, "WIDTH", "Page width (px)")->check(decimal_value())->default_str(defaults[2]);
  add_text(svg, "--height", v.height, "HEIGHT", "Page height (px)")->check(decimal_value())->default_str(defaults[3]);
  // Being required, the output needs no given() below and travels as a plain string, unlike the
  // optional one of analyze and buckling.
  add_text(svg, "--output", v.output, "OUTPUT", "The SVG file to write")->required();

  CLI::App* docx = add_subcommand(
      app, "export-docx",
      "Write a full engineering report as a Word document (.docx): model, loads, analysis, results of every active "
      "load case and combination, and optionally elastic buckling, with drawings",
      "Uses the project's analysis settings. Exit status: 0 = written, 1 = validation or analysis failed (no file "
      "is written), 2 = the file cannot be read or the output cannot be written.");
  add_path(docx, v);
  add_text(docx, "--buckling", v.buckling, "BUCKLING",
           "Buckling modes per load case and combination (0 = no buckling chapter)")
      ->check(unsigned_in_range(core::kReportBucklingModes))
      ->default_str(defaults[4]);
  add_flag(docx, "--no-figures", v.no_figures, "Leave out the drawings (tables only)");
  add_text(docx, "--theme", v.theme, "THEME", "Colors of the drawings, or black and greys for printing")
      ->check(named_value(kThemeNames, "theme"))
      ->default_str("color");
  add_text(docx, "--output", v.output, "OUTPUT", "The .docx file to write")->required();

  CLI::App* mcp = add_subcommand(
      app, "mcp",
      fmt::format("Serve the tools {} to AI agents (Claude Code, Codex, ...) over the Model Context Protocol",
                  tool_list()),
      "Reads JSON-RPC messages from stdin and writes replies to stdout, one per line, until stdin closes. Setup is "
      "in `docs/mcp.md`. Exit status: 0 = stdin closed, 2 = a usage error (nothing is served), stdin or stdout "
      "failed, a line was not valid UTF-8, or memory ran out.");

  // A call without arguments is a usage error: the help goes to standard error, which keeps
  // standard output empty for a program reading it.
  if (argc <= 1) {
    std::cerr << app.help();
    return {std::nullopt, 2};
  }
  // Must come before the parse, which would accept the value. It also wins over help: `validate
  // --help --json=false` prints the error and ends with 2.
  if (auto refused = flag_given_a_value(app, argc, argv)) {
    print_message_line("error: " + *refused);
    return {std::nullopt, 2};
  }
  // In CLI11 the help and version signals derive from ParseError, so their handlers must stand
  // before it; otherwise `--help` would be reported as an error with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, print_product(app.help(), 0)};
  } catch (const CLI::CallForAllHelp&) {
    return {std::nullopt, print_product(app.help("", CLI::AppFormatMode::All), 0)};
  } catch (const CLI::CallForVersion&) {
    return {std::nullopt, print_product("corvalith-cli " CORVALITH_VERSION "\n", 0)};
  } catch (const CLI::ParseError& e) {
    // Help requested on a subcommand arrives as CallForHelp with the subcommand's text.
    print_message_line(std::string("error: ") + e.what());
    return {std::nullopt, 2};
  }

  // An empty result leaves the choice to the project's own settings. Only analyze and export-svg
  // declare `--theory`, so only they may be passed in.
  auto theory = [&](const CLI::App* sub) -> std::optional<core::AnalysisOrder> {
    if (sub->count("--theory") == 0) return std::nullopt;
    return analysis_order_from_str(v.theory, false);
  };
  if (info->parsed()) return {InfoCommand{}, 0};
  if (validate->parsed()) return {ValidateCommand{v.path, v.json}, 0};
  if (analyze->parsed()) {
    return {
        AnalyzeCommand{v.path, given(analyze, "--case", v.case_name), given(analyze, "--combination", v.combination),
                       theory(analyze), v.summary, given(analyze, "--output", v.output)},
        0};
  }
  if (buckling->parsed()) {
    return {
        BucklingCommand{v.path, given(buckling, "--case", v.case_name), given(buckling, "--combination", v.combination),
                        to_u32(v.modes), given(buckling, "--output", v.output)},
        0};
  }
  if (svg->parsed()) {
    // The fields are filled by position and must follow the order in ExportSvgCommand; swapping
    // `reactions` and `no_labels`, both bool, would still compile. The dereferenced lookups hold a
    // value because each text is either a default or has passed its validator.
    return {
        ExportSvgCommand{v.path, given(svg, "--case", v.case_name), given(svg, "--combination", v.combination),
                         *diagram_from_str(v.diagram, false), to_u32(v.mode), theory(svg), v.reactions, v.no_labels,
                         *theme_from_str(v.theme, false), *parse_decimal(v.width), *parse_decimal(v.height), v.output},
        0};
  }
  if (docx->parsed()) {
    return {ExportDocxCommand{v.path, to_u32(v.buckling), v.no_figures, *theme_from_str(v.theme, false), v.output}, 0};
  }
  if (mcp->parsed()) return {McpCommand{}, 0};
  // A fallback for a parse that matched none of the commands above, which `require_subcommand(1)`
  // already turns into a parse error.
  std::cerr << app.help();
  return {std::nullopt, 2};
}

}  // namespace corvalith::cli
