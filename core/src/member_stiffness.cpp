// Member-level section mechanics.

#include "corvalith/core/member_stiffness.hpp"

#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/section_properties.hpp"

namespace corvalith::core {

Expected<CrossSectionStiffness, ModelError> member_section_stiffness(const Model& model, const Member& member) {
  // The material first, so that a member naming neither reports its material.
  CORVALITH_TRY(material, get_material(model, member.material_id));
  CORVALITH_TRY(section, get_section(model, member.section_id));
  auto stiffness = section_stiffness(*section, *material, model);
  if (!stiffness) {
    return unexpected(ModelError{ModelErrorKind::DoesNotExist, EntityRef{EntityKind::Material, stiffness.error()}});
  }
  return std::move(stiffness).value();
}

bool is_axial_bar(const Model& model, const Member& member) {
  if (member.member_type == MemberKind::Truss2d) return true;
  EndReleases pinned;
  pinned.start_moment = true;
  pinned.end_moment = true;
  if (member.releases != pinned) return false;
  const auto section = model.sections.find(member.section_id);
  if (section == model.sections.end()) return false;
  // Either zero counts; a NaN inertia never equals 0.
  return section_inertia(section->second) == 0.0;
}

}  // namespace corvalith::core
