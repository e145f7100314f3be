// Node and member records of a first-order solution: displacements, reactions, diagrams, deflections.

#include "corvalith/analysis/member_stations.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>

#include "corvalith/core/ascending_lookup.hpp"
#include "corvalith/core/member_stiffness.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/member_load_functions.hpp"
#include "corvalith/fem/record_loads.hpp"
#include "member_record_parts.hpp"
#include "member_results.hpp"
#include "result_record_packing.hpp"
#include "series.hpp"

namespace corvalith::analysis {

using core::unexpected;

// Components without an unknown keep the defaults of NodalDisplacement, and a node without
// unknowns gets no entry.
PackedIdMap<NodalDisplacement> displacements_by_node(const fem::CaseSolution& solution, std::span<const double> values,
                                                     std::shared_ptr<RecordArena> arena) {
  PackedIdMap<NodalDisplacement> nodes({}, std::move(arena));
  const std::size_t count = std::min(solution.dof_map.dofs.size(), values.size());
  // Each stored node has at least one unknown, so count is an upper bound on the nodes.
  nodes.reserve(count, count);
  // The unknowns of a node follow one another, in ascending node: each node's entry is made whole and
  // stored once; a node met again takes up its stored entry.
  std::optional<core::Id> node;
  // The highest node id stored so far; storing a lower id later leaves it as it is.
  std::optional<core::Id> last_stored;
  NodalDisplacement entry;
  const auto store = [&] {
    // Nothing is pending at the first change of node, nor after the loop when there were no
    // unknowns.
    if (!node) return;
    nodes.insert_or_assign(*node, entry);
    if (!last_stored || *last_stored < *node) last_stored = node;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const fem::Dof& dof = solution.dof_map.dofs[i];
    if (node != dof.node) {
      store();
      node = dof.node;
      // Only a node at or before the last one stored can have an entry already.
      const bool seen = last_stored && !(*last_stored < dof.node);
      // With unknowns in node order 3, 5, 3, the second visit to 3 finds last_stored at 5 and
      // reads the stored entry back. Starting blank there would overwrite the components set on
      // the first visit.
      entry = seen ? nodes.get(dof.node).value_or(NodalDisplacement{}) : NodalDisplacement{};
    }
    switch (dof.component) {
      case fem::DofComponent::Ux:
        entry.ux = values[i];
        break;
      case fem::DofComponent::Uy:
        entry.uy = values[i];
        break;
      case fem::DofComponent::Rz:
        entry.rz = values[i];
        break;
    }
  }
  // Storing happens on a change of node, and no change follows the last node.
  store();
  return nodes;
}

std::map<core::Id, NodalReaction> reactions_by_node(const fem::CaseSolution& solution) {
  std::map<core::Id, NodalReaction> nodes;
  for (const fem::Reaction& reaction : solution.reactions) {
    // The first reaction of a node creates its entry, so components without a reaction keep the
    // defaults of NodalReaction.
    NodalReaction& entry = nodes[reaction.dof.node];
    switch (reaction.dof.component) {
      case fem::DofComponent::Ux:
        entry.rx = reaction.value;
        break;
      case fem::DofComponent::Uy:
        entry.ry = reaction.value;
        break;
      case fem::DofComponent::Rz:
        entry.mz = reaction.value;
        break;
    }
  }
  return nodes;
}

// The axial strain N/EA plus the thermal strain is integrated from d[0]. With N = 100, EA = 1000,
// no thermal strain and length 2, u grows by 0.2 along the member. The far end value d[3] is not
// imposed, so u reaches it only when forces and displacements agree. section.ea must not be zero.
MemberDisplacements member_deflection_from_curvature(const fem::PiecewisePolynomial& n,
                                                     const fem::PiecewisePolynomial& v,
                                                     const fem::PiecewisePolynomial& m,
                                                     const DeflectionSection& section, const std::array<double, 6>& d,
                                                     double length) {
  MemberDisplacements out;
  // Each step works on the storage of the step before; only n and m are copied.
  out.u = fem::polynomial_antiderivative(
      fem::polynomial_add_linear(fem::polynomial_scale(n, 1.0 / section.ea), section.thermal_strain, 0.0), d[0]);
  out.w = member_deflection(v, m, section, d, length);
  return out;
}

fem::PiecewisePolynomial member_deflection(const fem::PiecewisePolynomial& v, const fem::PiecewisePolynomial& m,
                                           const DeflectionSection& section, const std::array<double, 6>& d,
                                           double length) {
  // An axial bar carries ei = 0, so the curvature below would divide by zero. Its w is the
  // straight chord from d[1] to d[4], which needs a nonzero length.
  if (section.axial_bar) return fem::polynomial_single_piece({d[1], (d[4] - d[1]) / length}, length);
  // Integrates the curvature M/EI plus the thermal part, starting from the end rotation d[2]. A
  // constant M = 10 with EI = 1000 and no other terms gives a rotation of 0.01·x, and so w =
  // 0.005·x² below.
  const fem::PiecewisePolynomial rotation = fem::polynomial_antiderivative(
      fem::polynomial_add_linear(fem::polynomial_scale(m, 1.0 / section.ei), section.thermal_curvature, 0.0), d[2]);
  // The slope of w is the rotation less the shear strain V/(G·A_s), so the shear term enters here
  // and not in the rotation. Only the start values are used; d[4] and d[5] play no part on this
  // path.
  return fem::polynomial_antiderivative(fem::polynomial_combine(rotation, v, -section.shear_ratio), d[1]);
}

MemberDisplacements member_hermite_displacements(const std::array<double, 6>& d, bool axial_bar, double length) {
  MemberDisplacements out;
  // Unlike the integrated u, this line meets both end values exactly in theory and shows nothing
  // of loads along the member.
  out.u = fem::polynomial_single_piece({d[0], (d[3] - d[0]) / length}, length);
  out.w = member_hermite_deflection(d, axial_bar, length);
  return out;
}

fem::PiecewisePolynomial member_hermite_deflection(const std::array<double, 6>& d, bool axial_bar, double length) {
  return fem::polynomial_single_piece(member_hermite_coefficients(d, axial_bar, length), length);
}

// Coefficients run from the constant term upwards. The cubic takes the end displacements d[1],
// d[4] and the end slopes d[2], d[5], which fix its four terms. For length 2 with ve = 1 and the
// others 0, c2 = 0.75 and c3 = -0.25, so w(2) = 3 - 2 = 1 with slope 3 - 3 = 0. The length must
// not be zero.
fem::PolynomialCoefficients member_hermite_coefficients(const std::array<double, 6>& d, bool axial_bar, double length) {
  const double vs = d[1], ts = d[2], ve = d[4], te = d[5];
  if (axial_bar) return {vs, (ve - vs) / length};
  const double l2 = length * length;
  const double l3 = length * length * length;
  const double c2 = (-3.0 * vs - 2.0 * ts * length + 3.0 * ve - te * length) / l2;
  const double c3 = (2.0 * vs + ts * length - 2.0 * ve + te * length) / l3;
  return {vs, ts, c2, c3};
}

fem::PiecewisePolynomial join_part_functions(const std::vector<fem::PiecewisePolynomial>& parts, double length) {
  // A lone part is returned with its own piece bounds; length is not applied to it.
  if (parts.size() == 1) return parts.front();
  fem::PiecewisePolynomial joined;
  // Room for every piece at once, instead of growing it part by part.
  std::size_t count = 0;
  for (const fem::PiecewisePolynomial& part : parts) count += part.pieces.size();
  joined.pieces.reserve(count);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The pieces are moved out of whatever is passed in, so a copy is handed over and the caller's
    // parts stay whole.
    append_part_pieces(joined, fem::PiecewisePolynomial(parts[i]), part_span(i, parts.size(), length));
  }
  return joined;
}

