// The subdivided copy of a model that second-order and buckling analyses work
// on: every member that bends is split into equal parts joined at new nodes.
#pragma once

#include <cstdint>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"

namespace corvalith::analysis {

struct RefinedModel {
  PartMap parts;      ///< every member of the given model to its parts, start to end; the first is itself
  core::Model model;  ///< the subdivided copy
};

/// Splits every member that is not an axial bar into n equal parts (none when n <= 1), with its loads.
core::Expected<RefinedModel, core::ModelError> refine_model(const core::Model& model,
                                                            std::uint32_t member_subdivisions);

}  // namespace corvalith::analysis
