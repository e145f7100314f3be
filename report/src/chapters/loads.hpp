// The chapter "Loads": the load cases with their loads, settlements,
// imperfections and drawings, then the load combinations.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/report/report_error.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// How one load value is written, unit included.
using ValueText = std::function<std::string(double)>;

/// "{name} = {value}" of the non-zero components joined with ", "; both when both are zero.
std::string component_list_text(std::string_view name1, std::string_view name2, double value1, double value2,
                                const ValueText& value_text);

/// "{factor} × LC{id}{ name}" per factor, in stored order.
std::vector<std::string> combination_terms_text(const std::vector<core::CombinationFactor>& factors,
                                                const core::Model& model);

/// The "Kind", "Axes" and "Values" cells of one member load.
std::vector<std::string> member_load_cells(const core::MemberLoad& load, const core::UnitSettings& units);

/// Appends the chapter; fails only when a load-case figure fails.
core::Expected<void, ReportError> chapter_loads(DocumentBody& body, ReportMedia& media, const ReportContext& context);

}  // namespace corvalith::report