// Both bounds come from the index, not from a running sum, so the end of one part and the start of
// the next are the same expression and leave no gap. Length 9 in 3 parts gives {0, 3}, {3, 6} and
// {6, 9}. count must be at least 1.
PartSpan part_span(std::size_t i, std::size_t count, double length) {
  const double n = static_cast<double>(count);
  const double a = static_cast<double>(i) * length / n;
  // The last part ends at length itself, free of the rounding that a product and a quotient could
  // bring.
  const double b = i + 1 == count ? length : static_cast<double>(i + 1) * length / n;
  return {a, b};
}

// Each piece ends where the next one starts, and the last piece ends at span.end whatever its own
// end was. Pieces [0, 1] and [1, 3] placed in the span {3, 6} become [3, 4] and [4, 6]. Only the
// bounds change; the coefficients are kept. The part's pieces are moved from and should not be
// read afterwards.
void append_part_pieces(fem::PiecewisePolynomial& joined, fem::PiecewisePolynomial&& part, PartSpan span) {
  fem::PolynomialPieces& pieces = part.pieces;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    // The next piece's start is read before this piece is handed over.
    const double end = k + 1 == pieces.size() ? span.end : std::min(pieces[k + 1].start + span.start, span.end);
    fem::PolynomialPiece& piece = pieces[k];
    piece.start = piece.start + span.start;
    piece.end = end;
    joined.pieces.push_back(std::move(piece));
  }
}

