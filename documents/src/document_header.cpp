// The shared pieces of every result document: header, diagnostics, failure form.

#include "corvalith/documents/document_header.hpp"

#include "corvalith/io/project_loader.hpp"
#include "document_header_internal.hpp"

namespace corvalith::documents {

// Builds the parts that result documents share. document_header makes the common keys,
// analysis_document_header adds the empty result lists of a static analysis, and failure_output
// turns such a header into a complete command output with error text, message lines and status.
// Diagnostics pass through diagnostic_json for the document and through error_lines for the
// messages.
nlohmann::json diagnostic_json(const core::Diagnostic& diagnostic) {
  nlohmann::json entry = nlohmann::json::object();
  entry["code"] = std::string(core::diagnostic_code_text(diagnostic.code));
  if (diagnostic.subject) {
    entry["entity"] = {{"id", diagnostic.subject->id},
                       {"kind", std::string(core::entity_kind_name(diagnostic.subject->kind))}};
  } else {
    // The key stays present as null, so readers need not test whether it exists.
    entry["entity"] = nullptr;
  }
  entry["message"] = diagnostic.message;
  entry["severity"] = diagnostic.severity == core::Severity::Error ? "error" : "warning";
  return entry;
}

nlohmann::json diagnostics_json(const std::vector<core::Diagnostic>& diagnostics) {
  // Starting from an array makes an empty list print as [] instead of null.
  nlohmann::json array = nlohmann::json::array();
  for (const core::Diagnostic& d : diagnostics) array.push_back(diagnostic_json(d));
  return array;
}

nlohmann::json document_header(std::string_view status, nlohmann::json analysis_type,
                               std::optional<std::uint64_t> model_revision,
                               const std::vector<core::Diagnostic>& diagnostics, ForceConvention convention) {
  nlohmann::json doc = nlohmann::json::object();
  doc["schema_version"] = std::uint64_t{1};
  doc["status"] = std::string(status);
  doc["analysis_type"] = std::move(analysis_type);
  // Without a revision, as when the project did not load, the key is written as null.
  doc["model_revision"] = model_revision ? nlohmann::json(*model_revision) : nlohmann::json(nullptr);
  doc["units"] = {{"angle", "rad"}, {"force", "N"}, {"length", "m"}, {"moment", "N*m"}};
  doc["sign_conventions"] = "global_right_handed_xy_ccw_positive";
  // When the convention is omitted the key is absent, not null.
  if (convention == ForceConvention::Included) {
    doc["internal_force_convention"] = "N_tension_positive; M_positive_compresses_local_+y; V_equals_dM_dx";
  }
  doc["diagnostics"] = diagnostics_json(diagnostics);
  return doc;
}

// Every order other than SecondOrder is reported as linear.
std::string_view static_analysis_type(core::AnalysisOrder order) {
  return order == core::AnalysisOrder::SecondOrder ? "second_order_static_2d" : "linear_static_2d";
}

// The header comes by value and is moved into the output, then gets its `error` key. That key
// holds `message` even when the printed lines show the diagnostics instead.
CommandOutput failure_output(nlohmann::json failed_header, const std::vector<core::Diagnostic>& diagnostics,
                             const std::string& message, ExitStatus status) {
  CommandOutput output;
  output.document = std::move(failed_header);
  output.document["error"] = message;
  output.messages = error_lines(diagnostics, message);
  output.status = exit_code(status);
  return output;
}

// A file that did not load has no diagnostics to list, so the display text of the error is the
// only message line.
CommandOutput load_failure_output(nlohmann::json failed_header, const io::ProjectFileError& error) {
  CommandOutput output =
      failure_output(std::move(failed_header), {}, io::project_file_error_display(error), ExitStatus::Unusable);
  // An oversized project file sets this flag, although the document itself is still filled in.
  output.command_line_writes_no_document = io::is_oversized_project_file(error);
  return output;
}

nlohmann::json analysis_document_header(std::string_view status, core::AnalysisOrder order,
                                        std::optional<std::uint64_t> model_revision,
                                        const std::vector<core::Diagnostic>& diagnostics) {
  nlohmann::json doc =
      document_header(status, static_analysis_type(order), model_revision, diagnostics, ForceConvention::Included);
  // Both lists exist from the start, so a failed document has them too, only empty.
  doc["results"] = nlohmann::json::array();
  doc["combination_results"] = nlohmann::json::array();
  return doc;
}

nlohmann::json analysis_error_document(core::AnalysisOrder order, std::optional<std::uint64_t> model_revision,
                                       const std::vector<core::Diagnostic>& diagnostics, const std::string& message) {
  nlohmann::json doc = analysis_document_header("failed", order, model_revision, diagnostics);
  doc["error"] = message;
  return doc;
}

// Diagnostics replace the message rather than follow it. With two diagnostics there are two lines
// and `message` is not among them; with none there is the single line "error: " plus the message.
std::vector<std::string> error_lines(const std::vector<core::Diagnostic>& diagnostics, const std::string& message) {
  std::vector<std::string> lines;
  if (diagnostics.empty()) {
    lines.push_back("error: " + message);
    return lines;
  }
  for (const core::Diagnostic& d : diagnostics) lines.push_back(core::diagnostic_display(d));
  return lines;
}

}  // namespace corvalith::documents
