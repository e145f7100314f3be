#include "corvalith/cli/cli_main.hpp"

#include <iostream>

#include "corvalith/cli/command_line.hpp"
#include "corvalith/cli/docx_export.hpp"
#include "corvalith/cli/handlers.hpp"
#include "corvalith/cli/mcp/server.hpp"
#include "corvalith/cli/svg_export.hpp"

namespace corvalith::cli {

int run_info() {
  static constexpr const char* kLines[] = {
      "Corvalith 0.1.0",
      "Internal units: m, N, N\u00B7m, Pa, rad (SI)",
      "Analysis: first- and second-order static, 2D frames and trusses (`analyze`)",
      "Stability: linearized elastic buckling (`buckling`)",
      "Export: SVG drawings of models and results (`export-svg`)",
      "Report: full engineering report as DOCX (`export-docx`)",
      "Agents: MCP server over stdio (`mcp`)",
  };
  for (const char* line : kLines) std::cout << line << '\n';
  std::cout.flush();
  return exit_code(ExitStatus::Success);
}

namespace {

struct Dispatch {
  int operator()(const InfoCommand&) const { return run_info(); }
  int operator()(const ValidateCommand& c) const { return run_validate(c.path, c.json); }
  int operator()(const AnalyzeCommand& c) const {
    return emit_json_output(run_analyze(c.path, CaseArgs{c.case_name, c.combination, c.theory}, c.summary), c.output);
  }
  int operator()(const BucklingCommand& c) const {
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
  ParseOutcome parsed = parse_command_line(argc, argv);
  if (!parsed.cli) return parsed.exit_status;
  return std::visit(Dispatch{}, *parsed.cli);
}

}  // namespace corvalith::cli