ElementView element_view(const fem::ElementRecord& record) {
  return std::visit(
      [](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        ElementView view;
        view.member = r.member;
        if constexpr (std::is_same_v<T, fem::FrameRecord>) {
          view.length = r.element.length;
          view.cos = r.element.cos;
          view.sin = r.element.sin;
          view.ea = r.element.ea;
          view.ei = r.element.ei;
          // The element's shear_flexibility is EI/(G·A_s), so dividing by EI leaves the 1/(G·A_s)
          // that the deflection needs.
          view.shear_ratio = r.element.shear_flexibility / r.element.ei;
          view.axial_force = r.element.axial_force;
          view.initial = r.element.initial_displacements;
        } else {
          // A truss record sets neither ei nor shear_ratio; both stay 0, so code must look at the
          // bar kind before dividing by ei.
          view.length = r.length;
          view.cos = r.cos;
          view.sin = r.sin;
          view.ea = r.ea;
          view.axial_force = r.axial_force;
          view.truss = true;
        }
        return view;
      },
      record);
}

fem::FemError missing_member(core::Id member) {
  return fem::FemError{fem::FemError::MissingEntity{core::EntityRef{core::EntityKind::Member, member}}};
}

MemberEndForces member_end_forces_of(const fem::ElementEndForces& forces) {
  const auto& q = forces.internal_forces;
  return MemberEndForces{forces.local_forces, InternalForces{q[0], q[1], q[2]}, InternalForces{q[3], q[4], q[5]}};
}

namespace {

// True when the i-th end-force record of the solution belongs to the i-th element record, for every i.
bool end_forces_in_record_order(std::span<const fem::ElementRecord> records, const fem::CaseSolution& solution) {
  const std::vector<fem::ElementEndForces>& forces = solution.member_end_forces;
  if (forces.size() != records.size()) return false;
  for (std::size_t i = 0; i < forces.size(); ++i) {
    if (forces[i].member != std::visit([](const auto& r) { return r.member; }, records[i])) return false;
    // Strict ascent rules out repeated members. With repeats, reading by position could give the
    // second record of a member where the search by id gives the first.
    if (i > 0 && !(forces[i - 1].member < forces[i].member)) return false;
  }
  return true;
}

}  // namespace

// Keeps a reference to the solution and, for the search, pointers into its end forces. The
// solution must therefore outlive this object and its end-force list must not change; the records
// are read only here.
RecordEndForces::RecordEndForces(std::span<const fem::ElementRecord> records, const fem::CaseSolution& solution)
    : solution_(solution), in_order_(end_forces_in_record_order(records, solution)) {
  if (in_order_) return;
  // emplace leaves an existing key alone, which is what keeps the first record of a repeated
  // member.
  for (const fem::ElementEndForces& forces : solution.member_end_forces) by_member_.emplace(forces.member, &forces);
}

const fem::ElementEndForces* RecordEndForces::of(std::size_t i, core::Id member) const {
  // The member id is not looked at here and i is not checked, so i must be below the number of
  // records given to the constructor.
  if (in_order_) return &solution_.member_end_forces[i];
  const auto found = by_member_.find(member);
  return found == by_member_.end() ? nullptr : found->second;
}

