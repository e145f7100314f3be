// Member, thermal and self-weight loads in each element's local axes, and their nodal equivalents.

#include "corvalith/fem/element_loads.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

#include "assembly/element_loads_internal.hpp"
#include "corvalith/core/ascending_lookup.hpp"
#include "corvalith/core/member_load_components.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "corvalith/fem/record_loads.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "member_loads/member_load_functions_internal.hpp"
#include "polynomial/piecewise_polynomial_internal.hpp"

namespace corvalith::fem {
namespace {

// Turns one load case's member, thermal and self-weight loads into loads in each element's local
// axes, and those into nodal loads added to the global load vector. element_loads converts each
// load against its element record and stops at the first one it must refuse. group_loads_by_member
// then gathers the results by ascending member, so that element_fixed_end_forces can walk the
// records and the groups side by side. There each loaded record yields end forces, which are
// negated, turned to global axes and added at the record's equations. Geometry is the common view
// of frame and truss records that the conversions share.
constexpr double kPositionTolerance = 1e-9;

// These texts become the reason inside ThermalLoadNotApplicable. Where several apply, the missing
// expansion coefficient is the one reported, because thermal tests it before the depth and before
// the truss rule.
constexpr const char* kNoExpansion = "the material has no thermal expansion coefficient";
constexpr const char* kNoDepth = "the section has no depth for a temperature gradient";
constexpr const char* kTrussGradient = "a truss member cannot carry a temperature gradient";

// The member's length with the cosine c and sine s of its direction in global axes; the defaults
// describe a direction along global x.
struct Geometry {
  double length = 0.0;
  double c = 1.0;
  double s = 0.0;
};

Geometry geometry_of(const ElementRecord& record) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    return {frame->element.length, frame->element.cos, frame->element.sin};
  }
  const auto& truss = std::get<TrussRecord>(record);
  return {truss.length, truss.cos, truss.sin};
}

// A position on the member, clamped to it; none when it lies outside.
std::optional<double> fitted(double position, double length) {
  // The range test is written as a negated conjunction so that a NaN position fails it too. With
  // length 5, a position of 5.0000000005 passes and is clamped to 5, while 5.1 gives none.
  if (!(-kPositionTolerance <= position && position <= length + kPositionTolerance)) return std::nullopt;
  return std::clamp(position, 0.0, length);
}

// An intensity pair or force in local axes from the load's coordinate system.
struct Pair {
  double x = 0.0;
  double y = 0.0;
};

// Global to local components: the x result runs along the member, the y result across it.
// frame_equivalent_nodal_loads and the truss branch apply the opposite rotation on the way back.
Pair rotated(Pair p, const Geometry& g) {
  return {p.x * g.c + p.y * g.s, -p.x * g.s + p.y * g.c};
}

Pair distributed_to_local(Pair q, core::CoordinateSystem system, const Geometry& g) {
  switch (system) {
    case core::CoordinateSystem::Local:
      return q;
    case core::CoordinateSystem::Global:
      return rotated(q, g);
    case core::CoordinateSystem::GlobalProjected:
      // A projected load is given per length of the member's shadow, so qx is scaled by |sin| and
      // qy by |cos| to get an intensity per member length before it is rotated. With cos 0.6, sin
      // 0.8 and q = (0, -10), scaling gives (0, -6) and rotation gives (-4.8, -3.6). The absolute
      // values keep the load's direction the same whichever end the member starts from.
      return rotated({q.x * std::fabs(g.s), q.y * std::fabs(g.c)}, g);
  }
  return q;
}

// A concentrated force has no length to project, so GlobalProjected is handled exactly like Global
// here.
Pair force_to_local(Pair f, core::CoordinateSystem system, const Geometry& g) {
  return system == core::CoordinateSystem::Local ? f : rotated(f, g);
}

FemError out_of_range(core::Id load, double length) {
  return FemError{FemError::MemberLoadOutOfRange{load, length}};
}

FemError thermal_refused(core::Id load, const char* reason) {
  return FemError{FemError::ThermalLoadNotApplicable{load, reason}};
}

core::Expected<LocalMemberLoad, FemError> distributed(const core::MemberLoad& load, double start, double end,
                                                      Pair q_start, Pair q_end, const Geometry& g) {
  const auto a = fitted(start, g.length);
  const auto b = fitted(end, g.length);
  // The span is measured after clamping, so a load that shrinks to nothing at an end is refused as
  // well: with length 5, a load from 5 to 5.0000000005 clamps to 5 and 5. Reversed ends fail the
  // same test.
  if (!a || !b || !(*b - *a > kPositionTolerance)) return core::unexpected(out_of_range(load.id, g.length));
  const Pair p = distributed_to_local(q_start, load.coordinate_system, g);
  const Pair r = distributed_to_local(q_end, load.coordinate_system, g);
  // The intensities go in by component, not by end: axial at start and end, then transverse at
  // start and end.
  return LocalMemberLoad{LocalDistributedLoad{*a, *b, p.x, r.x, p.y, r.y}};
}

