// The analysis error of a finite-element failure, named in the members of the given model.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model_error.hpp"
#include "corvalith/fem/fem_error.hpp"

namespace corvalith::analysis {

/// `Fem` of an error on the subdivided model: member ids of part members mapped back to
/// their members, and internal nodes named by their member and position along it.
AnalysisError fem_error_to_analysis_error(const ResultSource& subject, const PartMap& parts,
                                          const core::Model& subdivided, fem::FemError error);

}  // namespace corvalith::analysis
