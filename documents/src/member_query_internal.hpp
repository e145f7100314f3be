// The member query's document header and failure form, and its stations checked and written.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/command_output.hpp"
#include "corvalith/documents/member_query.hpp"

namespace corvalith::documents {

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

}  // namespace corvalith::documents
