// The edit operations: next ids, look-ups, and inserts, replacements and removals that check references.

#include "corvalith/core/model_edit.hpp"

#include <limits>
#include <map>
#include <utility>

namespace corvalith::core {
namespace {

// One more than the largest id in use, so gaps are not filled: ids 1 and 5 give 6.
template <class Record>
Id next_id(const std::map<Id, Record>& map) {
  if (map.empty()) return 1;
  const Id largest = map.rbegin()->first;
  // Adding one to the largest possible id would overflow. That id is returned as it is, and a
  // later insert with it reports AlreadyExists.
  return largest == std::numeric_limits<Id>::max() ? largest : largest + 1;
}

// The pointer refers to the record inside the map. It survives inserts and the removal of other
// records, but dangles once its own record is removed.
template <class Record>
Expected<const Record*, ModelError> find(const std::map<Id, Record>& map, EntityKind kind, Id id) {
  const auto it = map.find(id);
  if (it == map.end()) return unexpected(ModelError{ModelErrorKind::DoesNotExist, {kind, id}});
  return &it->second;
}

// `map` must be one of the maps of `model`, since the revision counted up is the model's. It rises
// only when the record went in; a refused insert leaves everything as it was. Only the record's
// own id is checked here.
template <class Record>
Expected<void, ModelError> insert(Model& model, std::map<Id, Record>& map, EntityKind kind, Record record) {
  const Id id = record.id;
  // Id 0 is reserved as invalid, so no stored record carries it when all records come through
  // here.
  if (id == 0) return unexpected(ModelError{ModelErrorKind::InvalidId, {kind, 0}});
  // A file lists its records in ascending id: each then goes after the last without a search.
  const auto at = !map.empty() && map.rbegin()->first < id ? map.end() : map.lower_bound(id);
  // `at` is now the first entry whose id is not below the new one. With ids 1, 2 and 5 stored, 3
  // lands on 5 and goes in before it, 5 lands on itself and is refused, and 7 takes the end.
  if (at != map.end() && at->first == id) return unexpected(ModelError{ModelErrorKind::AlreadyExists, {kind, id}});
  // The key comes from the copy taken at the top, because the record itself is moved from in this
  // call.
  map.emplace_hint(at, id, std::move(record));
  ++model.revision;
  return {};
}

// The record's own id selects the entry, so a replacement can never change an id. The old record
// is handed back, and the revision rises even if the new one is equal to it.
template <class Record>
Expected<Record, ModelError> replace(Model& model, std::map<Id, Record>& map, EntityKind kind, Record record) {
  const auto it = map.find(record.id);
  if (it == map.end()) return unexpected(ModelError{ModelErrorKind::DoesNotExist, {kind, record.id}});
  Record old = std::exchange(it->second, std::move(record));
  ++model.revision;
  return old;
}

// The shared last step of the removals. `it` must point at an entry, so callers compare it with
// the end first, and they finish their use checks before calling because nothing here can refuse.
template <class Record>
Record take(Model& model, std::map<Id, Record>& map, typename std::map<Id, Record>::iterator it) {
  // Moved out before the erase, which destroys the entry and makes `it` invalid.
  Record removed = std::move(it->second);
  map.erase(it);
  ++model.revision;
  return removed;
}

// The first argument is the record to be removed, the second the one that still refers to it.
ModelError in_use(EntityRef entity, EntityRef used_by) {
  return ModelError{ModelErrorKind::InUse, entity, used_by};
}

}  // namespace

// This and the functions below only compute an id and reserve nothing: two calls without an insert
// between them return the same value.
Id next_node_id(const Model& model) {
  return next_id(model.nodes);
}
Id next_member_id(const Model& model) {
  return next_id(model.members);
}
Id next_section_id(const Model& model) {
  return next_id(model.sections);
}
Id next_material_id(const Model& model) {
  return next_id(model.materials);
}
Id next_load_case_id(const Model& model) {
  return next_id(model.load_cases);
}
Id next_nodal_load_id(const Model& model) {
  return next_id(model.nodal_loads);
}
Id next_member_load_id(const Model& model) {
  return next_id(model.member_loads);
}
Id next_member_profile_id(const Model& model) {
  return next_id(model.member_profiles);
}
Id next_load_combination_id(const Model& model) {
  return next_id(model.load_combinations);
}

// The look-ups by id differ only in the map and in the kind named by the error.
Expected<const Node*, ModelError> get_node(const Model& model, Id id) {
  return find(model.nodes, EntityKind::Node, id);
}
Expected<const Member*, ModelError> get_member(const Model& model, Id id) {
  return find(model.members, EntityKind::Member, id);
}
Expected<const Material*, ModelError> get_material(const Model& model, Id id) {
  return find(model.materials, EntityKind::Material, id);
}
Expected<const Section*, ModelError> get_section(const Model& model, Id id) {
  return find(model.sections, EntityKind::Section, id);
}
Expected<const MemberProfile*, ModelError> get_member_profile(const Model& model, Id id) {
  return find(model.member_profiles, EntityKind::MemberProfile, id);
}
Expected<const LoadCase*, ModelError> get_load_case(const Model& model, Id id) {
  return find(model.load_cases, EntityKind::LoadCase, id);
}
Expected<const LoadCombination*, ModelError> get_load_combination(const Model& model, Id id) {
  return find(model.load_combinations, EntityKind::LoadCombination, id);
}

// Supports are keyed by the id of their node. A node without one gives nullptr and not an error.
const Support* get_support(const Model& model, Id node_id) {
  const auto it = model.supports.find(node_id);
  return it == model.supports.end() ? nullptr : &it->second;
}

// The typed inserts pair each map with its kind, so that an error names the right sort of record.
Expected<void, ModelError> insert_node(Model& model, Node node) {
  return insert(model, model.nodes, EntityKind::Node, std::move(node));
}
Expected<void, ModelError> insert_member(Model& model, Member member) {
  return insert(model, model.members, EntityKind::Member, std::move(member));
}
Expected<void, ModelError> insert_material(Model& model, Material material) {
  return insert(model, model.materials, EntityKind::Material, std::move(material));
}
Expected<void, ModelError> insert_section(Model& model, Section section) {
  return insert(model, model.sections, EntityKind::Section, std::move(section));
}
Expected<void, ModelError> insert_member_profile(Model& model, MemberProfile profile) {
  return insert(model, model.member_profiles, EntityKind::MemberProfile, std::move(profile));
}
Expected<void, ModelError> insert_load_case(Model& model, LoadCase load_case) {
  return insert(model, model.load_cases, EntityKind::LoadCase, std::move(load_case));
}
Expected<void, ModelError> insert_nodal_load(Model& model, NodalLoad load) {
  return insert(model, model.nodal_loads, EntityKind::NodalLoad, std::move(load));
}
Expected<void, ModelError> insert_member_load(Model& model, MemberLoad load) {
  return insert(model, model.member_loads, EntityKind::MemberLoad, std::move(load));
}
Expected<void, ModelError> insert_load_combination(Model& model, LoadCombination combination) {
  return insert(model, model.load_combinations, EntityKind::LoadCombination, std::move(combination));
}

// Sets or overwrites, so unlike the inserts it cannot fail. The former support is returned, or
// nothing if the node had none.
std::optional<Support> put_support(Model& model, Id node_id, Support support) {
  std::optional<Support> old;
  // try_emplace leaves an existing entry untouched, which is what lets the next line still fetch
  // the old support.
  const auto [it, inserted] = model.supports.try_emplace(node_id, support);
  if (!inserted) old = std::exchange(it->second, support);
  ++model.revision;
  return old;
}

Expected<Member, ModelError> replace_member(Model& model, Member member) {
  return replace(model, model.members, EntityKind::Member, std::move(member));
}
Expected<LoadCase, ModelError> replace_load_case(Model& model, LoadCase load_case) {
  return replace(model, model.load_cases, EntityKind::LoadCase, std::move(load_case));
}

// Refuses while anything still refers to the node, and names the first user found: members first,
// then the support, nodal loads and load cases. Within a map the lowest id is reported. A refusal
// changes neither the model nor its revision.
Expected<Node, ModelError> remove_node(Model& model, Id id) {
  const auto it = model.nodes.find(id);
  const EntityRef node{EntityKind::Node, id};
  if (it == model.nodes.end()) return unexpected(ModelError{ModelErrorKind::DoesNotExist, node});
  for (const auto& [member_id, member] : model.members) {
    if (member.start_node == id || member.end_node == id) {
      return unexpected(in_use(node, {EntityKind::Member, member_id}));
    }
  }
  if (model.supports.contains(id)) return unexpected(in_use(node, {EntityKind::Support, id}));
  for (const auto& [load_id, load] : model.nodal_loads) {
    if (load.node_id == id) return unexpected(in_use(node, {EntityKind::NodalLoad, load_id}));
  }
  // A load case uses a node when it prescribes a displacement for its support.
  for (const auto& [case_id, load_case] : model.load_cases) {
    if (load_case.support_displacements.contains(id)) {
      return unexpected(in_use(node, {EntityKind::LoadCase, case_id}));
    }
  }
  // The checks above only read the model, so the iterator found at the start is still valid.
  return take(model, model.nodes, it);
}

// Member loads are what blocks the removal. If loads 4 and 9 both act on the member, the error
// names 4, as the map runs in ascending id.
Expected<Member, ModelError> remove_member(Model& model, Id id) {
  const auto it = model.members.find(id);
  const EntityRef member{EntityKind::Member, id};
  if (it == model.members.end()) return unexpected(ModelError{ModelErrorKind::DoesNotExist, member});
  for (const auto& [load_id, load] : model.member_loads) {
    if (load.member_id == id) return unexpected(in_use(member, {EntityKind::MemberLoad, load_id}));
  }
  return take(model, model.members, it);
}

// `node_id` is both the key and the id reported in the error, because a support has no id of its
// own here.
Expected<Support, ModelError> remove_support(Model& model, Id node_id) {
  const auto it = model.supports.find(node_id);
  if (it == model.supports.end()) {
    return unexpected(ModelError{ModelErrorKind::DoesNotExist, {EntityKind::Support, node_id}});
  }
  return take(model, model.supports, it);
}

// No use check comes before the removal; a missing id is the one way to fail.
Expected<MemberLoad, ModelError> remove_member_load(Model& model, Id id) {
  const auto it = model.member_loads.find(id);
  if (it == model.member_loads.end()) {
    return unexpected(ModelError{ModelErrorKind::DoesNotExist, {EntityKind::MemberLoad, id}});
  }
  return take(model, model.member_loads, it);
}

}  // namespace corvalith::core
