// Every change to a Model goes through these operations; each success raises the
// revision by one, each failure leaves the model untouched.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_error.hpp"

namespace corvalith::core {

/// Largest id of the map plus one (1 for an empty map); saturates at the largest id.
Id next_node_id(const Model& model);
Id next_member_id(const Model& model);
Id next_section_id(const Model& model);
Id next_material_id(const Model& model);
Id next_load_case_id(const Model& model);
Id next_nodal_load_id(const Model& model);
Id next_member_load_id(const Model& model);
Id next_member_profile_id(const Model& model);
Id next_load_combination_id(const Model& model);

/// Look-ups: the record, or DoesNotExist. The pointer stays valid until the map changes.
Expected<const Node*, ModelError> get_node(const Model& model, Id id);
Expected<const Member*, ModelError> get_member(const Model& model, Id id);
Expected<const Material*, ModelError> get_material(const Model& model, Id id);
Expected<const Section*, ModelError> get_section(const Model& model, Id id);
Expected<const MemberProfile*, ModelError> get_member_profile(const Model& model, Id id);
Expected<const LoadCase*, ModelError> get_load_case(const Model& model, Id id);
Expected<const LoadCombination*, ModelError> get_load_combination(const Model& model, Id id);
/// The support at a node, or null; absence is not an error.
const Support* get_support(const Model& model, Id node_id);

/// Inserts refuse id 0 (InvalidId) and a taken id (AlreadyExists); nothing else is checked.
Expected<void, ModelError> insert_node(Model& model, Node node);
Expected<void, ModelError> insert_member(Model& model, Member member);
Expected<void, ModelError> insert_material(Model& model, Material material);
Expected<void, ModelError> insert_section(Model& model, Section section);
Expected<void, ModelError> insert_member_profile(Model& model, MemberProfile profile);
Expected<void, ModelError> insert_load_case(Model& model, LoadCase load_case);
Expected<void, ModelError> insert_nodal_load(Model& model, NodalLoad load);
Expected<void, ModelError> insert_member_load(Model& model, MemberLoad load);
Expected<void, ModelError> insert_load_combination(Model& model, LoadCombination combination);

/// Puts a support at a node without any check; returns the one it replaced.
std::optional<Support> put_support(Model& model, Id node_id, Support support);

/// Swaps in the record with the same id; returns the old one.
Expected<Member, ModelError> replace_member(Model& model, Member member);
Expected<LoadCase, ModelError> replace_load_case(Model& model, LoadCase load_case);

/// Removals refuse to break references (InUse names the first user in a fixed order).
Expected<Node, ModelError> remove_node(Model& model, Id id);
Expected<Member, ModelError> remove_member(Model& model, Id id);
Expected<Support, ModelError> remove_support(Model& model, Id node_id);
Expected<MemberLoad, ModelError> remove_member_load(Model& model, Id id);

}  // namespace corvalith::core
