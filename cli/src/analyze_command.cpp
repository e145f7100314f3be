// The analyze handler: load, select, analyse, and the document of each outcome.

#include <optional>
#include <utility>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/cli/document_header.hpp"
#include "corvalith/cli/results_json.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header.hpp"
#include "handlers.hpp"
#include "heap_tuning.hpp"
#include "results_json.hpp"

namespace corvalith::cli {

namespace {

// A finished analysis with what its document needs, or the failure document.
struct Analysed {
  std::optional<CommandOutput> failure;
  io::Project project;
  core::AnalysisOrder order = core::AnalysisOrder::FirstOrder;
  analysis::AnalysisResults results;
};

Analysed analyse(const std::string& path, const CaseArgs& args) {
  Analysed out;
  auto project = io::load_project(path);
  if (!project) {
    // The project's own theory is unknown here: only an explicit request counts.
    const core::AnalysisOrder asked = args.theory.value_or(core::AnalysisOrder::FirstOrder);
    out.failure = load_failure_output(analysis_document_header("failed", asked, std::nullopt, {}), project.error());
    return out;
  }
  out.project = std::move(*project);
  const core::Model& model = out.project.model;
  const core::AnalysisOrder order = args.theory.value_or(model.analysis.order);
  out.order = order;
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
    const std::vector<core::Diagnostic> diagnostics = analysis::analysis_error_diagnostics(results.error());
    out.failure = failure_output(failed_header(diagnostics), diagnostics, analysis::fmt_analysis_error(results.error()),
                                 ExitStatus::Failed);
    return out;
  }
  out.results = std::move(*results);
  return out;
}

}  // namespace

CommandOutput run_analyze(const std::string& path, const CaseArgs& args, bool summary) {
  Analysed analysed = analyse(path, args);
  if (analysed.failure) return std::move(*analysed.failure);
  CommandOutput output;
  output.document = analysis_results_document(analysed.project.model, analysed.order, analysed.results, summary);
  return output;
}

int run_analyze_command(const std::string& path, const CaseArgs& args, bool summary,
                        const std::optional<std::string>& output_path) {
  tune_heap_for_one_run();
  const Analysed analysed = analyse(path, args);
  if (analysed.failure) return emit_json_output(*analysed.failure, output_path);
  // A full document can be many times the size of the model: it is never held whole.
  return emit_streamed_json(
      [&](JsonStreamWriter& writer) {
        write_analysis_results_document(writer, analysed.project.model, analysed.order, analysed.results, summary);
      },
      exit_code(ExitStatus::Success), output_path);
}

}  // namespace corvalith::cli
