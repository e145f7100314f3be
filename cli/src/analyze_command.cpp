#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/cli/document_header.hpp"
#include "corvalith/cli/handlers.hpp"
#include "corvalith/cli/results_json.hpp"
#include "corvalith/io/project_loader.hpp"

namespace corvalith::cli {

CommandOutput run_analyze(const std::string& path, const CaseArgs& args, bool summary) {
  CommandOutput output;
  auto project = io::load_project(path);
  if (!project) {
    // The project's own theory is unknown here: only an explicit request counts.
    const bool asked_second_order = args.theory == core::AnalysisOrder::SecondOrder;
    const std::string text = io::project_file_error_display(project.error());
    output.document = analysis_error_document(asked_second_order, std::nullopt, {}, text);
    output.messages = error_lines({}, text);
    output.status = 2;
    return output;
  }
  const core::Model& model = project->model;
  const bool second_order = args.theory.value_or(model.analysis.order) == core::AnalysisOrder::SecondOrder;

  const auto selected = select_cases(model, args);
  if (!selected) {
    output.document = analysis_error_document(second_order, model.revision, {}, selected.error());
    output.messages = error_lines({}, selected.error());
    output.status = 2;
    return output;
  }

  const auto results =
      analysis::analyze_static(model, selected->load_cases, selected->combinations, second_order);
  if (!results) {
    const std::vector<core::Diagnostic> diagnostics = analysis::analysis_error_diagnostics(results.error());
    const std::string text = analysis::fmt_analysis_error(results.error());
    output.document = analysis_error_document(second_order, model.revision, diagnostics, text);
    output.messages = error_lines(diagnostics, text);
    output.status = 1;
    return output;
  }
  output.document = analysis_results_document(model, second_order, *results, summary);
  return output;
}

}  // namespace corvalith::cli
