// Parse, validate, first-order analysis of every active load case and every
// combination, and the full and summary documents or the failure document.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/documents/document_header.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/documents/results_json.hpp"
#include "corvalith/io/project_loader.hpp"
#include "fuzz_oracle.hpp"
#include "model_bounds.hpp"

// Input that does not parse or exceeds the size bounds ends early with 0. Any other model is
// analysed, and both the failed and the successful outcome must yield a non-empty document. A
// broken expectation aborts through fuzz::require, so a normal return means that every check
// reached has held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith;
  auto project = io::parse_project(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!project) return 0;
  core::Model& model = project->model;
  // A model with 41 nodes is skipped, one with 40 goes on. The call also caps settings inside the
  // model, so it comes before validation and analysis.
  if (!fuzz::bound_model(model)) return 0;
  const auto cases = fuzz::active_cases(model);
  const auto combos = fuzz::combinations(model);
  // Errors found here do not stop the run: the analysis must cope with an invalid model, and the
  // diagnostics are consulted only if it succeeds.
  const auto diagnostics = core::validate_for_analysis(model, cases, combos);

  auto results = analysis::analyze_static(model, cases, combos, core::AnalysisOrder::FirstOrder);
  if (!results) {
    const auto entries = analysis::analysis_error_diagnostics(results.error());
    const std::string message = analysis::fmt_analysis_error(results.error());
    fuzz::require(!message.empty(), "an analysis error without a text");
    const auto document =
        documents::analysis_error_document(core::AnalysisOrder::FirstOrder, model.revision, entries, message);
    fuzz::require(!documents::pretty_json(document).empty(), "an empty failure document");
    return 0;
  }
  fuzz::require(!core::has_errors(diagnostics), "an analysis succeeded on a model with validation errors");
  // Three active cases need three entries; combination results sit in a map of their own.
  fuzz::require(results->results.size() == cases.size(), "a requested load case has no result");
  for (bool summary : {false, true}) {
    const auto document =
        documents::analysis_results_document(model, core::AnalysisOrder::FirstOrder, *results, summary);
    fuzz::require(!documents::pretty_json(document).empty(), "an empty analysis document");
  }
  return 0;
}
