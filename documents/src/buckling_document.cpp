// The buckling handler and its document.

#include "corvalith/documents/buckling_document.hpp"

#include <cstddef>
#include <string>

#include "buckling_document_internal.hpp"
#include "case_selection_internal.hpp"
#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header_internal.hpp"
#include "results_json_internal.hpp"

namespace corvalith::documents {
namespace {

// Runs an elastic buckling analysis for one load case or combination and builds its JSON document.
// run_buckling loads, selects and analyses, and leaves at the first failure with a document that
// has the same header keys as a successful one. On success buckling_result_document starts from
// that header, then overwrites its empty mode list and fixed note with the real ones. The rows
// keep the order of the result, so a mode's number is its position counted from 1.
constexpr const char* kModeNote =
    "Mode displacements are normalized (largest nodal translation 1) and dimensionless; the modes belong to "
    "the perfect structure.";

// The note of a result: the fixed text, then what the count proves of a list shorter than asked
// and which load factors the conditioning leaves uncertain beyond 1e-9, with their figures.
std::string result_note(const analysis::BucklingResult& result) {
  std::string note = kModeNote;
  if (result.rounded_compression) {
    note += " Compressive axial forces up to " + core::scientific_number(result.rounded_compression->largest, 3) +
            " N lie at the rounding level of the reference state's forces (" +
            core::scientific_number(result.rounded_compression->force_scale, 3) +
            " N) and count as zero: no member is in compression.";
  }
  // The sentence is added only when the list is short and a bound is present; a short list without
  // a bound gets no claim. With no modes at all the text says "no positive" factor, otherwise "no
  // further" one.
  if (result.factor_count.short_list && result.factor_count.below) {
    const std::string bound = core::exponent_number(*result.factor_count.below);
    note += result.modes.empty() ? " There is no positive critical load factor below " + bound + "."
                                 : " There is no further critical load factor below " + bound + ".";
  }
  // Both lists grow in the same pass, so the n-th figure belongs to the n-th mode number. If modes
  // 1 and 3 are uncertain, `numbers` becomes "1, 3" and `figures` holds their two values in that
  // order.
  std::string numbers;
  std::string figures;
  std::size_t uncertain = 0;
  for (std::size_t i = 0; i < result.modes.size(); ++i) {
    // The negated comparison also skips a NaN uncertainty, which a test for `<= 0.0` would let
    // through.
    if (!(result.modes[i].uncertainty > 0.0)) continue;
    // The separator depends on the modes listed so far, not on `i`, so skipping mode 1 leaves no
    // leading comma.
    const std::string separator = uncertain == 0 ? "" : ", ";
    numbers += separator + std::to_string(i + 1);
    figures += separator + core::scientific_number(result.modes[i].uncertainty, 1);
    ++uncertain;
  }
  if (uncertain == 1) {
    note += " The load factor of mode " + numbers + " is resolved only to a relative " + figures +
            " by the conditioning of the stiffness.";
  } else if (uncertain > 1) {
    note += " The load factors of modes " + numbers + " are resolved only to a relative " + figures +
            " in turn by the conditioning of the stiffness.";
  }
  return note;
}

// The kind of the source decides the key names, so a reader can tell a load case from a
// combination by the keys alone. A failed lookup gives a null name and keeps the id. The nested
// braces become a JSON object because each inner pair starts with a string.
nlohmann::json source_json(const core::Model& model, const analysis::ResultSource& source) {
  if (source.kind == analysis::ResultSourceKind::LoadCase) {
    const auto load_case = core::get_load_case(model, source.id);
    return {{"load_case_id", source.id},
            {"load_case_name", load_case ? nlohmann::json((*load_case)->name) : nlohmann::json(nullptr)}};
  }
  const auto combination = core::get_load_combination(model, source.id);
  return {{"load_combination_id", source.id},
          {"load_combination_name", combination ? nlohmann::json((*combination)->name) : nlohmann::json(nullptr)}};
}

}  // namespace

// Success and failure documents both start here, which keeps their common keys equal. The internal
// force convention is left out.
nlohmann::json buckling_document_header(std::string_view status, std::optional<std::uint64_t> model_revision,
                                        const std::vector<core::Diagnostic>& diagnostics) {
  nlohmann::json doc =
      document_header(status, "elastic_buckling_2d", model_revision, diagnostics, ForceConvention::Omitted);
  doc["note"] = kModeNote;
  // Set to an empty array so that a failure document has a list here rather than no key.
  doc["modes"] = nlohmann::json::array();
  return doc;
}

// The diagnostics are used twice, in the header and for the message lines. `status` is cast back
// to ExitStatus, so it has to be the number of one of its values, as exit_code gives.
CommandOutput buckling_error_document(std::optional<std::uint64_t> model_revision,
                                      const std::vector<core::Diagnostic>& diagnostics, const std::string& message,
                                      std::uint8_t status) {
  return failure_output(buckling_document_header("failed", model_revision, diagnostics), diagnostics, message,
                        static_cast<ExitStatus>(status));
}

nlohmann::json buckling_mode_json(const std::vector<analysis::BucklingMode>& modes) {
  nlohmann::json rows = nlohmann::json::array();
  // Counted in step with the loop; result_note numbers the modes as index plus 1, so the two must
  // agree for the note to point at the right row.
  std::uint64_t number = 0;
  for (const analysis::BucklingMode& mode : modes) {
    ++number;
    rows.push_back({{"displacements", mode_displacement_row_json(mode.displacements)},
                    {"load_factor", json_quantity(mode.load_factor)},
                    {"mode", number},
                    {"residual", json_quantity(mode.residual)}});
  }
  return rows;
}

nlohmann::json mode_displacement_row_json(const analysis::ResultMap<analysis::NodalDisplacement>& displacements) {
  // A mode's nodal values have the same shape as a static result's.
  return displacement_row_json(displacements);
}

nlohmann::json reference_axial_force_row_json(const analysis::BucklingResult& result) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& [member, n] : result.reference_axial_forces) {
    rows.push_back({{"member", member}, {"n", json_quantity(n)}});
  }
  return rows;
}