namespace {

// The span points into the series, so the series must stay alive until the record is packed.
template <std::size_t N>
std::span<const double> coefficients(const FixedSeries<N>& s) {
  return std::span<const double>(s.c.data(), N);
}

// The diagrams and displacement functions of linear_member_results on the single piece of the loads,
// packed into their maps.
void store_single_piece_functions(core::Id member, const fem::OnePieceLoadFunctions& f,
                                  const fem::ElementEndForces& forces, const DeflectionSection& section,
                                  SinglePieceDisplacements displacements, MemberRecords& out) {
  // The first three local forces act at the start: axial, transverse and moment. With f6 starting
  // -5, 3, 2 and no loads, N = 5, V = 3 and M = -2 + 3·x, which is 10 at x = 4. Load functions are
  // added to these, with the sign of the axial one turned.
  const auto& f6 = forces.local_forces;
  const auto& d = forces.local_displacements;
  const double length = displacements.frame.length;
  auto n = series_of(f.n);
  scale(n, -1.0);
  add_linear(n, -f6[0], 0.0);
  auto v = series_of(f.v);
  add_linear(v, f6[1], 0.0);
  auto m = series_of(f.m);
  add_linear(m, -f6[2], f6[1]);
  // A copy, because n itself is still packed as the axial force diagram below.
  auto u = n;
  scale(u, 1.0 / section.ea);
  add_linear(u, section.thermal_strain, 0.0);
  const SinglePieceDiagrams diagrams{coefficients(n), coefficients(v), coefficients(m), length};
  const MemberFrames* frames = out.diagrams.context().get();
  out.diagrams.put_record(member, most_record_words(diagrams), [&](std::uint64_t* room, std::size_t position) {
    return pack_record(member, position, diagrams, frames, room);
  });
  const auto axial = antiderivative(u, d[0]);
  displacements.u = coefficients(axial);
  // Generic over the series type, since the two deflections below come from different functions.
  // The span set in displacements.w is used only within this call, while the temporary series is
  // alive.
  const auto put_result = [&](const auto& w) {
    displacements.w = coefficients(w);
    out.results.put_record(member, most_record_words(displacements), [&](std::uint64_t* room, std::size_t position) {
      return pack_record(member, position, displacements, out.results.context().get(), room);
    });
  };
  // The chord needs no bending stiffness, which is 0 in the section of an axial bar.
  if (section.axial_bar) {
    put_result(chord_deflection(d, length));
  } else {
    put_result(bending_deflection(v, m, section, d));
  }
}

// Where the element's member lies, as its results state it.
MemberFrame member_frame(const ElementView& e, const ElementMemberFacts& facts) {
  return MemberFrame{facts.start, e.length, e.cos, e.sin};
}

}  // namespace

SharedResultStorage shared_result_storage(std::span<const fem::ElementRecord> records,
                                          std::span<const ElementMemberFacts> facts) {
  auto frames = std::make_shared<MemberFrames>();
  frames->reserve(records.size());
  for (std::size_t i = 0; i < records.size() && i < facts.size(); ++i) {
    // Members not found get no frame; linear_member_results later reports them as missing.
    if (!facts[i].found) continue;
    const ElementView e = element_view(records[i]);
    frames->add(e.member, member_frame(e, facts[i]));
  }
  // The frames are complete before they are handed out, and from here on they are shared as const.
  return {std::move(frames), make_record_arena()};
}

std::vector<ElementMemberFacts> element_member_facts(const core::Model& model,
                                                     std::span<const fem::ElementRecord> records) {
  std::vector<ElementMemberFacts> facts;
  facts.reserve(records.size());
  // The records come in ascending member id, as the model holds them: walking the two
  // side by side finds each member in a step, where a search would descend the tree.
  core::AscendingLookup members(model.members);
  for (const fem::ElementRecord& record : records) {
    const ElementView e = element_view(record);
    // A fact is added even when the lookup fails, with found left false, so facts[i] keeps
    // belonging to records[i].
    ElementMemberFacts fact;
    if (const core::Member* member = members.find(e.member)) {
      if (const auto points = core::member_end_points(model, *member)) {
        fact.start = points->first;
        fact.found = true;
        // A truss record settles the question alone; only frame members are checked against the
        // model.
        fact.axial_bar = e.truss || core::is_axial_bar(model, *member);
      }
    }
    facts.push_back(fact);
  }
  return facts;
}

// Reads the facts and makes fresh storage on every call. For several solutions over the same
// records, the other overload lets them share both.
core::Expected<MemberRecords, fem::FemError> linear_member_results(const core::Model& model,
                                                                   std::span<const fem::ElementRecord> records,
                                                                   const fem::CaseSolution& solution) {
  const std::vector<ElementMemberFacts> facts = element_member_facts(model, records);
  return linear_member_results(records, facts, shared_result_storage(records, facts), solution);
}

