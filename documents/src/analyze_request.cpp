// The analyze request: load, select, analyse, and the document of each outcome.

#include "corvalith/documents/analyze_request.hpp"

#include <optional>
#include <utility>

#include "case_selection_internal.hpp"
#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/documents/results_json.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header_internal.hpp"

namespace corvalith::documents {

// Turns a project path and the case arguments into an analysis document, or into the failure
// output of the step that stopped. analyse_project loads, selects and analyses in that order and
// returns at the first failure with `failure` set. `results` is filled only when every step
// succeeds, so a caller has to test `failure` before reading it, as run_analyze does.
AnalysedProject analyse_project(const std::string& path, const CaseArgs& args) {
  AnalysedProject out;
  auto project = io::load_project(path);
  if (!project) {
    // The project's own theory is unknown here: only an explicit request counts.
    const core::AnalysisOrder asked = args.theory.value_or(core::AnalysisOrder::FirstOrder);
    out.failure = load_failure_output(analysis_document_header("failed", asked, std::nullopt, {}), project.error());
    return out;
  }
  // The project moves into `out` before `model` is bound, so the reference points at the project
  // being returned, not at the moved-from local.
  out.project = std::move(*project);
  const core::Model& model = out.project.model;
  const core::AnalysisOrder order = args.theory.value_or(model.analysis.order);
  out.order = order;
  // From here on the revision is known, so later failures carry it, while a load failure reports
  // null.
  const auto failed_header = [&](const std::vector<core::Diagnostic>& diagnostics) {
    return analysis_document_header("failed", order, model.revision, diagnostics);
  };

  const auto selected = select_cases(model, args);
  if (!selected) {
    out.failure = failure_output(failed_header({}), {}, selected.error(), ExitStatus::Unusable);
    return out;
  }

  auto results = analysis::analyze_static(model, selected->load_cases, selected->combinations, order);
  if (!results) {
    // The same diagnostics go into the document header and become the message lines.
    const std::vector<core::Diagnostic> diagnostics = analysis::analysis_error_diagnostics(results.error());
    out.failure = failure_output(failed_header(diagnostics), diagnostics, analysis::fmt_analysis_error(results.error()),
                                 ExitStatus::Failed);
    return out;
  }
  out.results = std::move(*results);
  return out;
}

CommandOutput run_analyze(const std::string& path, const CaseArgs& args, bool summary) {
  AnalysedProject analysed = analyse_project(path, args);
  if (analysed.failure) return std::move(*analysed.failure);
  CommandOutput output;
  output.document = analysis_results_document(analysed.project.model, analysed.order, analysed.results, summary);
  return output;
}

}  // namespace corvalith::documents
