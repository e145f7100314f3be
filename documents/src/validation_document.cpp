// The validation document: a project's findings, counted by severity.

#include "corvalith/documents/validation_document.hpp"

#include "corvalith/core/utf8.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header_internal.hpp"

namespace corvalith::documents {

// Whatever is not an Error counts as a warning, so the two counts add up to the length of the
// list.
DiagnosticCounts count_by_severity(const std::vector<core::Diagnostic>& diagnostics) {
  DiagnosticCounts counts;
  for (const core::Diagnostic& d : diagnostics) {
    if (d.severity == core::Severity::Error) {
      ++counts.errors;
    } else {
      ++counts.warnings;
    }
  }
  return counts;
}

// Gives one of two shapes: a file that fails to load has load_error and no diagnostics, a loaded
// one has diagnostics and counts. Both carry file and valid.
CommandOutput validation_document(const std::string& path) {
  CommandOutput output;
  nlohmann::json doc = nlohmann::json::object();
  // A path may hold bytes that are not UTF-8, on which nlohmann's dump throws by default, so it is
  // converted first.
  doc["file"] = core::lossy_utf8(path);
  auto project = io::load_project(path);
  if (!project) {
    const std::string text = io::project_file_error_display(project.error());
    doc["load_error"] = text;
    doc["valid"] = false;
    output.document = std::move(doc);
    output.messages.push_back("error: " + text);
    output.status = exit_code(ExitStatus::Unusable);
    return output;
  }
  const std::vector<core::Diagnostic> diagnostics = core::validate_model(project->model);
  const DiagnosticCounts counts = count_by_severity(diagnostics);
  const bool invalid = core::has_errors(diagnostics);
  doc["diagnostics"] = diagnostics_json(diagnostics);
  doc["errors"] = counts.errors;
  doc["warnings"] = counts.warnings;
  doc["valid"] = !invalid;
  output.document = std::move(doc);
  // Warnings alone leave the model valid and the status Success; a loaded model with errors is
  // Failed, distinct from the Unusable of the load failure.
  output.status = exit_code(invalid ? ExitStatus::Failed : ExitStatus::Success);
  return output;
}

}  // namespace corvalith::documents
