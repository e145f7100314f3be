// Joining the parts' second-order functions into the records of the model's own members.

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "analysis_error_internal.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/core/ascending_lookup.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/member_load_functions.hpp"
#include "corvalith/fem/record_loads.hpp"
#include "member_record_parts.hpp"
#include "member_results.hpp"
#include "part_records.hpp"
#include "second_order_members.hpp"
#include "second_order_part.hpp"

namespace corvalith::analysis {

using core::unexpected;

// Runs in two passes. The first goes over the records by index, checks that each has end forces,
// and notes its member id and its loads. The second goes over the part map member by member, finds
// the indices of its parts' records in order along the member, and lets append_part add each
// part's N, V, M, u and w to one set of functions. End forces, diagrams and displacements of the
// member are then read from that set and from its first and last parts. A missing id at any step
// ends the whole call with an error, so no partial records are returned.
core::Expected<MemberRecords, fem::FemError> second_order_member_results(const core::Model& model, const PartMap& parts,
                                                                         std::span<const fem::ElementRecord> records,
                                                                         const fem::CaseSolution& solution,
                                                                         std::shared_ptr<RecordArena> arena) {
  const RecordEndForces end_forces(records, solution);
  const fem::MemberLoadGroups loads = fem::group_loads_by_member(solution.element_loads);
  // Every record needs its end forces, whether a member uses it or not; its loads are read in the same pass.
  std::vector<core::Id> ids;
  ids.reserve(records.size());
  std::vector<std::span<const fem::LocalMemberLoad>> record_loads;
  record_loads.reserve(records.size());
  fem::RecordLoads next_loads(loads, records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const core::Id member = std::visit([](const auto& r) { return r.member; }, records[i]);
    // Checking every index here is what lets the loops below dereference end_forces.of without a
    // test.
    if (end_forces.of(i, member) == nullptr) return unexpected(missing_member(member));
    ids.push_back(member);
    // Called once per record in record order, so that record_loads, ids and records share one
    // index.
    record_loads.push_back(next_loads.next(member));
  }
  const PartRecords part_records(ids);
  // A record that two members name gives its functions to the first; the second finds them gone.
  std::vector<bool> handed_over(records.size(), false);
  // The functions of no loads over one length serve every unloaded part of that length.
  fem::MemberLoadFunctions unloaded;
  // Empty at first, which compares unequal to any length, so the first unloaded part always
  // computes its functions.
  std::optional<double> unloaded_length;

  // The braces evaluate left to right, so the arena is copied into the first two maps before the
  // last one takes it.
  MemberRecords out{PackedIdMap<MemberEndForces>({}, arena), PackedIdMap<MemberDiagrams>({}, arena),
                    PackedIdMap<MemberResult>({}, std::move(arena))};
  out.end_forces.reserve(parts.size(), 6 * parts.size());
  out.diagrams.reserve(parts.size(), 7 * parts.size());
  out.results.reserve(parts.size(), 11 * parts.size());
  std::vector<std::size_t> chain;
  // The guessed positions of the next member's first part and of its second.
  std::size_t after_first = 0;
  std::size_t after_rest = 0;
  // The part map and the model both ascend by member id: walking them side by side finds each member in a step.
  core::AscendingLookup members(model.members);
  for (const auto& [member_id, part_ids] : parts) {
    chain.clear();
    for (const core::Id part : part_ids) {
      // The guesses suit records that list all first parts before the remaining ones. With two
      // members of three parts at 0, 2, 3 and 1, 4, 5, the first member leaves after_first = 1 and
      // after_rest = 4, and the second is guessed at 1, 4 and then 5. The index kept is the one
      // find returns, not the guess.
      const std::size_t guess = chain.empty() ? after_first : chain.size() == 1 ? after_rest : chain.back() + 1;
      const std::optional<std::size_t> found = part_records.find(part, guess);
      if (!found) return unexpected(missing_member(member_id));
      chain.push_back(*found);
    }
    // front() and back() below need at least one part.
    if (chain.empty()) return unexpected(missing_member(member_id));
    after_first = chain.front() + 1;
    // A member of one part leaves this guess alone, so the next divided member still starts from
    // the last divided one.
    if (chain.size() > 1) after_rest = chain.back() + 1;
    const core::Member* member = members.find(member_id);
    if (member == nullptr) return unexpected(missing_member(member_id));
    const auto points = core::member_end_points(model, *member);
    if (!points) return unexpected(missing_member(member_id));
    const auto& [start, end] = *points;
    const double length = std::hypot(end.x - start.x, end.y - start.y);
    const double c = (end.x - start.x) / length;
    const double s = (end.y - start.y) / length;

    PartFunctions functions;
    // Room for a piece per part at once, instead of growing the lists part by part.
    if (chain.size() > 1) {
      for (fem::PiecewisePolynomial* list : {&functions.n, &functions.v, &functions.m, &functions.u, &functions.w}) {
        list->pieces.reserve(chain.size());
      }
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const std::size_t i = chain[k];
      // Takes the length of the whole member, while the part's own functions run over e.length.
      const PartPlace place = part_place(k, chain.size(), length);
      if (handed_over[i]) {
        // The later member gets no pieces for this part, yet its end forces and displacements are
        // still read from the record below.
        append_part_functions(PartFunctions{}, place, functions);
        continue;
      }
      handed_over[i] = true;
      const ElementView e = element_view(records[i]);
      const fem::ElementEndForces& forces = *end_forces.of(i, e.member);
      if (!record_loads[i].empty()) {
        append_part(e, forces, fem::member_load_functions(record_loads[i], e.length), place, functions);
        continue;
      }
      // Only the latest length is kept and compared exactly: unloaded parts of 2.0, 2.0 and 2.5
      // compute twice, but 2.0, 2.5 and 2.0 three times.
      if (unloaded_length != e.length) {
        unloaded = fem::member_load_functions({}, e.length);
        unloaded_length = e.length;
      }
      append_part(e, forces, unloaded, place, functions);
    }

    const fem::ElementEndForces& first = *end_forces.of(chain.front(), ids[chain.front()]);
    const fem::ElementEndForces& last = *end_forces.of(chain.back(), ids[chain.back()]);
    MemberDiagrams diagrams;
    diagrams.n = std::move(functions.n);
    diagrams.v = std::move(functions.v);
    diagrams.m = std::move(functions.m);
    diagrams.length = length;
    MemberEndForces forces;
    // Entries 0 to 2 belong to a part's start and 3 to 5 to its end, so the joints between parts
    // drop out.
    forces.local = {first.local_forces[0], first.local_forces[1], first.local_forces[2],
                    last.local_forces[3],  last.local_forces[4],  last.local_forces[5]};
    // Read from the joined functions, not copied from the local forces, whose signs can differ:
    // append_part begins N from minus local_forces[0]. The functions must already have been moved
    // into diagrams.
    forces.start =
        InternalForces{fem::polynomial_value_at_start(diagrams.n), fem::polynomial_value_at_start(diagrams.v),
                       fem::polynomial_value_at_start(diagrams.m)};
    forces.end = InternalForces{fem::polynomial_value_at_end(diagrams.n), fem::polynomial_value_at_end(diagrams.v),
                                fem::polynomial_value_at_end(diagrams.m)};
    out.end_forces.insert_or_assign(member_id, forces);
    out.diagrams.insert_or_assign(member_id, diagrams);
    MemberResult result;
    result.axial_displacement = std::move(functions.u);
    result.deflection = std::move(functions.w);
    result.start = start;
    result.length = length;
    result.cos = c;
    result.sin = s;
    const auto& d0 = first.local_displacements;
    const auto& d1 = last.local_displacements;
    result.end_displacements = {d0[0], d0[1], d0[2], d1[3], d1[4], d1[5]};
    result.axial_bar = core::is_axial_bar(model, *member);
    out.results.insert_or_assign(member_id, result);
  }
  return out;
}

}  // namespace corvalith::analysis
