// The kind names and display texts of entity references.

#include "corvalith/core/entity_ref.hpp"

#include <fmt/format.h>

namespace corvalith::core {

// Gives entity references two kinds of text: a fixed identifier with underscores for the kind
// alone, and a readable phrase with the id for display. Both switches list the same kinds, so a
// new kind needs a case in each. A member profile with id 3 is "member_profile" in the first and
// "member profile 3" in the second.
std::string_view entity_kind_name(EntityKind kind) {
  switch (kind) {
    case EntityKind::Node:
      return "node";
    case EntityKind::Member:
      return "member";
    case EntityKind::Material:
      return "material";
    case EntityKind::Section:
      return "section";
    case EntityKind::MemberProfile:
      return "member_profile";
    case EntityKind::Support:
      return "support";
    case EntityKind::LoadCase:
      return "load_case";
    case EntityKind::NodalLoad:
      return "nodal_load";
    case EntityKind::MemberLoad:
      return "member_load";
    case EntityKind::LoadCombination:
      return "load_combination";
  }
  return "";
}

std::string display_id(Id id) {
  return fmt::format("{}", id);
}

std::string entity_ref_text(const EntityRef& ref) {
  const char* prefix = "";
  switch (ref.kind) {
    case EntityKind::Node:
      prefix = "node ";
      break;
    case EntityKind::Member:
      prefix = "member ";
      break;
    case EntityKind::Material:
      prefix = "material ";
      break;
    case EntityKind::Section:
      prefix = "section ";
      break;
    case EntityKind::MemberProfile:
      prefix = "member profile ";
      break;
    case EntityKind::Support:
      // The id of a support reference is shown as a node number.
      prefix = "support at node ";
      break;
    case EntityKind::LoadCase:
      prefix = "load case ";
      break;
    case EntityKind::NodalLoad:
      prefix = "nodal load ";
      break;
    case EntityKind::MemberLoad:
      prefix = "member load ";
      break;
    case EntityKind::LoadCombination:
      prefix = "load combination ";
      break;
  }
  // Each prefix brings its own trailing blank; a kind that matches no case leaves the bare id.
  return prefix + display_id(ref.id);
}

}  // namespace corvalith::core
