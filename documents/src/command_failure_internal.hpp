// The failure of an export builder whose analysis failed.
#pragma once

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/documents/command_failure.hpp"

namespace corvalith::documents {

/// One line per diagnostic of the error, or "error: analysis failed: {}"; status 1.
CommandFailure drawing_analysis_failure(const analysis::AnalysisError& error);

}  // namespace corvalith::documents
