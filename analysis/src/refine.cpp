// Splitting each bending member into equal parts at new nodes, its end releases and loads carried over.

#include "corvalith/analysis/refine.hpp"

#include <unordered_map>
#include <vector>

#include "corvalith/core/member_load_components.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/model_geometry.hpp"

namespace corvalith::analysis {
namespace {

using core::unexpected;

// The ids of every member load of each member, ascending, so that no member scans all loads.
std::unordered_map<core::Id, std::vector<core::Id>> member_load_ids(const core::Model& model) {
  std::unordered_map<core::Id, std::vector<core::Id>> ids;
  // A member without loads gets no entry here, so the caller has to handle a missing key.
  for (const auto& [load_id, load] : model.member_loads) ids[load.member_id].push_back(load_id);
  return ids;
}

// Splits one member of copy into n equal parts in three steps: nodes, then parts between
// neighbouring nodes, then loads, which need the ids of the finished parts. A failing step returns
// its error with copy half edited, so the caller must drop the copy. n must be at least 2.
core::Expected<std::vector<core::Id>, core::ModelError> subdivide_member(core::Model& copy, core::Id id,
                                                                         std::uint32_t n,
                                                                         const std::vector<core::Id>& loads) {
  CORVALITH_TRY(found, core::get_member(copy, id));
  // Kept by value, because the first part replaces this member in copy while later parts are still
  // made from it.
  const core::Member member = *found;
  CORVALITH_TRY(points, core::member_end_points(copy, member));
  CORVALITH_TRY(length, core::member_length(copy, member));
  const auto& [start, end] = points;
  const double parts = static_cast<double>(n);
  const double part_length = length / parts;

  std::vector<core::Id> nodes{member.start_node};
  // Only interior nodes are made: n = 4 gives t = 0.25, 0.5 and 0.75, so nodes ends up with five
  // ids, and part i runs from nodes[i] to nodes[i + 1].
  for (std::uint32_t k = 1; k < n; ++k) {
    const core::Id node_id = core::next_node_id(copy);
    const double t = static_cast<double>(k) / parts;
    core::Node node;
    node.id = node_id;
    node.x = t * (end.x - start.x) + start.x;
    node.y = t * (end.y - start.y) + start.y;
    CORVALITH_TRY_VOID(core::insert_node(copy, std::move(node)));
    nodes.push_back(node_id);
  }
  nodes.push_back(member.end_node);

  std::vector<core::Id> part_ids;
  for (std::uint32_t i = 0; i < n; ++i) {
    core::Member part = member;
    part.start_node = nodes[i];
    part.end_node = nodes[i + 1];
    // Releases stay only at the member's own ends. With n = 3, part 0 keeps the start releases,
    // part 2 the end ones and part 1 has none; a release copied to an interior node would add a
    // hinge the member never had.
    if (i != 0) {
      part.releases.start_axial = false;
      part.releases.start_shear = false;
      part.releases.start_moment = false;
    }
    if (i != n - 1) {
      part.releases.end_axial = false;
      part.releases.end_shear = false;
      part.releases.end_moment = false;
    }
    // The first part takes over the original id, so the member is shortened in place and only n −
    // 1 members are new.
    if (i == 0) {
      CORVALITH_TRY_VOID(core::replace_member(copy, part));
    } else {
      part.id = core::next_member_id(copy);
      CORVALITH_TRY_VOID(core::insert_member(copy, part));
    }
    part_ids.push_back(part.id);
  }

  // Each original load is taken out before its pieces go in, otherwise it would act twice. A piece
  // names its part by index, which part_ids turns into a member id.
  for (const core::Id load_id : loads) {
    CORVALITH_TRY(removed, core::remove_member_load(copy, load_id));
    const core::MemberLoad original = std::move(removed);
    for (core::MemberLoadPart& piece : core::split_member_load(original.load, n, part_length)) {
      core::MemberLoad load;
      load.id = core::next_member_load_id(copy);
      load.load_case_id = original.load_case_id;
      load.member_id = part_ids[piece.part];
      load.coordinate_system = original.coordinate_system;
      load.load = std::move(piece.load);
      CORVALITH_TRY_VOID(core::insert_member_load(copy, std::move(load)));
    }
  }
  return part_ids;
}

}  // namespace

core::Expected<RefinedModel, core::ModelError> refine_model(const core::Model& model,
                                                            std::uint32_t member_subdivisions) {
  RefinedModel refined{{}, model};
  // Split loads only go to new parts, and every part but the first is a new member, so
  // the loads each original member had are all it has when its turn comes.
  const auto loads = member_load_ids(model);
  // An empty list with a lasting address, so that the conditional below yields a reference in both
  // cases and copies no list.
  static const std::vector<core::Id> kNoLoads;
  // The loop walks the untouched input while edits go to refined.model, so new parts are not
  // visited and split again.
  for (const auto& [id, member] : model.members) {
    // Counts 0 and 1 stop here too, which keeps the division by n and the n − 1 in
    // subdivide_member sound. The member is then its own single part.
    if (member_subdivisions <= 1 || core::is_axial_bar(model, member)) {
      refined.parts[id] = {id};
      continue;
    }
    const auto own = loads.find(id);
    CORVALITH_TRY(
        parts, subdivide_member(refined.model, id, member_subdivisions, own == loads.end() ? kNoLoads : own->second));
    refined.parts[id] = std::move(parts);
  }
  return refined;
}

}  // namespace corvalith::analysis
