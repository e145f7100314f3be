// The validate handler: a project's findings as text lines or as a JSON document.

#include <fmt/format.h>

#include "corvalith/cli/document_header.hpp"
#include "corvalith/cli/json_text.hpp"
#include "corvalith/core/line_text.hpp"
#include "corvalith/core/utf8.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header.hpp"
#include "handlers.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {
namespace {

struct Counts {
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
};

Counts count_by_severity(const std::vector<core::Diagnostic>& diagnostics) {
  Counts counts;
  for (const core::Diagnostic& d : diagnostics) {
    if (d.severity == core::Severity::Error) {
      ++counts.errors;
    } else {
      ++counts.warnings;
    }
  }
  return counts;
}

int run_validate_text(const std::string& path) {
  auto project = io::load_project(path);
  if (!project) {
    print_message_line("error: " + io::project_file_error_display(project.error()));
    return exit_code(ExitStatus::Unusable);
  }
  const std::vector<core::Diagnostic> diagnostics = core::validate_model(project->model);
  const bool invalid = core::has_errors(diagnostics);
  const Counts counts = count_by_severity(diagnostics);
  // User texts in a diagnostic or the path must not break their line.
  std::string text;
  for (const core::Diagnostic& d : diagnostics) text += core::single_line_text(core::diagnostic_display(d)) + '\n';
  text += fmt::format("{}: {} ({} error{}, {} warning{})\n", core::single_line_text(core::lossy_utf8(path)),
                      invalid ? "INVALID" : "valid", counts.errors, counts.errors == 1 ? "" : "s", counts.warnings,
                      counts.warnings == 1 ? "" : "s");
  return print_product(text, exit_code(invalid ? ExitStatus::Failed : ExitStatus::Success));
}

}  // namespace

CommandOutput validation_document(const std::string& path) {
  CommandOutput output;
  nlohmann::json doc = nlohmann::json::object();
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
  const Counts counts = count_by_severity(diagnostics);
  const bool invalid = core::has_errors(diagnostics);
  doc["diagnostics"] = diagnostics_json(diagnostics);
  doc["errors"] = counts.errors;
  doc["warnings"] = counts.warnings;
  doc["valid"] = !invalid;
  output.document = std::move(doc);
  output.status = exit_code(invalid ? ExitStatus::Failed : ExitStatus::Success);
  return output;
}

int run_validate(const std::string& path, bool json) {
  if (!json) return run_validate_text(path);
  // Unlike the analysis commands, the document comes before the message lines.
  CommandOutput output = validation_document(path);
  const int status = print_product(pretty_json(output.document) + '\n', output.status);
  for (const std::string& line : output.messages) print_message_line(line);
  return status;
}

}  // namespace corvalith::cli