// Gives the free strain and curvature the temperatures would cause, from section data looked up
// through the record's member. Exactly one of the two pointers below is expected to be set, and
// composite decides the branch.
core::Expected<LocalMemberLoad, FemError> thermal(const core::Model& model, const core::MemberLoad& load,
                                                  const core::ThermalLoad& temperatures, const ElementRecord& record) {
  const core::Id member_id = record_member(record);
  const auto member = core::get_member(model, member_id);
  if (!member) return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::Member, member_id}}});
  const auto stiffness = core::member_section_stiffness(model, **member);
  if (!stiffness) return core::unexpected(FemError{FemError::MissingReference{member_id, stiffness.error().entity}});

  const double uniform = temperatures.delta_t_uniform;
  const double gradient = temperatures.delta_t_gradient;
  const auto* composite = std::get_if<core::CompositeThermal>(&stiffness->thermal);
  const auto* homogeneous = std::get_if<core::SingleMaterialThermal>(&stiffness->thermal);
  // A truss refuses a gradient, but a missing expansion coefficient is reported in preference to
  // that. With a zero gradient it goes on; a curvature a composite section may still produce is
  // not read by the truss branch of element_equivalent_nodal_loads.
  if (std::holds_alternative<TrussRecord>(record) && gradient != 0.0) {
    const bool no_expansion =
        composite != nullptr ? composite->part_without_expansion : homogeneous->thermal_expansion == 0.0;
    return core::unexpected(thermal_refused(load.id, no_expansion ? kNoExpansion : kTrussGradient));
  }
  LocalThermalLoad local;
  if (composite != nullptr) {
    if (composite->part_without_expansion) return core::unexpected(thermal_refused(load.id, kNoExpansion));
    // In a composite section the two effects are coupled: a uniform change can also bend it and a
    // gradient can also stretch it, so strain and curvature each take both temperatures.
    local.strain = composite->mean_expansion * uniform + composite->axial_strain_per_gradient * gradient;
    local.curvature = composite->curvature_per_uniform * uniform + composite->curvature_per_gradient * gradient;
  } else {
    const double alpha = homogeneous->thermal_expansion;
    // A zero coefficient is refused even when both temperature changes are zero.
    if (alpha == 0.0) return core::unexpected(thermal_refused(load.id, kNoExpansion));
    // The depth is required only when there is a gradient to divide by it, so a section without
    // one still takes a uniform change.
    if (gradient != 0.0) {
      if (!homogeneous->depth) return core::unexpected(thermal_refused(load.id, kNoDepth));
      // A positive gradient gives a negative curvature: expansion 1e-5, gradient 20 and depth 0.4
      // give -5e-4. The composite branch has no such minus, since its coefficients must carry the
      // sign themselves.
      local.curvature = -alpha * gradient / *homogeneous->depth;
    }
    local.strain = alpha * uniform;
  }
  // Finite temperatures can still overflow in the products above, or in the division by a tiny
  // depth, so the results are tested here.
  if (!std::isfinite(local.strain) || !std::isfinite(local.curvature)) {
    return core::unexpected(FemError{FemError::NonFiniteMemberLoad{load.id}});
  }
  return LocalMemberLoad{local};
}