// For each record this gathers end forces, loads and facts, builds N, V and M from the start
// forces and the loads, then integrates them into u and w from the start displacements. facts must
// be in record order, and storage should come from the same records. The maps share the storage's
// frames and arena.
core::Expected<MemberRecords, fem::FemError> linear_member_results(std::span<const fem::ElementRecord> records,
                                                                   std::span<const ElementMemberFacts> facts,
                                                                   const SharedResultStorage& storage,
                                                                   const fem::CaseSolution& solution) {
  const RecordEndForces end_forces(records, solution);
  const fem::MemberLoadGroups loads = fem::group_loads_by_member(solution.element_loads);
  fem::RecordLoads record_loads(loads, records);
  MemberRecords out{PackedIdMap<MemberEndForces>(storage.frames, storage.arena),
                    PackedIdMap<MemberDiagrams>(storage.frames, storage.arena),
                    PackedIdMap<MemberResult>(storage.frames, storage.arena)};
  // Room for the records of one-piece functions: most members of a large model are so.
  out.end_forces.reserve(records.size(), 6 * records.size());
  out.diagrams.reserve(records.size(), 11 * records.size());
  out.results.reserve(records.size(), 15 * records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ElementView e = element_view(records[i]);
    const fem::ElementEndForces* found = end_forces.of(i, e.member);
    // One element without end forces fails the whole call; the records made so far are dropped
    // with out.
    if (found == nullptr) return unexpected(missing_member(e.member));
    const fem::ElementEndForces& forces = *found;
    const std::span<const fem::LocalMemberLoad> member_loads = record_loads.next(e.member);
    // A facts list shorter than the records counts as a missing member, so facts[i] is never read
    // past its end.
    if (i >= facts.size() || !facts[i].found) return unexpected(missing_member(e.member));
    const bool axial_bar = facts[i].axial_bar;

    // The thermal terms depend on the loads, so each path below supplies its own. An axial bar
    // gets zero bending and shear values, and axial_bar tells the deflection not to divide by
    // them.
    const auto section_of = [&](double thermal_strain, double thermal_curvature) {
      return DeflectionSection{e.ea,           axial_bar ? 0.0 : e.ei, axial_bar ? 0.0 : e.shear_ratio,
                               thermal_strain, thermal_curvature,      axial_bar};
    };
    const MemberFrame frame = member_frame(e, facts[i]);
    // Loads of one piece from +0 to a positive length take the steps on its coefficients alone, which give
    // what the piecewise operations give; any others go the general way.
    const std::optional<fem::OnePieceLoadFunctions> one =
        0.0 < e.length ? fem::one_piece_load_functions(member_loads, e.length) : std::nullopt;
    if (one) {
      // The two empty spans stand for u and w, which store_single_piece_functions fills in before
      // packing.
      store_single_piece_functions(e.member, *one, forces, section_of(one->thermal_strain, one->thermal_curvature),
                                   {{}, {}, frame, forces.local_displacements, axial_bar}, out);
    } else {
      fem::MemberLoadFunctions f = fem::member_load_functions(member_loads, e.length);
      const auto& f6 = forces.local_forces;
      MemberDiagrams diagrams;
      // The same sign rules as on the single-piece path: the start forces give the constant terms
      // and f6[1] the slope of M. A change to one path must be made in the other too.
      diagrams.n = fem::polynomial_add_linear(fem::polynomial_scale(std::move(f.n), -1.0), -f6[0], 0.0);
      diagrams.v = fem::polynomial_add_linear(std::move(f.v), f6[1], 0.0);
      diagrams.m = fem::polynomial_add_linear(std::move(f.m), -f6[2], f6[1]);
      diagrams.length = e.length;
      // Reads the finished diagrams, so it has to follow the three assignments above.
      MemberDisplacements d = member_deflection_from_curvature(diagrams.n, diagrams.v, diagrams.m,
                                                               section_of(f.thermal_strain, f.thermal_curvature),
                                                               forces.local_displacements, e.length);
      out.diagrams.insert_or_assign(e.member, diagrams);
      out.results.insert_or_assign(e.member, MemberResult{std::move(d.u), std::move(d.w), frame.start, frame.length,
                                                          frame.cos, frame.sin, forces.local_displacements, axial_bar});
    }
    out.end_forces.insert_or_assign(e.member, member_end_forces_of(forces));
  }
  return out;
}

}  // namespace corvalith::analysis
