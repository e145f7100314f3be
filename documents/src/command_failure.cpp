// The failure records of the export builders.
#include "corvalith/documents/command_failure.hpp"

#include "command_failure_internal.hpp"
#include "corvalith/core/diagnostic.hpp"

namespace corvalith::documents {

// Builds the failure records of the exports, made of message lines and a status.
// drawing_analysis_failure prefers one line per diagnostic and falls back to command_failure when
// the error has none, so the record has at least one line either way.
CommandFailure command_failure(std::string_view message, std::uint8_t status) {
  CommandFailure failure;
  failure.lines.push_back("error: " + std::string(message));
  failure.status = status;
  return failure;
}

CommandFailure drawing_analysis_failure(const analysis::AnalysisError& error) {
  const std::vector<core::Diagnostic> diagnostics = analysis::analysis_error_diagnostics(error);
  if (diagnostics.empty()) return command_failure("analysis failed: " + analysis::fmt_analysis_error(error), 1);
  CommandFailure failure;
  // The same status as in the fallback above.
  failure.status = 1;
  for (const core::Diagnostic& diagnostic : diagnostics) failure.lines.push_back(core::diagnostic_display(diagnostic));
  return failure;
}

}  // namespace corvalith::documents