// Dispatches on the load's type; the last branch takes whatever the tests before it leave, which
// is the thermal load. A new load type would land there too and needs its own branch.
core::Expected<LocalMemberLoad, FemError> to_local(const core::Model& model, const core::MemberLoad& load,
                                                   const ElementRecord& record) {
  const Geometry g = geometry_of(record);
  return std::visit(
      [&](const auto& l) -> core::Expected<LocalMemberLoad, FemError> {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, core::UniformLoad>) {
          const Pair q = distributed_to_local({l.qx, l.qy}, load.coordinate_system, g);
          // The ends are the member's own, so neither the position check nor the minimum span
          // applies.
          return LocalMemberLoad{LocalDistributedLoad{0.0, g.length, q.x, q.x, q.y, q.y}};
        } else if constexpr (std::is_same_v<T, core::PartialUniformLoad>) {
          return distributed(load, l.start, l.end, {l.qx, l.qy}, {l.qx, l.qy}, g);
        } else if constexpr (std::is_same_v<T, core::LinearlyVaryingLoad>) {
          return distributed(load, l.start, l.end, {l.qx_start, l.qy_start}, {l.qx_end, l.qy_end}, g);
        } else if constexpr (std::is_same_v<T, core::ConcentratedForceLoad>) {
          const auto a = fitted(l.position, g.length);
          if (!a) return core::unexpected(out_of_range(load.id, g.length));
          const Pair f = force_to_local({l.fx, l.fy}, load.coordinate_system, g);
          return LocalMemberLoad{LocalPointForce{*a, f.x, f.y}};
        } else if constexpr (std::is_same_v<T, core::ConcentratedMomentLoad>) {
          const auto a = fitted(l.position, g.length);
          if (!a) return core::unexpected(out_of_range(load.id, g.length));
          // A moment about the axis normal to the plane is the same in local and global axes, so
          // the coordinate system is not consulted.
          return LocalMemberLoad{LocalPointMoment{*a, l.mz}};
        } else {
          return thermal(model, load, l, record);
        }
      },
      load.load);
}

// Weight per length is gravity times mass per length, already per length of member, so it is
// rotated without any projection. On a horizontal member, 50 of mass per length under gravity (0,
// -9.81) gives qy = -490.5. The caller passes one lookup through all records, which relies on
// their ascending member order.
core::Expected<ElementLoad, FemError> self_weight(const core::Model& model, const core::LoadCase& load_case,
                                                  const ElementRecord& record,
                                                  core::AscendingLookup<core::Id, core::Member>& members) {
  const core::Id member_id = record_member(record);
  const core::Member* member = members.find(member_id);
  if (member == nullptr) {
    return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::Member, member_id}}});
  }
  const auto stiffness = core::member_section_stiffness(model, *member);
  if (!stiffness) return core::unexpected(FemError{FemError::MissingReference{member_id, stiffness.error().entity}});
  const double wx = load_case.gravity[0] * stiffness->mass_per_length;
  const double wy = load_case.gravity[1] * stiffness->mass_per_length;
  if (!std::isfinite(wx) || !std::isfinite(wy)) {
    return core::unexpected(FemError{FemError::NonFiniteSelfWeight{member_id}});
  }
  const Geometry g = geometry_of(record);
  const double qx = wx * g.c + wy * g.s;
  const double qy = -wx * g.s + wy * g.c;
  // The empty load id marks a load that comes from no entry of the model's member loads.
  return ElementLoad{std::nullopt, LocalDistributedLoad{0.0, g.length, qx, qx, qy, qy}, member_id};
}

}  // namespace

core::Expected<std::vector<ElementLoad>, FemError> element_loads(const core::Model& model, core::Id load_case_id,
                                                                 std::span<const ElementRecord> records) {
  // Scans all of the model's loads for this case; a caller that holds the grouped loads passes
  // them to the overload below and avoids the scan.
  return element_loads(model, load_case_id, loads_of_case(model, load_case_id).member, records);
}

core::Expected<std::vector<ElementLoad>, FemError> element_loads(
    const core::Model& model, core::Id load_case_id,
    std::span<const std::reference_wrapper<const core::MemberLoad>> member_loads,
    std::span<const ElementRecord> records) {
  const auto load_case = core::get_load_case(model, load_case_id);
  if (!load_case) {
    return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::LoadCase, load_case_id}}});
  }
  std::vector<ElementLoad> loads;
  loads.reserve(member_loads.size() + ((*load_case)->include_self_weight ? records.size() : 0));
  for (const core::MemberLoad& load : member_loads) {
    const core::Id id = load.id;
    const ElementRecord* record = find_element(records, load.member_id);
    if (record == nullptr) return core::unexpected(FemError{FemError::MemberLoadOnMissingMember{id, load.member_id}});
    // Tested before the conversion, so that a non-finite value is reported as such and not as a
    // position out of range.
    if (!core::member_load_values_finite(load.load)) {
      return core::unexpected(FemError{FemError::NonFiniteMemberLoad{id}});
    }
    CORVALITH_TRY(local, to_local(model, load, *record));
    loads.push_back(ElementLoad{id, std::move(local), load.member_id});
  }
  if ((*load_case)->include_self_weight) {
    // The records ascend by member, as the model's members do.
    core::AscendingLookup members(model.members);
    for (const ElementRecord& record : records) {
      CORVALITH_TRY(weight, self_weight(model, **load_case, record, members));
      // Self-weight follows all member loads, in record order. Grouping is stable, so within a
      // member its own loads stay ahead of its weight.
      loads.push_back(std::move(weight));
    }
  }
  return loads;
}

