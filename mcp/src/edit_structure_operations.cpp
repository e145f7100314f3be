// The edit operations on the structure: catalogue materials and sections,
// member profiles, nodes, members, their profiles and releases, and removals.

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "corvalith/core/catalog.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/labels.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/documents/json_text.hpp"
#include "edit_operations.hpp"

namespace corvalith::mcp {

using documents::compact_json;

namespace {

using nlohmann::json;

// A message about one element of a list, behind its position.
template <class T>
ArgResult<T> in_element(std::string_view list, std::size_t index, ArgResult<T> result) {
  // Success passes through unchanged. A failure gets its place in front, so the third element of
  // `nodes` is reported behind "nodes[2]: ".
  if (!result) return core::unexpected(prefixed(list, index, result.error()));
  return result;
}

// An absent theory stays none, because the callers fall back differently: op_add_member_profile to
// EulerBernoulli, add_one_member to the theory the member already holds.
ArgResult<std::optional<core::BeamTheory>> beam_theory_arg(const json& object) {
  return optional_name_arg(object, "theory", core::kBeamTheoryNames);
}

// The released actions at one end: axial, shear, moment.
using ReleaseSide = std::array<bool, 3>;

// Reads a list of names into three flags. The order of the names does not matter and a repeated
// one changes nothing: ["moment"] gives {false, false, true}. An absent and an empty list both
// mean that nothing is released.
ArgResult<ReleaseSide> release_side_arg(const json& object, std::string_view name) {
  CORVALITH_TRY(list, optional_array_arg(object, name));
  ReleaseSide side{false, false, false};
  if (!list) return side;
  for (const auto& element : *list) {
    // Compares the JSON value itself with the text, so an element that is no string matches none
    // of the names and ends in the message, which shows it as JSON.
    if (element == "axial") {
      side[0] = true;
    } else if (element == "shear") {
      side[1] = true;
    } else if (element == "moment") {
      side[2] = true;
    } else {
      return core::unexpected(fmt::format("`{}` lists axial, shear or moment, not {}", name, compact_json(element)));
    }
  }
  return side;
}

core::EndReleases end_releases(const ReleaseSide& start, const ReleaseSide& end) {
  // The six flags go in by position, the start before the end, each in the order axial, shear,
  // moment. ["moment"] at the start only gives {false, false, true, false, false, false}.
  return core::EndReleases{start[0], start[1], start[2], end[0], end[1], end[2]};
}

json id_array(const std::vector<core::Id>& ids) {
  // Started as an explicit array because a default json value is null, and an empty list of IDs
  // has to appear as [] in the result.
  json list = json::array();
  for (const auto id : ids) list.push_back(id);
  return list;
}

// Collects the IDs in a list of its own, so that op_remove_members can remove the loads without
// changing the container while it is being walked. It goes through all member loads of the model
// on each call.
std::vector<core::Id> member_load_ids_of_member(const core::Model& model, core::Id member) {
  std::vector<core::Id> ids;
  for (const auto& [id, load] : model.member_loads) {
    if (load.member_id == member) ids.push_back(id);
  }
  return ids;
}

// Reads and checks one element completely, then inserts it. The messages carry no position,
// because op_add_nodes adds it through in_element.
ArgResult<core::Id> add_one_node(core::Model& model, const json& element) {
  CORVALITH_TRY_VOID(check_arguments(element, std::array<std::string_view, 4>{"id", "x", "y", "label"}));
  CORVALITH_TRY(x, required_number_arg(element, "x"));
  CORVALITH_TRY(y, required_number_arg(element, "y"));
  // NaN and infinite coordinates stop here, before a node is built from them.
  if (!std::isfinite(x) || !std::isfinite(y)) return core::unexpected(std::string("coordinates must be finite"));
  CORVALITH_TRY(id, optional_id_arg(element, "id"));
  CORVALITH_TRY(label, optional_trimmed_string_arg(element, "label"));
  core::Node node;
  // Asked for at each element, after the earlier elements of the same list have been inserted, so
  // the model it looks at already holds them.
  node.id = id.value_or(core::next_node_id(model));
  node.x = x;
  node.y = y;
  node.label = std::move(label);
  const core::Id new_id = node.id;
  CORVALITH_TRY_VOID(model_step(core::insert_node(model, std::move(node))));
  return new_id;
}

// Builds one member from either a profile or a material with a section, and inserts it as the last
// step. Both end nodes must already exist, so a batch has to add its nodes before the members that
// use them.
ArgResult<core::Id> add_one_member(core::Model& model, const json& element) {
  constexpr std::array<std::string_view, 10> kAllowed{"id",          "start",      "end",    "type",     "profile_id",
                                                      "material_id", "section_id", "theory", "releases", "label"};
  CORVALITH_TRY_VOID(check_arguments(element, kAllowed));
  CORVALITH_TRY(start, required_id_arg(element, "start"));
  CORVALITH_TRY(end, required_id_arg(element, "end"));
  CORVALITH_TRY_VOID(model_step(core::get_node(model, start)));
  CORVALITH_TRY_VOID(model_step(core::get_node(model, end)));
  core::Member member;
  member.start_node = start;
  member.end_node = end;
  CORVALITH_TRY(type, name_arg_or(element, "type", core::kMemberKindNames, kMemberKindWhenAbsent));
  member.member_type = type;
  CORVALITH_TRY(material_id, optional_id_arg(element, "material_id"));
  CORVALITH_TRY(section_id, optional_id_arg(element, "section_id"));
  CORVALITH_TRY(profile_id, optional_id_arg(element, "profile_id"));
  if (profile_id) {
    // One of the two beside a profile is already a conflict, so neither can silently override what
    // the profile says.
    if (material_id || section_id) {
      return core::unexpected(std::string("give `profile_id` or `material_id` + `section_id`, not both"));
    }
    const auto profile = core::get_member_profile(model, *profile_id);
    // `profile` may hold an error, so this check has to come before the dereferences below.
    CORVALITH_TRY_VOID(model_step(profile));
    // The member stores the profile's material and section next to the profile's ID. The three
    // belong together, and op_set_member_profile likewise writes all of them.
    member.material_id = (*profile)->material_id;
    member.section_id = (*profile)->section_id;
    member.profile_id = *profile_id;
    member.theory = (*profile)->default_theory;
  } else {
    // Without a profile both IDs are needed: giving only `material_id` is refused here. Such a
    // member gets no profile ID from this code and keeps the default theory of core::Member unless
    // the element names one.
    if (!material_id || !section_id) {
      return core::unexpected(std::string("give `profile_id`, or both `material_id` and `section_id`"));
    }
    CORVALITH_TRY_VOID(model_step(core::get_material(model, *material_id)));
    CORVALITH_TRY_VOID(model_step(core::get_section(model, *section_id)));
    member.material_id = *material_id;
    member.section_id = *section_id;
  }
  CORVALITH_TRY(id, optional_id_arg(element, "id"));
  CORVALITH_TRY(theory, beam_theory_arg(element));
  // Has to follow the profile branch, since that sets the profile's default theory. In this order
  // a `theory` given with the element wins over the profile, and an absent one leaves the
  // profile's choice.
  if (theory) member.theory = *theory;
  CORVALITH_TRY(label, optional_trimmed_string_arg(element, "label"));
  member.label = std::move(label);
  // Without `releases` the member keeps the releases of a default core::Member. When it is given,
  // either end may be left out, which releases nothing there.
  if (const auto* releases = find_argument(element, "releases")) {
    // Checked by hand so that the message says "releases: ". Otherwise an unknown name in the
    // inner object would read as if it belonged to the member itself.
    if (auto checked = check_arguments(*releases, std::array<std::string_view, 2>{"start", "end"}); !checked) {
      return core::unexpected(fmt::format("releases: {}", checked.error()));
    }
    CORVALITH_TRY(start_side, release_side_arg(*releases, "start"));
    CORVALITH_TRY(end_side, release_side_arg(*releases, "end"));
    member.releases = end_releases(start_side, end_side);
  }
  member.id = id.value_or(core::next_member_id(model));
  const core::Id new_id = member.id;
  CORVALITH_TRY_VOID(model_step(core::insert_member(model, std::move(member))));
  return new_id;
}

}  // namespace

OpResult op_add_material_from_catalog(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"name", "id"}));
  CORVALITH_TRY(name, optional_string_arg(operation, "name"));
  if (!name) return core::unexpected(std::string("`name` (a catalog grade, e.g. S355) is required"));
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  // The lookup gets the name just as it was given, because optional_string_arg is used here and
  // not the trimming helper.
  const auto grade = core::find_catalog_material(*name);
  if (!grade) return core::unexpected(fmt::format("no catalog material is named `{}`; see list_catalog", *name));
  const core::Id new_id = id.value_or(core::next_material_id(model));
  CORVALITH_TRY_VOID(model_step(core::insert_material(model, core::material_from_catalog(*grade, new_id))));
  // Reports the name from the catalogue entry and not the text of the request, so the caller sees
  // which grade was chosen.
  return json{{"id", new_id}, {"name", std::string(grade->name)}, {"op", "add_material_from_catalog"}};
}

