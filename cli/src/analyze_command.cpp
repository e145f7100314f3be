// The analyze handler: load, select, analyse, and the document of each outcome.

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/cli/document_header.hpp"
#include "corvalith/cli/results_json.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header.hpp"
#include "handlers.hpp"

namespace corvalith::cli {

CommandOutput run_analyze(const std::string& path, const CaseArgs& args, bool summary) {
  auto project = io::load_project(path);
  if (!project) {
    // The project's own theory is unknown here: only an explicit request counts.
    const core::AnalysisOrder asked = args.theory.value_or(core::AnalysisOrder::FirstOrder);
    return load_failure_output(analysis_document_header("failed", asked, std::nullopt, {}), project.error());
  }
  const core::Model& model = project->model;
  const core::AnalysisOrder order = args.theory.value_or(model.analysis.order);
  const auto failed_header = [&](const std::vector<core::Diagnostic>& diagnostics) {
    return analysis_document_header("failed", order, model.revision, diagnostics);
  };

  const auto selected = select_cases(model, args);
  if (!selected) return failure_output(failed_header({}), {}, selected.error(), ExitStatus::Unusable);

  const auto results = analysis::analyze_static(model, selected->load_cases, selected->combinations, order);
  if (!results) {
    const std::vector<core::Diagnostic> diagnostics = analysis::analysis_error_diagnostics(results.error());
    return failure_output(failed_header(diagnostics), diagnostics, analysis::fmt_analysis_error(results.error()),
                          ExitStatus::Failed);
  }
  CommandOutput output;
  output.document = analysis_results_document(model, order, *results, summary);
  return output;
}

}  // namespace corvalith::cli