EquivalentNodalLoads element_equivalent_nodal_loads(const ElementRecord& record, const MemberLoadFunctions& functions) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    return frame_equivalent_nodal_loads(frame->element, element_end_forces(frame->element, functions));
  }
  const auto& truss = std::get<TrussRecord>(record);
  const double length = truss.length;
  // The axial end forces share the load so that the bar keeps its length between held ends. If n
  // rises linearly from 0 to 10 over length 2, its integral is 10, so f1 = -5 and f2 = 5 - 10 =
  // -5. A thermal strain adds equal and opposite forces, f1 positive, that press on the bar.
  const double f1 = truss.ea * functions.thermal_strain - polynomial_integral(functions.n) / length;
  const double f2 = -f1 - functions.n_end;
  // A truss end takes no moment, so the transverse forces alone balance the load's moment, as on a
  // simply supported beam; v1 + v2 is always -v_end.
  const double v1 = -functions.m_end / length;
  const double v2 = functions.m_end / length - functions.v_end;
  // The signs flip because nodes receive the opposite of what they exert on the member. A truss
  // returns four values, two translations per end, where a frame returns six.
  return {-(truss.cos * f1 - truss.sin * v1), -(truss.sin * f1 + truss.cos * v1), -(truss.cos * f2 - truss.sin * v2),
          -(truss.sin * f2 + truss.cos * v2)};
}

// Expects end forces in local order, force along, force across and moment at each end. Both the
// one-piece shortcut and the piecewise route finish here, so their rotation and signs agree.
EquivalentNodalLoads frame_equivalent_nodal_loads(const FrameElement& element, const Vector6& end_forces) {
  const Vector6& q = end_forces;
  EquivalentNodalLoads out;
  for (Eigen::Index end = 0; end < 2; ++end) {
    const double f = q(3 * end);
    const double v = q(3 * end + 1);
    out.push_back(-(element.cos * f - element.sin * v));
    out.push_back(-(element.sin * f + element.cos * v));
    out.push_back(-q(3 * end + 2));
  }
  return out;
}

// A binary search that needs groups ascending by member, as group_loads_by_member leaves them. The
// returned span views the loads held here, so it must not outlive this object; a member without
// loads gives an empty span.
std::span<const LocalMemberLoad> MemberLoadGroups::of(core::Id member) const {
  const auto it =
      std::lower_bound(groups.begin(), groups.end(), member, [](const Group& g, core::Id id) { return g.member < id; });
  if (it == groups.end() || it->member != member) return {};
  return std::span<const LocalMemberLoad>(loads).subspan(it->first, it->count);
}

// Produces one group per member, ascending, with each member's loads in input order. For members
// 1, 3, 3, 2, 3 there are two runs and four blocks; the order becomes 0, 3, 1, 2, 4 and the groups
// hold 1, 1 and 3 loads. An empty input gives no groups.
MemberLoadGroups group_loads_by_member(std::span<const ElementLoad> loads) {
  // A run ends where the member id falls.
  const auto run_start = [&](std::size_t i) { return loads[i].member < loads[i - 1].member; };
  std::size_t runs = 1;
  // Each group is a block of equal members in the input at least, so their count bounds the groups.
  std::size_t blocks = loads.empty() ? 0 : 1;
  for (std::size_t i = 1; i < loads.size(); ++i) {
    runs += run_start(i) ? 1 : 0;
    blocks += loads[i].member != loads[i - 1].member ? 1 : 0;
  }
  // One ascending run, as a case of member loads or of self-weight alone gives, is in its stable order already.
  std::vector<std::size_t> order;
  // An order left empty means the input order stands, which the copying loop below relies on.
  if (runs > 1) {
    order.resize(loads.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto by_member = [&](std::size_t a, std::size_t b) { return loads[a].member < loads[b].member; };
    // The loads mostly come in a few ascending runs, a case's member loads and then its self-weight, or the
    // terms of a combination one after another: merging each run into those before it gives the same stable
    // order as a sort, and a sort is left for many runs, where the merges would grow quadratic.
    constexpr std::size_t kMergedRuns = 8;
    if (runs > kMergedRuns) {
      std::stable_sort(order.begin(), order.end(), by_member);
    } else {
      const auto at = [&](std::size_t i) { return order.begin() + static_cast<std::ptrdiff_t>(i); };
      std::size_t end = 1;
      while (end < order.size()) {
        std::size_t run_end = end + 1;
        // run_start compares input positions, not order. That stays valid because the merges only
        // touch entries before run_end, so those from end onwards are still the identity.
        if (!run_start(end)) {
          ++end;
          continue;
        }
        while (run_end < order.size() && !run_start(run_end)) ++run_end;
        // The merge puts entries of the earlier part first among equal members, which preserves
        // input order and hence the order in which loads are summed.
        std::inplace_merge(order.begin(), at(end), at(run_end), by_member);
        end = run_end;
      }
    }
  }
  MemberLoadGroups grouped;
  grouped.loads.reserve(loads.size());
  grouped.groups.reserve(blocks);
  for (std::size_t k = 0; k < loads.size(); ++k) {
    const ElementLoad& load = loads[order.empty() ? k : order[k]];
    // Equal members are adjacent by now, so comparing with the last group is enough to open each
    // member's group exactly once.
    if (grouped.groups.empty() || grouped.groups.back().member != load.member) {
      grouped.groups.push_back({load.member, grouped.loads.size(), 0});
    }
    grouped.loads.push_back(load.load);
    ++grouped.groups.back().count;
  }
  return grouped;
}

// Reports the lowest missing member id, since the groups ascend. It costs a search per group, so
// element_fixed_end_forces calls it only when the single pass could not settle the matter.
core::Expected<void, FemError> loaded_members_present(const MemberLoadGroups& grouped,
                                                      std::span<const ElementRecord> records) {
  for (const MemberLoadGroups::Group& group : grouped.groups) {
    if (find_element(records, group.member) == nullptr) {
      return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::Member, group.member}}});
    }
  }
  return {};
}

