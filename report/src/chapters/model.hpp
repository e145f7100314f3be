// The chapter "Model": counts, extent, the geometry figure and one table each
// for nodes, materials, cross-sections, member profiles, members and supports.
#pragma once

#include <string>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/report/report_error.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// A support component.
enum class SupportComponent { Ux, Uy, Rz };

/// "N", "V", "M" of the released forces at one end, in that order; "—" when none is.
std::string release_text(bool axial, bool shear, bool moment);

/// "fixed", "spring {k} {unit}" in display units, or "free".
std::string support_text(const core::Support& support, SupportComponent component, const core::UnitSettings& units);

/// Appends the chapter; fails only when the geometry figure fails.
core::Expected<void, ReportError> chapter_model(DocumentBody& body, ReportMedia& media, const ReportContext& context);

}  // namespace corvalith::report
