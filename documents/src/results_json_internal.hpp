// The rows and bodies of the analysis document, as trees for the other documents and tests.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/documents/results_json.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {

/// The warnings of every result, load cases first, each distinct diagnostic once in first order.
std::vector<core::Diagnostic> gathered_warnings(const analysis::AnalysisResults& results);

/// A `results` row: the body plus `load_case_id` and `load_case_name` (null when unknown).
nlohmann::json load_case_result_json(const core::Model& model, core::Id id, const analysis::CaseResult& result,
                                     bool summary);

/// A `combination_results` row: the body plus id, name and `factors` (both null when unknown).
nlohmann::json load_combination_result_json(const core::Model& model, core::Id id, const analysis::CaseResult& result,
                                            bool summary);

/// {factor, load_case_id}.
nlohmann::json combination_factor_json(const core::CombinationFactor& factor);

/// The full body of one result.
nlohmann::json case_result_json(const analysis::CaseResult& result);

/// One {node, rz, ux, uy} per node, ascending id; a missing component is null.
nlohmann::json displacement_row_json(const analysis::ResultMap<analysis::NodalDisplacement>& displacements);

/// One {mz, node, rx, ry} per node, ascending id; a missing component is null.
nlohmann::json reaction_row_json(const std::map<core::Id, analysis::NodalReaction>& reactions);

/// One member end force object per member, ascending id.
nlohmann::json member_end_forces_row_json(const analysis::ResultMap<analysis::MemberEndForces>& forces);

/// One member result entry per member diagram, with the member result when there is one.
nlohmann::json member_extrema_row_json(const analysis::CaseResult& result);

/// {end, local, member, start}.
nlohmann::json member_end_forces_json(core::Id member, const analysis::MemberEndForces& forces);

/// {m, n, v}.
nlohmann::json end_forces_json(double n, double v, double m);

/// The written fields of a load balance.
nlohmann::json equilibrium_json(const analysis::LoadBalance& balance);

}  // namespace corvalith::documents
