// The chapter "Conventions": axes, signs and the project's display units.
#pragma once

#include "corvalith/core/units.hpp"
#include "docx/body.hpp"

namespace corvalith::report {

/// Appends the chapter "Conventions".
void chapter_conventions(DocumentBody& body, const core::UnitSettings& units);

}  // namespace corvalith::report
