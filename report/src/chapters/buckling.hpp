// The chapter "Elastic buckling": the critical load factors of every analysed
// load case or combination and a drawing of its first mode.
#pragma once

#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/report/report_error.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// Appends the chapter for the current buckling results; fails only when a mode figure fails.
core::Expected<void, ReportError> chapter_buckling(DocumentBody& body, ReportMedia& media, const ReportContext& context,
                                                   const std::vector<const analysis::BucklingResult*>& results);

}  // namespace corvalith::report
