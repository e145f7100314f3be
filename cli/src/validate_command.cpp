#include <fmt/format.h>

#include <iostream>

#include "corvalith/cli/document_header.hpp"
#include "corvalith/cli/handlers.hpp"
#include "corvalith/cli/json_text.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "corvalith/io/project_loader.hpp"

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
    std::cerr << "error: " << io::project_file_error_display(project.error()) << '\n';
    return exit_code(ExitStatus::Unusable);
  }
  const std::vector<core::Diagnostic> diagnostics = core::validate_model(project->model);
  const bool invalid = core::has_errors(diagnostics);
  const Counts counts = count_by_severity(diagnostics);
  for (const core::Diagnostic& d : diagnostics) std::cout << core::diagnostic_display(d) << '\n';
  std::cout << fmt::format("{}: {} ({} error{}, {} warning{})\n", io::lossy_utf8(path), invalid ? "INVALID" : "valid",
                           counts.errors, counts.errors == 1 ? "" : "s", counts.warnings,
                           counts.warnings == 1 ? "" : "s");
  std::cout.flush();
  return exit_code(invalid ? ExitStatus::Failed : ExitStatus::Success);
}

}  // namespace

CommandOutput validation_document(const std::string& path) {
  CommandOutput output;
  nlohmann::json doc = nlohmann::json::object();
  doc["file"] = io::lossy_utf8(path);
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
  std::cout << pretty_json(output.document) << '\n';
  std::cout.flush();
  for (const std::string& line : output.messages) std::cerr << line << '\n';
  return output.status;
}

}  // namespace corvalith::cli
