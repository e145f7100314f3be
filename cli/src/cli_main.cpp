// The program's entry: the parsed command run, `info` printed, and exhausted memory reported as a failure.

#include "corvalith/cli/cli_main.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "command_line.hpp"
#include "corvalith/core/version.hpp"
#include "corvalith/documents/buckling_document.hpp"
#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/docx_export.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/svg_export.hpp"
#include "corvalith/mcp/server.hpp"
#include "handlers.hpp"
#include "heap_tuning.hpp"
#include "json_output.hpp"
#include "memory_reserve.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

using documents::CaseArgs;
using documents::DocxExportArgs;
using documents::exit_code;
using documents::ExitStatus;
using documents::run_buckling;
using documents::SvgExportArgs;

namespace {

/// Prints the seven lines of `info`.
int run_info() {
  static constexpr const char* kLines[] = {
      // One element: the version joins its label.
      ("Corvalith " CORVALITH_VERSION),
      "Internal units: m, N, N\u00B7m, Pa, rad (SI)",
      "Analysis: first- and second-order static, 2D frames and trusses (`analyze`)",
      "Stability: linearized elastic buckling (`buckling`)",
      "Export: SVG drawings of models and results (`export-svg`)",
      "Report: full engineering report as DOCX (`export-docx`)",
      "Agents: MCP server over stdio (`mcp`)",
  };
  std::string text;
  for (const char* line : kLines) text.append(line).append("\n");
  return print_product(text, exit_code(ExitStatus::Success));
}

struct Dispatch {
  int operator()(const InfoCommand&) const { return run_info(); }
  int operator()(const ValidateCommand& c) const { return run_validate(c.path, c.json); }
  int operator()(const AnalyzeCommand& c) const {
    return run_analyze_command(c.path, CaseArgs{c.case_name, c.combination, c.theory}, c.summary, c.output);
  }
  int operator()(const BucklingCommand& c) const {
    tune_heap_for_one_run();
    return emit_json_output(run_buckling(c.path, CaseArgs{c.case_name, c.combination, std::nullopt}, c.modes),
                            c.output);
  }
  int operator()(const ExportSvgCommand& c) const {
    const SvgExportArgs args{c.case_name, c.combination, c.width,     c.height,     c.mode,
                             c.diagram,   c.theory,      c.reactions, !c.no_labels, c.theme};
    return run_export_svg(c.path, args, c.output);
  }
  int operator()(const ExportDocxCommand& c) const {
    return run_export_docx(c.path, DocxExportArgs{c.buckling, !c.no_figures, c.theme}, c.output);
  }
  int operator()(const McpCommand&) const { return mcp::serve_mcp(); }
};

}  // namespace

int cli_main(int argc, const char* const* argv) {
  // Nothing may end the process with an abort: an exception that reaches this far
  // is a clear message and status 2, and the run has written no output file.
  try {
    keep_memory_reserve();
    ParseOutcome parsed = parse_command_line(argc, argv);
    if (!parsed.cli) return parsed.exit_status;
    return std::visit(Dispatch{}, *parsed.cli);
  } catch (const std::bad_alloc&) {
    // No allocation here: the message is a literal and standard error is unbuffered.
    std::fputs("error: out of memory\n", stderr);
    return exit_code(ExitStatus::Unusable);
  } catch (const std::exception& e) {
    print_message_line(std::string("error: internal error: ") + e.what());
    return exit_code(ExitStatus::Unusable);
  } catch (...) {
    print_message_line("error: internal error");
    return exit_code(ExitStatus::Unusable);
  }
}

}  // namespace corvalith::cli
