// The command line of corvalith-cli: its declaration and the parsed values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "corvalith/core/model.hpp"
#include "corvalith/drawing/drawing_options.hpp"

namespace corvalith::cli {

using drawing::DiagramKind;
using drawing::Theme;

struct InfoCommand {};
struct ValidateCommand {
  std::string path;
  bool json = false;
};
struct AnalyzeCommand {
  std::string path;
  std::optional<std::string> case_name;
  std::optional<std::string> combination;
  std::optional<core::AnalysisOrder> theory;
  bool summary = false;
  std::optional<std::string> output;
};
struct BucklingCommand {
  std::string path;
  std::optional<std::string> case_name;
  std::optional<std::string> combination;
  std::uint32_t modes = 1;
  std::optional<std::string> output;
};
struct ExportSvgCommand {
  std::string path;
  std::optional<std::string> case_name;
  std::optional<std::string> combination;
  DiagramKind diagram = DiagramKind::None;
  std::uint32_t mode = 1;
  std::optional<core::AnalysisOrder> theory;
  bool reactions = false;
  bool no_labels = false;
  Theme theme = Theme::Color;
  double width = 1200.0;
  double height = 850.0;
  std::string output;
};
struct ExportDocxCommand {
  std::string path;
  std::uint32_t buckling = 0;
  bool no_figures = false;
  Theme theme = Theme::Color;
  std::string output;
};
struct McpCommand {};

/// The parsed command line: exactly one subcommand with its values.
using Cli = std::variant<InfoCommand, ValidateCommand, AnalyzeCommand, BucklingCommand, ExportSvgCommand,
                         ExportDocxCommand, McpCommand>;

/// A parse either yields the command, or ends with the status to exit with
/// (0 after --help or --version, 2 after a usage error), its text already printed.
struct ParseOutcome {
  std::optional<Cli> cli;
  int exit_status = 0;
};

/// Parses the process arguments against the declaration; prints help, version and usage errors.
ParseOutcome parse_command_line(int argc, const char* const* argv);

/// Reads a diagram kind by name; `ignore_case` folds ASCII letters only.
std::optional<DiagramKind> diagram_from_str(std::string_view text, bool ignore_case);
/// Reads a theme by name; `ignore_case` folds ASCII letters only.
std::optional<Theme> theme_from_str(std::string_view text, bool ignore_case);
/// Reads "first-order" or "second-order"; `ignore_case` folds ASCII letters only.
std::optional<core::AnalysisOrder> analysis_order_from_str(std::string_view text, bool ignore_case);

/// The names the readers above accept, in enumeration order.
std::span<const std::string_view> diagram_choices();
std::span<const std::string_view> theme_choices();
std::span<const std::string_view> theory_choices();

}  // namespace corvalith::cli
