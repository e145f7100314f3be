// The buckling document in its success and failure forms, and its rows.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/command_output.hpp"

namespace corvalith::documents {

/// The keys every buckling document has, with an empty `modes` list.
nlohmann::json buckling_document_header(std::string_view status, std::optional<std::uint64_t> model_revision,
                                        const std::vector<core::Diagnostic>& diagnostics);

/// The failure document with `error`, the message lines of the failure and the given status.
CommandOutput buckling_error_document(std::optional<std::uint64_t> model_revision,
                                      const std::vector<core::Diagnostic>& diagnostics, const std::string& message,
                                      std::uint8_t status);

/// One {displacements, load_factor, mode, residual} per mode, numbered from 1.
nlohmann::json buckling_mode_json(const std::vector<analysis::BucklingMode>& modes);

/// One {node, rz, ux, uy} per node of a mode, ascending id.
nlohmann::json mode_displacement_row_json(const analysis::ResultMap<analysis::NodalDisplacement>& displacements);

/// One {member, n} per member of the reference state, ascending id.
nlohmann::json reference_axial_force_row_json(const analysis::BucklingResult& result);

/// The whole success document of a result, the source names looked up in the model.
nlohmann::json buckling_result_document(const core::Model& model, const analysis::BucklingResult& result);

}  // namespace corvalith::documents
