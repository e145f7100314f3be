// The validate handler: a project's findings as text lines or as a JSON document.

#include <fmt/format.h>

#include "corvalith/core/line_text.hpp"
#include "corvalith/core/utf8.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/documents/validation_document.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"
#include "handlers.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

using documents::count_by_severity;
using documents::DiagnosticCounts;
using documents::exit_code;
using documents::ExitStatus;
using documents::pretty_json;
using documents::validation_document;

namespace {

int run_validate_text(const std::string& path) {
  auto project = io::load_project(path);
  if (!project) {
    print_message_line("error: " + io::project_file_error_display(project.error()));
    return exit_code(ExitStatus::Unusable);
  }
  const std::vector<core::Diagnostic> diagnostics = core::validate_model(project->model);
  const bool invalid = core::has_errors(diagnostics);
  const DiagnosticCounts counts = count_by_severity(diagnostics);
  // User texts in a diagnostic or the path must not break their line.
  std::string text;
  for (const core::Diagnostic& d : diagnostics) text += core::single_line_text(core::diagnostic_display(d)) + '\n';
  text += fmt::format("{}: {} ({} error{}, {} warning{})\n", core::single_line_text(core::lossy_utf8(path)),
                      invalid ? "INVALID" : "valid", counts.errors, counts.errors == 1 ? "" : "s", counts.warnings,
                      counts.warnings == 1 ? "" : "s");
  return print_product(text, exit_code(invalid ? ExitStatus::Failed : ExitStatus::Success));
}

}  // namespace

int run_validate(const std::string& path, bool json) {
  if (!json) return run_validate_text(path);
  // Unlike the analysis commands, the document comes before the message lines.
  documents::CommandOutput output = validation_document(path);
  const int status = print_product(pretty_json(output.document) + '\n', output.status);
  for (const std::string& line : output.messages) print_message_line(line);
  return status;
}

}  // namespace corvalith::cli
