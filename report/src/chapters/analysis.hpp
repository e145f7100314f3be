// The chapter "Analysis": theory, settings, equilibrium note, missing or stale
// results, model warnings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/units.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// Every warning of every given result set in its text form, in order (repeats kept).
std::vector<std::string> warning_lines(const std::vector<const analysis::CaseResult*>& result_sets);

/// Appends the chapter "Analysis".
void chapter_analysis(DocumentBody& body, const ReportContext& context,
                      const std::vector<const analysis::CaseResult*>& all,
                      const std::vector<const analysis::CaseResult*>& current, std::size_t stale_result_sets,
                      std::size_t stale_buckling_results);

}  // namespace corvalith::report
