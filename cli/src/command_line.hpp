// The command line of corvalith-cli: its declaration and the parsed values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "corvalith/core/limits.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/choices.hpp"
#include "corvalith/drawing/page_size.hpp"

namespace corvalith::cli {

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
  std::uint32_t modes = core::kDefaultBucklingModes;
  std::optional<std::string> output;
};
struct ExportSvgCommand {
  std::string path;
  std::optional<std::string> case_name;
  std::optional<std::string> combination;
  documents::DiagramKind diagram = documents::DiagramKind::None;
  std::uint32_t mode = core::kDefaultBucklingModes;
  std::optional<core::AnalysisOrder> theory;
  bool reactions = false;
  bool no_labels = false;
  documents::Theme theme = documents::Theme::Color;
  double width = drawing::kDefaultPageWidth;
  double height = drawing::kDefaultPageHeight;
  std::string output;
};
struct ExportDocxCommand {
  std::string path;
  std::uint32_t buckling = core::kDefaultReportBucklingModes;
  bool no_figures = false;
  documents::Theme theme = documents::Theme::Color;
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

}  // namespace corvalith::cli
