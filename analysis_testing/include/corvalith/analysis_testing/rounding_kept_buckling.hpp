// The buckling pencil of a load combination with every axial force of its reference state kept,
// rounding or not, where the analysis counts forces at the rounding level as zero: through it the
// tests hold the eigen searches to the ill-conditioned pencils such forces make.
#pragma once

#include <cstddef>
#include <vector>

#include "corvalith/core/model.hpp"
#include "corvalith/fem/linearised_buckling.hpp"

namespace corvalith::analysis_testing {

/// The eigenpairs of the combination about its first-order reference state on the model
/// subdivided as its settings ask, with a force scale of 0 so that no axial force counts as
/// rounding; the mode vectors only. Empty when any step fails.
std::vector<fem::BucklingEigenpair> rounding_kept_eigenpairs(const core::Model& model, core::Id combination,
                                                             std::size_t modes);

}  // namespace corvalith::analysis_testing