OpResult op_add_section_from_catalog(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"name", "id", "rotated_90"}));
  CORVALITH_TRY(name, optional_string_arg(operation, "name"));
  if (!name) return core::unexpected(std::string("`name` (a catalog profile, e.g. IPE 300) is required"));
  const auto profile = core::find_catalog_profile(*name);
  if (!profile) return core::unexpected(fmt::format("no catalog profile is named `{}`; see list_catalog", *name));
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  CORVALITH_TRY(rotated, optional_bool_arg(operation, "rotated_90"));
  const core::Id new_id = id.value_or(core::next_section_id(model));
  core::Section section = core::section_from_catalog(*profile, new_id);
  // Set on the finished copy before insertion, since the catalogue conversion takes no
  // orientation. An absent `rotated_90` means not rotated.
  section.rotated_90 = rotated.value_or(false);
  CORVALITH_TRY_VOID(model_step(core::insert_section(model, std::move(section))));
  return json{{"id", new_id}, {"name", std::string(profile->name)}, {"op", "add_section_from_catalog"}};
}

OpResult op_add_member_profile(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"section_id", "material_id", "name", "id", "theory"}));
  CORVALITH_TRY(section_id, required_id_arg(operation, "section_id"));
  CORVALITH_TRY(material_id, required_id_arg(operation, "material_id"));
  // The section and the material are kept and not just checked, because their names may be needed
  // for the default profile name below.
  const auto section = core::get_section(model, section_id);
  CORVALITH_TRY_VOID(model_step(section));
  const auto material = core::get_material(model, material_id);
  CORVALITH_TRY_VOID(model_step(material));
  CORVALITH_TRY(name, optional_trimmed_string_arg(operation, "name"));
  CORVALITH_TRY(id, optional_id_arg(operation, "id"));
  CORVALITH_TRY(theory, beam_theory_arg(operation));
  core::MemberProfile profile;
  profile.id = id.value_or(core::next_member_profile_id(model));
  // A blank name counts as absent, so it too is replaced by the name formed from the section and
  // the material.
  profile.name = name ? *name : core::default_profile_name((*section)->name, (*material)->name);
  profile.section_id = section_id;
  profile.material_id = material_id;
  profile.default_theory = theory.value_or(core::BeamTheory::EulerBernoulli);
  // Built before the insertion because the profile is moved from on the next line. It is returned
  // only if the model accepts the profile.
  json entry{{"id", profile.id}, {"name", profile.name}, {"op", "add_member_profile"}};
  CORVALITH_TRY_VOID(model_step(core::insert_member_profile(model, std::move(profile))));
  return entry;
}

