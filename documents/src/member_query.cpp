// The member query handler and its document.

#include "corvalith/documents/member_query.hpp"

#include <algorithm>
#include <cmath>

#include "case_selection_internal.hpp"
#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/limits.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/io/project_loader.hpp"
#include "document_header_internal.hpp"
#include "member_json.hpp"
#include "member_query_internal.hpp"

namespace corvalith::documents {
namespace {

// Failed marks an analysis that broke down or gave no result; Unusable marks a request that cannot
// be answered, such as an unknown member or a position outside it.
constexpr std::uint8_t kFailed = exit_code(ExitStatus::Failed);
constexpr std::uint8_t kUnusable = exit_code(ExitStatus::Unusable);

// Null stands both for a missing value and for one that is not finite.
nlohmann::json optional_value(const std::optional<double>& value) {
  return value ? json_quantity(*value) : nlohmann::json(nullptr);
}

// A function without crossings gives an empty array, not null.
nlohmann::json crossings_json(const fem::PiecewisePolynomial& f) {
  nlohmann::json list = nlohmann::json::array();
  for (double x : fem::polynomial_zero_crossings(f)) list.push_back(json_quantity(x));
  return list;
}

}  // namespace

// Success and failure documents both start here, so they share their leading keys. kind is empty
// when the project did not load, as the order is then unknown, and analysis_type becomes null.
nlohmann::json member_query_document_header(std::string_view status, std::optional<core::AnalysisOrder> kind,
                                            std::optional<std::uint64_t> model_revision,
                                            const std::vector<core::Diagnostic>& diagnostics) {
  nlohmann::json analysis_type = kind ? nlohmann::json(static_analysis_type(*kind)) : nlohmann::json(nullptr);
  nlohmann::json doc =
      document_header(status, std::move(analysis_type), model_revision, diagnostics, ForceConvention::Included);
  // Failure documents keep this empty list; a successful query replaces it with its rows.
  doc["stations"] = nlohmann::json::array();
  return doc;
}

CommandOutput member_query_error_document(std::optional<core::AnalysisOrder> kind,
                                          std::optional<std::uint64_t> model_revision,
                                          const std::vector<core::Diagnostic>& diagnostics, const std::string& message,
                                          std::uint8_t status) {
  // The status arrives as the number exit_code gave and is turned back into the enum here.
  return failure_output(member_query_document_header("failed", kind, model_revision, diagnostics), diagnostics, message,
                        static_cast<ExitStatus>(status));
}

// Accepts a position slightly outside the member and pulls it back to the nearer end, so that
// rounding in the input does not cause a refusal. On a 5 m member a normalized 0.5 gives 2.5, and
// 5.000000001 m gives exactly 5.
core::Expected<double, std::string> check_station_position(double position, double length, bool normalized) {
  const double limit = normalized ? 1.0 : length;
  const double scale = normalized ? length : 1.0;
  const char* unit = normalized ? "" : " m";
  // The tolerance grows with the limit but never falls below 1e-9: 5 m allows 5e-9, and 0.2 m
  // still allows 1e-9.
  const double tolerance = std::isnan(limit) ? 1e-9 : std::max(limit, 1.0) * 1e-9;
  // Written as a negated condition so that a NaN limit, for which comparisons are false, ends in
  // the refusal.
  if (!(std::isfinite(position) && position >= -tolerance && position <= limit + tolerance)) {
    return core::unexpected("position " + core::plain_number(position) + " is outside the member (0 to " +
                            core::plain_number(limit) + unit + ")");
  }
  // Scaled to metres first and clamped after, so the result never lies beyond the ends.
  return std::min(length, std::max(0.0, position * scale));
}

// Turns either form of request into positions in metres. A sample count out of range is adjusted
// silently, while a list that is empty or too long is refused.
core::Expected<std::vector<double>, std::string> station_positions(const StationRequest& request, double length) {
  std::vector<double> stations;
  if (const auto* samples = std::get_if<StationSamples>(&request)) {
    const std::uint64_t n =
        std::clamp<std::uint64_t>(samples->count, core::kMemberSamples.min, core::kMaxMemberStations);
    const double last = static_cast<double>(n - 1);
    // Evenly spaced, with the end appended as length itself so that no rounding can move it off
    // the member. For n = 5 and length 8 the stations are 0, 2, 4, 6 and 8.
    for (std::uint64_t i = 0; i + 1 < n; ++i) stations.push_back((static_cast<double>(i) * length) / last);
    stations.push_back(length);
    return stations;
  }
  const auto& given = std::get<StationPositions>(request);
  if (given.positions.empty() || given.positions.size() > core::kMaxMemberStations) {
    return core::unexpected("give 1 to " + std::to_string(core::kMaxMemberStations) + " positions");
  }
  // The first position outside the member refuses the whole request. Order and duplicates are
  // kept, so rows match the request one to one.
  for (double p : given.positions) {
    CORVALITH_TRY(x, check_station_position(p, length, given.normalized));
    stations.push_back(x);
  }
  return stations;
}

// Expects positions in metres that already lie on the member, as station_positions returns them. A
// diagram without a value at x writes null for that force only.
nlohmann::json station_row_json(const std::vector<double>& positions, const analysis::MemberResult& result,
                                const analysis::MemberDiagrams& diagrams, double length) {
  nlohmann::json rows = nlohmann::json::array();
  for (double x : positions) {
    const auto [u, w] = analysis::member_displacement_local_at(result, x);
    const auto [dx, dy] = analysis::member_displacement_global_at(result, x);
    // The point on the undeformed axis; displacements are not added. From start (1, 2) with cos
    // 0.6 and sin 0.8, x = 5 gives (4, 6).
    const double px = result.cos * x + result.start.x;
    const double py = result.sin * x + result.start.y;
    rows.push_back({{"global", {{"ux", json_quantity(dx)}, {"uy", json_quantity(dy)}}},
                    {"local", {{"u", json_quantity(u)}, {"v", json_quantity(w)}}},
                    {"m", optional_value(fem::polynomial_value_at(diagrams.m, x))},
                    {"n", optional_value(fem::polynomial_value_at(diagrams.n, x))},
                    {"position", nlohmann::json::array({json_quantity(px), json_quantity(py)})},
                    {"v", optional_value(fem::polynomial_value_at(diagrams.v, x))},
                    {"x", json_quantity(x)},
                    {"x_normalized", json_quantity(length > 0.0 ? x / length : 0.0)}});
  }
  return rows;
}

// Loads, checks the member and the selection, analyses, and only then builds the document. The
// cheap checks come first so that a wrong id costs no analysis.
CommandOutput run_query_member(const std::string& path, const MemberQueryArgs& args) {
  auto project = io::load_project(path);
  if (!project) {
    return load_failure_output(member_query_document_header("failed", std::nullopt, std::nullopt, {}), project.error());
  }
  const core::Model& model = project->model;
  // A theory given with the request wins over the order stored in the model.
  const core::AnalysisOrder kind = args.cases.theory.value_or(model.analysis.order);
  const std::string member_text = core::display_id(args.member);

  const auto member = core::get_member(model, args.member);
  if (!member)
    return member_query_error_document(kind, model.revision, {}, "no member has ID " + member_text, kUnusable);

  const auto selection = select_single_case(model, args.cases);
  if (!selection) return member_query_error_document(kind, model.revision, {}, selection.error(), kUnusable);
  const bool is_case = selection->kind == SelectionKind::LoadCase;

  std::vector<core::Id> cases;
  std::vector<core::Id> combinations;
  (is_case ? cases : combinations).push_back(selection->id);
  // One of the two lists holds the selected id and the other is empty, so nothing else is
  // analysed.
  const auto analysed = analysis::analyze_static(model, cases, combinations, kind);
  if (!analysed) {
    return member_query_error_document(kind, model.revision, analysis::analysis_error_diagnostics(analysed.error()),
                                       analysis::fmt_analysis_error(analysed.error()), kFailed);
  }

  // Cases and combinations have separate result maps, so the lookup has to follow the kind of
  // selection.
  const auto& results = is_case ? analysed->results : analysed->combination_results;
  const auto result = results.find(selection->id);
  const std::string no_result = "the analysis gave no result for member " + member_text;
  if (result == results.end()) return member_query_error_document(kind, model.revision, {}, no_result, kFailed);
  const analysis::CaseResult& case_result = result->second;
  const std::optional<analysis::MemberDiagrams> diagrams = case_result.member_diagrams.get(args.member);
  const std::optional<analysis::MemberResult> member_result = case_result.member_results.get(args.member);
  if (!diagrams || !member_result) return member_query_error_document(kind, model.revision, {}, no_result, kFailed);

  const double length = diagrams->length;
  const auto stations = station_positions(args.stations, length);
  // Checked after the analysis because the length comes from the diagrams.
  if (!stations) return member_query_error_document(kind, model.revision, {}, stations.error(), kUnusable);

  CommandOutput output;
  // A reference into output, so the assignments below fill the returned document directly.
  nlohmann::json& doc = output.document;
  doc = member_query_document_header("success", kind, model.revision, case_result.warnings);
  if (is_case) {
    const auto load_case = core::get_load_case(model, selection->id);
    doc["load_case_id"] = selection->id;
    doc["load_case_name"] = load_case ? nlohmann::json((*load_case)->name) : nlohmann::json(nullptr);
  } else {
    const auto combination = core::get_load_combination(model, selection->id);
    doc["load_combination_id"] = selection->id;
    doc["load_combination_name"] = combination ? nlohmann::json((*combination)->name) : nlohmann::json(nullptr);
  }
  doc["member"] = args.member;
  doc["start_node"] = (*member)->start_node;
  doc["end_node"] = (*member)->end_node;
  doc["length"] = json_quantity(length);
  doc["stations"] = station_row_json(*stations, *member_result, *diagrams, length);
  // The member result is known to exist here, so deflection is an object and not null.
  doc["extrema"] = member_result_json(args.member, *diagrams, &*member_result);
  doc["zero_crossings"] = {
      {"m", crossings_json(diagrams->m)}, {"n", crossings_json(diagrams->n)}, {"v", crossings_json(diagrams->v)}};
  return output;
}

}  // namespace corvalith::documents