// The warnings of a successful analysis appear as the document's diagnostics.
nlohmann::json buckling_result_document(const core::Model& model, const analysis::BucklingResult& result) {
  nlohmann::json doc = buckling_document_header("success", model.revision, result.warnings);
  doc["source"] = source_json(model, result.source);
  doc["member_subdivisions"] = static_cast<std::uint64_t>(result.member_subdivisions);
  doc["reference_axial_forces"] = reference_axial_force_row_json(result);
  doc["modes"] = buckling_mode_json(result.modes);
  // Replaces the fixed header note; result_note starts with that same text, so nothing of it is
  // lost.
  doc["note"] = result_note(result);
  return doc;
}

// Failures to load or select end with the status Unusable, a failed analysis with Failed. Only the
// load failure has no model revision to report.
CommandOutput run_buckling(const std::string& path, const CaseArgs& args, std::uint32_t modes) {
  auto project = io::load_project(path);
  if (!project) return load_failure_output(buckling_document_header("failed", std::nullopt, {}), project.error());
  // A reference into `project`, which therefore has to live until the document is built.
  const core::Model& model = project->model;

  const auto selection = select_single_case(model, args);
  if (!selection) {
    return buckling_error_document(model.revision, {}, selection.error(), exit_code(ExitStatus::Unusable));
  }

  // The document lists each mode's nodal displacements, never its member shapes.
  const auto result = analysis::analyze_buckling(model, selection->kind, selection->id, modes,
                                                 analysis::BucklingModeContents::NodesOnly);
  if (!result) {
    return buckling_error_document(model.revision, analysis::analysis_error_diagnostics(result.error()),
                                   analysis::fmt_analysis_error(result.error()), exit_code(ExitStatus::Failed));
  }
  CommandOutput output;
  output.document = buckling_result_document(model, *result);
  return output;
}

}  // namespace corvalith::documents