OpResult op_add_nodes(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"nodes"}));
  CORVALITH_TRY(nodes, optional_array_arg(operation, "nodes"));
  // Only an absent array is an error. An empty one runs no loop and succeeds with "ids": [].
  if (!nodes) return core::unexpected(std::string("`nodes` (an array of {x, y}) is required"));
  std::vector<core::Id> ids;
  for (std::size_t i = 0; i < nodes->size(); ++i) {
    // Inserts element by element and stops at the first failure. The elements before it are
    // already in `model` by then, so undoing them is a matter for whoever runs the batch.
    CORVALITH_TRY(id, in_element("nodes", i, add_one_node(model, (*nodes)[i])));
    ids.push_back(id);
  }
  return json{{"ids", id_array(ids)}, {"op", "add_nodes"}};
}

OpResult op_add_members(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"members"}));
  CORVALITH_TRY(members, optional_array_arg(operation, "members"));
  if (!members) return core::unexpected(std::string("`members` (an array of {start, end, ...}) is required"));
  std::vector<core::Id> ids;
  for (std::size_t i = 0; i < members->size(); ++i) {
    // The IDs are collected in the order of the input, so ids[i] belongs to members[i] and the
    // caller can match them by position.
    CORVALITH_TRY(id, in_element("members", i, add_one_member(model, (*members)[i])));
    ids.push_back(id);
  }
  return json{{"ids", id_array(ids)}, {"op", "add_members"}};
}

