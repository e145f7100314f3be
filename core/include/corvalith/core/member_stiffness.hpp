// The section mechanics of a member: its cross-section stiffness and whether
// it carries axial force only.
#pragma once

#include "corvalith/core/cross_section_stiffness.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"

namespace corvalith::core {

/// The member's section with its material; DoesNotExist names the missing material or section.
Expected<CrossSectionStiffness, ModelError> member_section_stiffness(const Model& model, const Member& member);

/// True for a truss member, and for a frame member pinned at both ends whose section has zero in-plane inertia.
bool is_axial_bar(const Model& model, const Member& member);

}  // namespace corvalith::core
