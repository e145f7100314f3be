// Linearised elastic buckling of one load case or one load combination.
#pragma once

#include <cstdint>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::analysis {

/// What each mode of a buckling result holds beside its load factor and nodal displacements.
enum class BucklingModeContents : std::uint8_t {
  MemberShapes,  ///< every member's shape, which drawings and reports show
  NodesOnly,     ///< no member shapes: the nodal displacements are all a mode lists
};

/// The lowest critical load factors and their modes, with the model's member subdivisions.
core::Expected<BucklingResult, AnalysisError> analyze_buckling(
    const core::Model& model, ResultSourceKind kind, core::Id id, std::uint32_t modes,
    BucklingModeContents contents = BucklingModeContents::MemberShapes);

}  // namespace corvalith::analysis
