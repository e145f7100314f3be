// The chapter of one static result set: analysis line, equilibrium check,
// drawings, displacements, reactions, end forces and force extremes.
#pragma once

#include <string>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/report/report_error.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// 'Load case {} "{}"' / 'Load combination {} "{}"' with the trimmed name, or without a name when it is blank or
/// missing.
std::string result_set_title(const core::Model& model, const analysis::ResultSource& source);

/// Appends the chapter "Results: {title}"; fails only when a figure fails.
core::Expected<void, ReportError> chapter_results(DocumentBody& body, ReportMedia& media, const ReportContext& context,
                                                  const analysis::CaseResult& result);

}  // namespace corvalith::report
