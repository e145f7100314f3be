// The member query: exact forces and displacements at stations along one
// member for one load case or combination, with its extremes and zero crossings.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "case_selection.hpp"
#include "command_output.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::cli {

/// Evenly spaced stations, both ends included.
struct StationSamples {
  std::uint64_t count = 11;
};

/// Stations at the given positions, in m or (normalized) as fractions of the length.
struct StationPositions {
  std::vector<double> positions;
  bool normalized = false;
};

using StationRequest = std::variant<StationSamples, StationPositions>;

/// The member, the load case or combination with the theory, and the stations.
struct MemberQueryArgs {
  core::Id member = 0;
  CaseArgs cases;
  StationRequest stations = StationSamples{};
};

/// Loads, checks the member, selects, analyses the selection alone and answers.
CommandOutput run_query_member(const std::string& path, const MemberQueryArgs& args);

/// The keys of every member query document, with an empty `stations` list; no analysis kind writes null.
nlohmann::json member_query_document_header(std::string_view status, std::optional<core::AnalysisOrder> kind,
                                            std::optional<std::uint64_t> model_revision,
                                            const std::vector<core::Diagnostic>& diagnostics);

/// The failure document with `error`, the message lines of the failure and the given status.
CommandOutput member_query_error_document(std::optional<core::AnalysisOrder> kind,
                                          std::optional<std::uint64_t> model_revision,
                                          const std::vector<core::Diagnostic>& diagnostics, const std::string& message,
                                          std::uint8_t status);

/// The station positions in m along a member of the given length, or the refusal text.
core::Expected<std::vector<double>, std::string> station_positions(const StationRequest& request, double length);

/// One requested position checked against the member and turned into m, or the refusal text.
core::Expected<double, std::string> check_station_position(double position, double length, bool normalized);

/// One station object per position, from the member's result and diagrams.
nlohmann::json station_row_json(const std::vector<double>& positions, const analysis::MemberResult& result,
                                const analysis::MemberDiagrams& diagrams, double length);

}  // namespace corvalith::cli
