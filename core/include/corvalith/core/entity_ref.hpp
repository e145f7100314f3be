// References to model entities: the subject of diagnostics and model errors.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalith::core {

using Id = std::uint64_t;

/// The kinds of entity, in the order in which diagnostics sort by subject.
enum class EntityKind {
  Node,
  Member,
  Material,
  Section,
  MemberProfile,
  Support,
  LoadCase,
  NodalLoad,
  MemberLoad,
  LoadCombination,
};

/// The snake_case word of a kind ("node", "member_profile", ...), as documents write it.
std::string_view entity_kind_name(EntityKind kind);

/// One entity: its kind and id (for a support, the id of its node).
struct EntityRef {
  EntityKind kind;
  Id id;

  friend bool operator==(const EntityRef&, const EntityRef&) = default;
  friend auto operator<=>(const EntityRef&, const EntityRef&) = default;
};

/// The id as a plain decimal integer.
std::string display_id(Id id);

/// "node 3", "support at node 7", "member profile 2", ...
std::string entity_ref_text(const EntityRef& ref);

}  // namespace corvalith::core
