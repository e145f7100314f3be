// The analyze command: the analysis document written as it is made, never held whole.

#include <optional>
#include <string>

#include "corvalith/documents/analyze_request.hpp"
#include "corvalith/documents/case_selection.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/documents/results_json.hpp"
#include "handlers.hpp"
#include "heap_tuning.hpp"
#include "json_output.hpp"

namespace corvalith::cli {

using documents::CaseArgs;
using documents::exit_code;
using documents::ExitStatus;
using documents::JsonStreamWriter;
using documents::write_analysis_results_document;

int run_analyze_command(const std::string& path, const CaseArgs& args, bool summary,
                        const std::optional<std::string>& output_path) {
  tune_heap_for_one_run();
  const documents::AnalysedProject analysed = documents::analyse_project(path, args);
  if (analysed.failure) return emit_json_output(*analysed.failure, output_path);
  // A full document can be many times the size of the model: it is never held whole.
  return emit_streamed_json(
      [&](JsonStreamWriter& writer) {
        write_analysis_results_document(writer, analysed.project.model, analysed.order, analysed.results, summary);
      },
      exit_code(ExitStatus::Success), output_path);
}

}  // namespace corvalith::cli
