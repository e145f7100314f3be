// The report export: every analysis the report needs, then the report writer.
#include "corvalith/documents/docx_export.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "case_selection_internal.hpp"
#include "command_failure_internal.hpp"
#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"
#include "corvalith/report/report.hpp"

namespace corvalith::documents {
namespace {

// The diagnostics of a failed analysis as lines, or "error: analysis failed: {}"; status 1.
CommandFailure report_analysis_failure(const analysis::AnalysisError& error) {
  // The same lines as every other export builder gives for a failed analysis.
  return drawing_analysis_failure(error);
}

}  // namespace

// Loads the project, analyses what the report needs, and passes the results to the report writer.
// Each step returns at once on failure, so the caller gets either the whole document's bytes or
// one CommandFailure, never a partial report. Load and render failures carry status 2, while
// analysis failures go through report_analysis_failure.
core::Expected<std::string, CommandFailure> build_docx_report(const std::string& path, const DocxExportArgs& args) {
  auto loaded = io::load_project(path);
  if (!loaded) return core::unexpected(command_failure(io::project_file_error_display(loaded.error()), 2));
  // A reference into loaded, as is model below, so loaded must stay alive until the report is
  // rendered.
  const io::Project& project = *loaded;
  const core::Model& model = project.model;

  const std::vector<core::Id> cases = active_load_case_ids(model);
  const std::vector<core::Id> combinations = load_combination_ids(model);
  analysis::AnalysisResults static_results;
  // With no active case and no combination there is nothing to analyse: static_results stays empty
  // and the report is still written.
  if (!cases.empty() || !combinations.empty()) {
    auto analysed = analysis::analyze_static_default_order(model, cases, combinations);
    if (!analysed) return core::unexpected(report_analysis_failure(analysed.error()));
    static_results = std::move(analysed).value();
  }

  std::vector<analysis::BucklingResult> buckling;
  if (args.buckling > 0) {
    // Capped before narrowing to 32 bits: a request for 4294967297 modes would otherwise wrap
    // round to 1.
    const auto modes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(args.buckling, std::numeric_limits<std::uint32_t>::max()));
    // Appends one result per source, so buckling holds the cases first and then the combinations.
    // The first failure ends the whole export.
    const auto run = [&](analysis::ResultSourceKind kind, core::Id id) -> core::Expected<void, CommandFailure> {
      auto result = analysis::analyze_buckling(model, kind, id, modes);
      if (!result) return core::unexpected(report_analysis_failure(result.error()));
      buckling.push_back(std::move(result).value());
      return {};
    };
    for (const core::Id id : cases) {
      CORVALITH_TRY_VOID(run(analysis::ResultSourceKind::LoadCase, id));
    }
    for (const core::Id id : combinations) {
      CORVALITH_TRY_VOID(run(analysis::ResultSourceKind::LoadCombination, id));
    }
  }

  const report::ReportData data{model, project.units, static_results, buckling};
  const report::ReportOptions options{project.project.name, project.project.description, project.project.author,
                                      args.figures, args.theme};
  auto bytes = report::render_report_docx(data, options);
  if (!bytes) return core::unexpected(command_failure(report::report_error_display(bytes.error()), 2));
  return std::move(bytes).value();
}

}  // namespace corvalith::documents