// Adds to f and does not clear it first. An equation missing from the map is found only while
// adding, so after that error f may already hold part of the loads.
core::Expected<void, FemError> element_fixed_end_forces(std::span<double> f, std::span<const ElementRecord> records,
                                                        std::span<const ElementLoad> loads, const DofMap& map) {
  // A load vector of another size would be written out of bounds.
  if (f.size() != map.size()) {
    return core::unexpected(FemError{FemError::DimensionMismatch{"F length", map.size(), f.size()}});
  }
  const MemberLoadGroups grouped = group_loads_by_member(loads);
  RecordLoads record_loads(grouped, records);
  // Done before anything is added: the loop below visits records, so loads on a member without a
  // record would otherwise be dropped silently.
  if (!record_loads.groups_known_present()) {
    if (auto present = loaded_members_present(grouped, records); !present) return present;
  }
  std::optional<NodeEquationIndex> index;
  for (const ElementRecord& record : records) {
    // Must run for each record, also those skipped on the next line, because RecordLoads advances
    // through the groups with each call.
    const std::span<const LocalMemberLoad> member_loads = record_loads.next(record_member(record));
    // A record without loads is still worked out when displaced_under_force holds for it, with an
    // empty load list.
    if (member_loads.empty() && !displaced_under_force(record)) continue;
    const auto* frame_record = std::get_if<FrameRecord>(&record);
    // A frame without releases loaded over its whole length takes its clamped-end forces from the single
    // piece of its loads, with the bits of the piecewise functions.
    const std::optional<Vector6> one =
        frame_record != nullptr ? one_piece_end_forces(frame_record->element, member_loads) : std::nullopt;
    const EquivalentNodalLoads values =
        one ? frame_equivalent_nodal_loads(frame_record->element, *one)
            : element_equivalent_nodal_loads(record, member_load_polynomials(member_loads, geometry_of(record).length));
    // Made at the first loaded element: a case without element loads reads no equation.
    if (!index) index.emplace(map);
    // Hint for the equation lookup: it starts past the last equation and then follows the one just
    // found, as consecutive DOFs often have consecutive equations.
    std::size_t next = map.size();
    const auto add = [&](const Dof& dof, double value) -> core::Expected<void, FemError> {
      const auto equation = index->equation_near(dof, next);
      if (!equation) return core::unexpected(FemError{FemError::DofNotInMap{dof}});
      next = *equation + 1;
      f[*equation] += value;
      return {};
    };
    if (const auto* frame = std::get_if<FrameRecord>(&record)) {
      for (std::size_t i = 0; i < 6; ++i) {
        // A released end turns independently of its node, so its moment entry is not added to the
        // node's rotation. Only entries 2 and 5, the rotations, are skipped this way.
        if ((i == 2 && frame->element.releases[2]) || (i == 5 && frame->element.releases[5])) continue;
        if (auto added = add(frame->dofs[i], values[i]); !added) return added;
      }
    } else {
      const auto& truss = std::get<TrussRecord>(record);
      for (std::size_t i = 0; i < 4; ++i) {
        if (auto added = add(truss.dofs[i], values[i]); !added) return added;
      }
    }
  }
  return {};
}

}  // namespace corvalith::fem