OpResult op_set_member_profile(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"members", "profile_id"}));
  CORVALITH_TRY(members, id_list_arg(operation, "members"));
  CORVALITH_TRY(profile_id, required_id_arg(operation, "profile_id"));
  const auto profile = core::get_member_profile(model, profile_id);
  CORVALITH_TRY_VOID(model_step(profile));
  // A copy, so the loop does not depend on a pointer into the model while replace_member changes
  // that model.
  const core::MemberProfile chosen = **profile;
  for (const auto id : members) {
    const auto existing = core::get_member(model, id);
    CORVALITH_TRY_VOID(model_step(existing));
    // Edits a copy and hands it back through replace_member, so the change passes the model's edit
    // operation and is not written behind its back.
    core::Member member = **existing;
    // Only the profile, material and section change. The member keeps its own theory, releases and
    // label, so the default theory of the profile is not applied here as it is for a new member.
    member.profile_id = chosen.id;
    member.material_id = chosen.material_id;
    member.section_id = chosen.section_id;
    CORVALITH_TRY_VOID(model_step(core::replace_member(model, std::move(member))));
  }
  return json{{"members", id_array(members)}, {"op", "set_member_profile"}, {"profile_id", profile_id}};
}

OpResult op_set_member_releases(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"members", "start", "end"}));
  CORVALITH_TRY(members, id_list_arg(operation, "members"));
  CORVALITH_TRY(start, release_side_arg(operation, "start"));
  CORVALITH_TRY(end, release_side_arg(operation, "end"));
  for (const auto id : members) {
    const auto existing = core::get_member(model, id);
    CORVALITH_TRY_VOID(model_step(existing));
    core::Member member = **existing;
    // Replaces both ends at once. An absent `start` or `end` clears that end: sending only "end":
    // ["moment"] to a member hinged at both ends leaves its start fixed. Both lists are read
    // before the loop, so a wrong name changes no member.
    member.releases = end_releases(start, end);
    CORVALITH_TRY_VOID(model_step(core::replace_member(model, std::move(member))));
  }
  return json{{"members", id_array(members)}, {"op", "set_member_releases"}};
}

OpResult op_remove_members(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"members", "with_loads"}));
  CORVALITH_TRY(members, id_list_arg(operation, "members"));
  CORVALITH_TRY(with_loads, optional_bool_arg(operation, "with_loads"));
  std::vector<core::Id> removed_loads;
  for (const auto id : members) {
    if (with_loads.value_or(false)) {
      // The loads go before their member, so that no load is left pointing at a member that is
      // gone. Without `with_loads` this is skipped, and remove_member alone decides about a member
      // that still has loads.
      for (const auto load : member_load_ids_of_member(model, id)) {
        CORVALITH_TRY_VOID(model_step(core::remove_member_load(model, load)));
        removed_loads.push_back(load);
      }
    }
    CORVALITH_TRY_VOID(model_step(core::remove_member(model, id)));
  }
  // "removed_member_loads" is present even when no load was removed, as an empty array. It lists
  // the loads of all the members together.
  return json{
      {"members", id_array(members)}, {"op", "remove_members"}, {"removed_member_loads", id_array(removed_loads)}};
}

OpResult op_remove_nodes(core::Model& model, const json& operation) {
  CORVALITH_TRY_VOID(check_op_arguments(operation, {"nodes"}));
  CORVALITH_TRY(nodes, id_list_arg(operation, "nodes"));
  // Removes in the given order and stops at the first node the model refuses. The member and load
  // removal of op_remove_members has no counterpart here, so the message is the model's own.
  for (const auto id : nodes) CORVALITH_TRY_VOID(model_step(core::remove_node(model, id)));
  return json{{"nodes", id_array(nodes)}, {"op", "remove_nodes"}};
}

}  // namespace corvalith::mcp
