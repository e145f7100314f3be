// The analysis chapter: how the results were computed and what to trust of them.
#include "chapters/analysis.hpp"

#include <algorithm>

#include "chapters/results.hpp"
#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/number_text.hpp"

namespace corvalith::report {
namespace {

// Writes the chapter in the order theory, equilibrium verdict, notices about absent or stale
// results, model warnings. Two lists of result sets drive it: the equilibrium note and the "no
// current results" notice look at `current`, while the warnings are gathered from `all`, so a
// warning can appear even when its result is not reported. The stale counts come ready from the
// caller and are only printed. Nothing here can fail; each helper just appends to the body.
void second_order_settings_table(DocumentBody& body, const core::SecondOrderSettings& settings) {
  ReportTableData table;
  table.header = {"Second-order parameter", "Value"};
  table.right_aligned = {false, true};
  table.rows = {
      {"Maximum iterations", std::to_string(settings.max_iterations)},
      {"Displacement tolerance (relative)", core::exponent_number(settings.displacement_tolerance)},
      {"Residual tolerance (relative)", core::exponent_number(settings.residual_tolerance)},
      {"Internal parts per frame member", std::to_string(settings.member_subdivisions)},
  };
  write_report_table(body, table);
}

// The equilibrium note holds only when it is true of every reported result, and
// claims nothing when no result is reported: no check ran then.
void equilibrium_note(DocumentBody& body, const core::Model& model,
                      const std::vector<const analysis::CaseResult*>& current) {
  if (current.empty()) return;
  std::string failed;
  // `failed` serves as both the list of titles and the flag: one failing result is enough to
  // replace the passing note for the whole set. Two failures titled A and B give "A, B", while
  // results that pass are not named.
  for (const analysis::CaseResult* result : current) {
    if (analysis::load_balance_passed(result->equilibrium)) continue;
    if (!failed.empty()) failed += ", ";
    failed += result_set_title(model, result->source);
  }
  if (failed.empty()) {
    styled_paragraph(body, "Normal",
                     "Each result passed the post-solve equilibrium check (global force and moment balance of "
                     "applied loads and reactions, and the algebraic residual of the solved equations) before it "
                     "was reported.");
  } else {
    styled_paragraph(body, "Warning",
                     "The post-solve equilibrium check (global force and moment balance of applied loads and "
                     "reactions, and the algebraic residual of the solved equations) failed for: " +
                         failed + ". Do not rely on these results.");
  }
}

}  // namespace

// Repeats matter to the caller: several load cases can carry the same warning, and
// chapter_analysis removes the duplicates itself.
std::vector<std::string> warning_lines(const std::vector<const analysis::CaseResult*>& result_sets) {
  std::vector<std::string> lines;
  for (const analysis::CaseResult* result : result_sets) {
    for (const core::Diagnostic& warning : result->warnings) lines.push_back(core::diagnostic_display(warning));
  }
  return lines;
}

void chapter_analysis(DocumentBody& body, const ReportContext& context,
                      const std::vector<const analysis::CaseResult*>& all,
                      const std::vector<const analysis::CaseResult*>& current, std::size_t stale_result_sets,
                      std::size_t stale_buckling_results) {
  const bool second_order = context.model.analysis.order == core::AnalysisOrder::SecondOrder;
  heading_paragraph(body, 1, "Analysis");
  label_value_paragraph(
      body, "Theory: ", second_order ? "Second-order elastic (P-\u0394 and P-\u03B4)" : "First-order linear elastic");
  if (second_order) second_order_settings_table(body, context.model.analysis.second_order);
  equilibrium_note(body, context.model, current);
  // Tests `current` alone, so the notice also appears when results exist but none of them is
  // current; the stale count below then tells the reader why.
  if (current.empty()) {
    styled_paragraph(body, "Warning",
                     "No current analysis results: the result chapters are omitted. Run the analysis and export the "
                     "report again.");
  }
  if (stale_result_sets > 0) {
    styled_paragraph(
        body, "Warning",
        std::to_string(stale_result_sets) + " result(s) belong to an earlier model revision and are not reported.");
  }
  if (stale_buckling_results > 0) {
    styled_paragraph(body, "Warning",
                     std::to_string(stale_buckling_results) +
                         " buckling result(s) belong to an earlier model revision and are not reported.");
  }
  styled_paragraph(body, "Heading2", "Model warnings");
  std::vector<std::string> lines = warning_lines(all);
  // std::unique drops only neighbouring equal lines, so the sort has to come first. It also makes
  // the printed order alphabetical and independent of the order of the result sets: B, A, B
  // becomes A, B.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  if (lines.empty()) styled_paragraph(body, "Normal", "Validation reported no warnings.");
  for (const std::string& line : lines) styled_paragraph(body, "Normal", line);
}

}  // namespace corvalith::report
