// The one failure value of every analysis entry, its display text and its
// coded diagnostics.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model_error.hpp"
#include "corvalith/fem/fem_error.hpp"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace corvalith::analysis {

/// An internal node of a subdivided member: the member and the distance from its start (m).
struct SubdivisionPoint {
  core::Id member = 0;
  double position = 0.0;
};

/// Why an analysis gave no result.
struct AnalysisError {
  struct EquilibriumFailed {
    ResultSource source;
    LoadBalance balance;
  };
  struct ValidationFailed {
    std::vector<core::Diagnostic> diagnostics;  ///< the whole validation output
  };
  struct Fem {
    std::optional<ResultSource> subject;  ///< none when the model as a whole failed
    fem::FemError error;
    std::map<core::Id, SubdivisionPoint> subdivision_points = {};  ///< internal nodes of a subdivided model
  };
  struct SubdivisionFailed {
    core::ModelError error;
  };

  std::variant<EquilibriumFailed, ValidationFailed, Fem, SubdivisionFailed> kind;
};

/// Member id to the ids of its part members, from its start to its end.
using PartMap = std::map<core::Id, std::vector<core::Id>>;

/// The one-line display text of the error.
std::string fmt_analysis_error(const AnalysisError& error);

/// The diagnostics that describe the error: the validation's, or one ERROR.
std::vector<core::Diagnostic> analysis_error_diagnostics(const AnalysisError& error);

}  // namespace corvalith::analysis

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
