// The complete solution from the free displacements: reactions, end forces, load scales and residual.

#include "corvalith/fem/recovery.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "assembly/element_loads_internal.hpp"
#include "assembly/sparse.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "corvalith/fem/record_loads.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "elements/truss_end_forces.hpp"
#include "huge_pages_internal.hpp"
#include "member_loads/member_load_functions_internal.hpp"
#include "polynomial/piecewise_polynomial_internal.hpp"
#include "recovery_internal.hpp"
#include "recovery_plan_internal.hpp"
#include "vector_norm.hpp"

namespace corvalith::fem {
namespace {

// Completes a solved load case: it joins free and prescribed displacements into one vector, takes
// reactions from the constrained rows and springs, and makes each element's end forces from its
// displacements and loads. Reactions are formed in the axes of inclined supports and turned to
// global ones afterwards; the displacements are turned after that and before the elements read
// them. A plan, when it fits, supplies equations, stiffness and fixed-end forces so that they need
// not be found again. The last functions derive a member's mean axial force from such a solution
// and put an axial force into a copy of its record.
FemError dimension_mismatch(std::string what, std::size_t actual, std::size_t expected) {
  // The error takes the expected size before the actual one, the reverse of this function's
  // parameters.
  return FemError{FemError::DimensionMismatch{std::move(what), expected, actual}};
}

FemError non_finite_entry(std::size_t equation, std::optional<Dof> dof) {
  return FemError{FemError::NumericalFailure{SolverError{SolverError::NonFiniteSolutionEntry{equation}}, dof}};
}

std::optional<Dof> dof_at(const DofMap& map, std::size_t equation) {
  if (equation < map.size()) return map.dof_at(equation);
  return std::nullopt;
}

// Compares sizes only, and reports the first mismatch in table order. With 9 unknowns, 6 free and
// 3 constrained, K_fc must be 6 by 3 and K_cf 3 by 6. Whether the equation numbers inside the
// partition lie in the map is left to the caller, which checks them as it uses them.
core::Expected<void, FemError> check_dimensions(const DofMap& map, const DofPartition& partition,
                                                const StiffnessBlocks& blocks, const SplitLoads& loads,
                                                std::span<const double> u_f) {
  const std::size_t n = map.size();
  const std::size_t nf = partition.free.size();
  const std::size_t nc = partition.constrained.size();
  const struct {
    const char* what;
    std::size_t actual;
    std::size_t expected;
  } checks[] = {
      {"DOF map length", n, nf + nc},
      {"free displacement vector u_f", u_f.size(), nf},
      {"prescribed displacement vector u_c", loads.u_c.size(), nc},
      {"free load vector F_f", loads.f_f.size(), nf},
      {"constrained load vector F_c", loads.f_c.size(), nc},
      {"K_ff rows", blocks.k_ff.nrows, nf},
      {"K_ff columns", blocks.k_ff.ncols, nf},
      {"K_fc rows", blocks.k_fc.nrows, nf},
      {"K_fc columns", blocks.k_fc.ncols, nc},
      {"K_cf rows", blocks.k_cf.nrows, nc},
      {"K_cf columns", blocks.k_cf.ncols, nf},
      {"K_cc rows", blocks.k_cc.nrows, nc},
      {"K_cc columns", blocks.k_cc.ncols, nc},
  };
  for (const auto& check : checks) {
    if (check.actual != check.expected) {
      return core::unexpected(dimension_mismatch(check.what, check.actual, check.expected));
    }
  }
  return {};
}

// Reactions of inclined supports turned back to global X and Y, the others kept,
// the whole list ordered by equation.
core::Expected<std::vector<Reaction>, FemError> rotate_reactions(const DofMap& map, const DofPartition& partition,
                                                                 const std::vector<Reaction>& reactions) {
  const std::size_t n = map.size();
  constexpr std::size_t kMissing = std::numeric_limits<std::size_t>::max();
  const auto equation_of = [&](const Reaction& r) { return map.equation(r.dof).value_or(kMissing); };

  // A support and a spring can both react at one equation, so values are added up before turning.
  // An inclined support then yields one reaction per direction, in place of the separate entries.
  std::map<std::size_t, double> sums;
  for (const Reaction& r : reactions) {
    const std::size_t e = equation_of(r);
    if (e == kMissing) continue;
    const auto [it, inserted] = sums.try_emplace(e, r.value);
    if (!inserted) it->second += r.value;
  }
  std::set<std::size_t> support_equations;
  std::vector<Reaction> result;
  for (const RotatedSupport& support : partition.rotated) {
    support_equations.insert(support.ux_equation);
    support_equations.insert(support.uy_equation);
    const auto a = sums.find(support.ux_equation);
    const auto b = sums.find(support.uy_equation);
    // With no reaction in either direction nothing is added; with only one, the other counts as
    // zero, and both global components are still written.
    if (a == sums.end() && b == sums.end()) continue;
    const double r_a = a == sums.end() ? 0.0 : a->second;
    const double r_b = b == sums.end() ? 0.0 : b->second;
    if (support.ux_equation >= n) {
      return core::unexpected(dimension_mismatch("rotated reaction equation index", support.ux_equation, n));
    }
    // Turns the pair by the support's angle. With cos = 0.8, sin = 0.6, r_a = 10 and r_b = 5, r_x
    // is 8 − 3 = 5 and r_y is 6 + 4 = 10; the length of the pair is unchanged.
    const double r_x = support.cos * r_a - support.sin * r_b;
    if (!std::isfinite(r_x))
      return core::unexpected(non_finite_entry(support.ux_equation, map.dof_at(support.ux_equation)));
    result.push_back({r_x, map.dof_at(support.ux_equation)});
    if (support.uy_equation >= n) {
      return core::unexpected(dimension_mismatch("rotated reaction equation index", support.uy_equation, n));
    }
    const double r_y = support.sin * r_a + support.cos * r_b;
    if (!std::isfinite(r_y))
      return core::unexpected(non_finite_entry(support.uy_equation, map.dof_at(support.uy_equation)));
    result.push_back({r_y, map.dof_at(support.uy_equation)});
  }
  // Entries of inclined supports are already in result as sums, so only the others are copied. A
  // reaction whose Dof the map lacks is kept too, and its kMissing key sorts it to the end.
  for (const Reaction& r : reactions) {
    const std::size_t e = equation_of(r);
    if (e == kMissing || !support_equations.contains(e)) result.push_back(r);
  }
  // Stability keeps a support's reaction ahead of a spring's at the same equation, the order in
  // which they came in.
  std::stable_sort(result.begin(), result.end(),
                   [&](const Reaction& x, const Reaction& y) { return equation_of(x) < equation_of(y); });
  return result;
}

// A NaN compares false and so leaves the scale as it was.
void raise(double& scale, double value) {
  if (value > scale) scale = value;
}

// N, V, M at each end from the forces the nodes exert on the member, in member axes.
std::array<double, 6> internal_of(const std::array<double, 6>& q) {
  return {-q[0], q[1], -q[2], q[3], -q[4], q[5]};
}

std::array<double, 6> to_array(const Vector6& v) {
  std::array<double, 6> a{};
  for (std::size_t i = 0; i < 6; ++i) a[i] = v(static_cast<Eigen::Index>(i));
  return a;
}

// The record's end forces; `facts`, when given, holds the equations of its DOFs.
core::Expected<ElementEndForces, FemError> end_forces_of(const ElementRecord& record, const DofMap& map,
                                                         std::span<const double> u,
                                                         const MemberLoadFunctions& functions,
                                                         const std::array<double, 6>* fixed,
                                                         const RecordRecovery* facts) {
  // A hint for the map search: after each hit it points one past the equation found, where the
  // next Dof of the element often sits. It starts past the end, before anything has been found.
  std::size_t next = map.size();
  const auto gather = [&](const Dof& dof, std::size_t place) -> core::Expected<double, FemError> {
    if (facts != nullptr) {
      const std::size_t e = facts->equations[place];
      if (e == RecordRecovery::kNoEquation) return core::unexpected(FemError{FemError::DofNotInMap{dof}});
      return u[e];
    }
    const std::optional<std::size_t> e = map.equation_near(dof, next);
    if (!e) return core::unexpected(FemError{FemError::DofNotInMap{dof}});
    next = *e + 1;
    return u[*e];
  };
  ElementEndForces forces;
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    Vector6 d = Vector6::Zero();
    for (std::size_t i = 0; i < 6; ++i) {
      // A released end rotation is not looked up, so its absence from the map is no error; its
      // place in d stays zero. Other missing Dofs fail.
      if ((i == 2 || i == 5) && frame->element.releases[i]) continue;
      CORVALITH_TRY(value, gather(frame->dofs[i], i));
      d(static_cast<Eigen::Index>(i)) = value;
    }
    // A frame the plan knows to release nothing takes its stiffness from the plan.
    if (facts != nullptr && facts->unloaded_known) {
      unreleased_end_values(frame->element, facts->stiffness, to_array(d),
                            unreleased_fixed_end_forces(frame->element, functions, fixed), forces.local_forces,
                            forces.local_displacements);
    } else {
      const LocalEndValues local = element_local_end_values(frame->element, d, functions, fixed);
      forces.local_forces = to_array(local.forces);
      forces.local_displacements = to_array(local.displacements);
    }
    forces.member = frame->member;
  } else {
    const auto& truss = std::get<TrussRecord>(record);
    std::array<double, 4> d{};
    for (std::size_t i = 0; i < 4; ++i) {
      CORVALITH_TRY(value, gather(truss.dofs[i], i));
      d[i] = value;
    }
    const TrussEndForces ends = truss_end_forces(truss, d, truss_load_terms(functions));
    forces.local_forces = ends.local_forces;
    forces.local_displacements = ends.local_displacements;
    forces.member = truss.member;
  }
  forces.internal_forces = internal_of(forces.local_forces);
  return forces;
}

// end_forces_of for a frame the plan knows to release nothing, written into out: the equations come from
// the plan, and the fixed-end forces from it, from the single piece of the loads or, for loads inside the
// member, from their functions. The first unknown the map lacks, or null: it runs for every element of
// every solution, and an error value costs its return every time.
const Dof* planned_frame_end_forces(const FrameRecord& frame, const RecordRecovery& facts, std::span<const double> u,
                                    std::span<const LocalMemberLoad> loads, ElementEndForces& out) {
  std::array<double, 6> d;  // NOLINT(cppcoreguidelines-pro-type-member-init): every place is written below
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t e = facts.equations[i];
    if (e == RecordRecovery::kNoEquation) return &frame.dofs[i];
    d[i] = u[e];
  }
  // fixed points either into the plan or at loaded, which is declared outside the branch so that
  // it still exists when unreleased_end_values reads it.
  const std::array<double, 6>* fixed = &facts.unloaded_end_forces;
  std::array<double, 6> loaded{};
  if (!loads.empty()) {
    const std::optional<Vector6> q = one_piece_end_forces(frame.element, loads);
    loaded = to_array(q ? *q : fixed_end_forces(frame.element, member_load_polynomials(loads, frame.element.length)));
    fixed = &loaded;
  }
  unreleased_end_values(frame.element, facts.stiffness, d, *fixed, out.local_forces, out.local_displacements);
  out.member = frame.member;
  out.internal_forces = internal_of(out.local_forces);
  return nullptr;
}

// Whether all six forces are finite.
bool finite_forces(const std::array<double, 6>& q) {
  bool finite = true;
  for (const double v : q) finite = finite && std::isfinite(v);
  return finite;
}

}  // namespace

core::Expected<CaseSolution, FemError> recover_reactions(const DofMap& map, std::span<const ElementRecord> records,
                                                         std::vector<ElementLoad> element_loads,
                                                         const DofPartition& partition, const StiffnessBlocks& blocks,
                                                         const SplitLoads& loads, std::span<const double> u_f,
                                                         double residual_lower_bound, const KnownFixedEndForces& known,
                                                         const RecoveryPlan* plan, std::vector<ElementEndForces> room) {
  // A plan made for other records or another map is dropped, not reported: everything below then
  // takes the general path.
  if (plan != nullptr && !plan_fits(*plan, records, map)) plan = nullptr;
  CORVALITH_TRY_VOID(check_dimensions(map, partition, blocks, loads, u_f));
  const std::size_t n = map.size();

  // The full vector, still in the axes of inclined supports.
  std::vector<double> u(n, 0.0);
  for (std::size_t i = 0; i < partition.free.size(); ++i) {
    if (partition.free[i] >= n) return core::unexpected(dimension_mismatch("DOF map length", n, partition.free[i] + 1));
    u[partition.free[i]] = u_f[i];
  }
  // Free and constrained entries go to their own places in the map's numbering: free = {0, 2} and
  // constrained = {1} with u_f = {7, 8} and u_c = {5} give u = {7, 5, 8}.
  for (std::size_t i = 0; i < partition.constrained.size(); ++i) {
    const std::size_t e = partition.constrained[i];
    if (e >= n) return core::unexpected(dimension_mismatch("constrained equation index", e, n));
    u[e] = loads.u_c[i];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(u[i])) return core::unexpected(non_finite_entry(i, map.dof_at(i)));
  }

  CORVALITH_TRY(kcf_uf, sparse_mul_vector(blocks.k_cf, u_f));
  CORVALITH_TRY(kcc_uc, sparse_mul_vector(blocks.k_cc, loads.u_c));
  std::vector<Reaction> reactions;
  reactions.reserve(partition.constrained.size() + partition.springs.size());
  for (std::size_t i = 0; i < partition.constrained.size(); ++i) {
    const std::size_t e = partition.constrained[i];
    // Equilibrium of a constrained row: K_cf u_f + K_cc u_c is what the structure needs there, and
    // the support supplies what the load does not. With a product of 3 and a load of −10, the
    // reaction is 13.
    const double r = (kcf_uf[i] + kcc_uc[i]) - loads.f_c[i];
    if (!std::isfinite(r)) return core::unexpected(non_finite_entry(e, map.dof_at(e)));
    reactions.push_back({r, map.dof_at(e)});
  }
  for (const PartitionSpring& spring : partition.springs) {
    if (spring.equation >= n) return core::unexpected(dimension_mismatch("spring equation index", spring.equation, n));
    // A spring pushes back against its displacement: stiffness 200 and u = −0.01 give a reaction
    // of 2. This must read u before rotate_from_support_axes changes it, as the spring's equation
    // belongs to the unturned system.
    const double r = -spring.stiffness * u[spring.equation];
    if (!std::isfinite(r)) return core::unexpected(non_finite_entry(spring.equation, map.dof_at(spring.equation)));
    reactions.push_back({r, map.dof_at(spring.equation)});
  }
  if (!partition.rotated.empty()) {
    CORVALITH_TRY(rotated, rotate_reactions(map, partition, reactions));
    reactions = std::move(rotated);
    // rotate_reactions passes over a support without reactions before it checks the indices, so
    // they are checked again here, ahead of the turning of u.
    for (const RotatedSupport& support : partition.rotated) {
      const std::size_t e = std::max(support.ux_equation, support.uy_equation);
      if (e >= n) return core::unexpected(dimension_mismatch("rotated reaction equation index", e, n));
    }
  }
  // The reactions above need u in support axes and the elements below need it in global axes, so
  // the turn belongs exactly between them.
  rotate_from_support_axes(partition, u);

  // Load scales.
  // A product of +0 everywhere raises no scale: it is not formed.
  std::vector<double> kfc_uc;
  if (!sparse_product_is_zero(blocks.k_fc, loads.u_c)) {
    CORVALITH_TRY(product, sparse_mul_vector(blocks.k_fc, loads.u_c));
    kfc_uc = std::move(product);
  }
  double force_scale = 0.0;
  double moment_scale = 0.0;
  // Rotational unknowns feed the moment scale and the others the force scale, so that quantities
  // of different units are never compared. Each scale ends as the largest absolute term met, or
  // zero without loads.
  const auto scale_of = [&](std::size_t equation) -> double& {
    const auto dof = dof_at(map, equation);
    return dof && dof->component == DofComponent::Rz ? moment_scale : force_scale;
  };
  for (std::size_t i = 0; i < partition.free.size(); ++i) {
    double& scale = scale_of(partition.free[i]);
    raise(scale, std::abs(loads.f_f[i]));
    if (!kfc_uc.empty()) raise(scale, std::abs(kfc_uc[i]));
  }
  for (std::size_t i = 0; i < partition.constrained.size(); ++i) {
    double& scale = scale_of(partition.constrained[i]);
    raise(scale, std::abs(loads.f_c[i]));
    raise(scale, std::abs(kcc_uc[i]));
  }

  const MemberLoadGroups grouped = group_loads_by_member(element_loads);
  RecordLoads record_loads(grouped, records);
  // False means only that the quick walk could not show each loaded member among the records, for
  // instance when they are out of order; the full check then decides.
  if (!record_loads.groups_known_present()) {
    CORVALITH_TRY_VOID(loaded_members_present(grouped, records));
  }
  std::vector<ElementEndForces> end_forces = std::move(room);
  // Only the capacity of the room handed in is reused, not its contents.
  end_forces.clear();
  reserve_huge(end_forces, records.size());
  const MemberLoadFunctions no_functions;
  // Checked as each element's forces are made, and told only once all are made, as a pass after would.
  bool finite = true;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const ElementRecord& record = records[r];
    // Forces supplied by the caller take precedence, so this short path is open only when known is
    // empty. Both paths ask record_loads once per record: a second request for the same member
    // would end its ascending walk and make it search from then on.
    if (const auto* planned = std::get_if<FrameRecord>(&record);
        planned != nullptr && !known && plan != nullptr && plan->records[r].unloaded_known) {
      ElementEndForces& made = end_forces.emplace_back();
      if (const Dof* missing =
              planned_frame_end_forces(*planned, plan->records[r], u, record_loads.next(planned->member), made)) {
        return core::unexpected(FemError{FemError::DofNotInMap{*missing}});
      }
      finite = finite && finite_forces(made.local_forces);
      continue;
    }
    const bool frame = std::holds_alternative<FrameRecord>(record);
    // The fixed-end forces come from the first source that has them: the caller, the plan for an
    // unloaded frame, a single load piece, and last the load functions. A truss has none of the
    // first three, so its functions are built each time.
    const std::array<double, 6>* fixed = known && frame ? known(r) : nullptr;
    const RecordRecovery* facts = plan != nullptr ? &plan->records[r] : nullptr;
    const std::span<const LocalMemberLoad> member_loads = record_loads.next(record_member(record));
    // A frame whose plan entry is known gets here only if known was given but returned null for
    // this record; otherwise the short path above has taken it.
    if (fixed == nullptr && facts != nullptr && facts->unloaded_known && frame && member_loads.empty()) {
      fixed = &facts->unloaded_end_forces;
    }
    // Loads over the whole of a frame without releases give their clamped-end forces from one piece,
    // without building the piecewise functions.
    std::array<double, 6> one_piece_fixed{};
    if (fixed == nullptr && facts != nullptr && facts->unloaded_known && frame) {
      if (const auto q = one_piece_end_forces(std::get<FrameRecord>(record).element, member_loads)) {
        one_piece_fixed = to_array(*q);
        fixed = &one_piece_fixed;
      }
    }
    // A frame whose fixed-end forces are known reads no load functions: none are made, nor freed, for it.
    std::optional<MemberLoadFunctions> functions;
    if (fixed == nullptr) functions = member_load_polynomials(member_loads, record_length(record));
    CORVALITH_TRY(forces, end_forces_of(record, map, u, functions ? *functions : no_functions, fixed, facts));
    finite = finite && finite_forces(forces.local_forces);
    end_forces.push_back(std::move(forces));
  }
  // No single unknown is to blame here, so equation 0 without a Dof is reported. A Dof missing
  // from the map in a later element is reported ahead of a non-finite force in an earlier one.
  if (!finite) return core::unexpected(non_finite_entry(0, std::nullopt));

  // Measured on the free system as solved, with u_f instead of the turned u. The plan's stored
  // norm saves a pass over K_ff.
  CORVALITH_TRY(residual, plan != nullptr ? relative_algebraic_residual(blocks, loads, u_f, residual_lower_bound,
                                                                        plan->kff_norm, plan->kff_mirrored)
                                          : relative_algebraic_residual(blocks, loads, u_f, residual_lower_bound));

  CaseSolution solution;
  solution.dof_map = map;
  solution.displacements = std::move(u);
  solution.reactions = std::move(reactions);
  solution.member_end_forces = std::move(end_forces);
  solution.element_loads = std::move(element_loads);
  solution.force_scale = force_scale;
  solution.moment_scale = moment_scale;
  solution.algebraic_residual = residual;
  return solution;
}

// For callers without a stored norm: it is computed from K_ff on each call.
core::Expected<double, FemError> relative_algebraic_residual(const StiffnessBlocks& blocks, const SplitLoads& loads,
                                                             std::span<const double> u_f, double lower_bound) {
  return relative_algebraic_residual(blocks, loads, u_f, lower_bound, sparse_frobenius_norm(blocks.k_ff));
}

core::Expected<double, FemError> relative_algebraic_residual(const StiffnessBlocks& blocks, const SplitLoads& loads,
                                                             std::span<const double> u_f, double lower_bound,
                                                             double kff_norm, bool kff_mirrored) {
  CORVALITH_TRY(g, f_minus_kfc_uc(blocks, loads.f_f, loads.u_c));
  CORVALITH_TRY(k_u, u_f.size() == blocks.k_ff.ncols ? sparse_mul_columns(blocks.k_ff, u_f, kff_mirrored)
                                                     : sparse_mul_vector(blocks.k_ff, u_f));
  // The residual takes the product's place.
  std::vector<double>& r = k_u;
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = r[i] - g[i];
  // The residual is measured against the size of the terms that cancel in it. With |g| = 100, a
  // K_ff norm of 1000 and |u_f| = 0.1 the bound is 200, so a residual norm of 0.000002 gives
  // 0.00000001. A larger lower_bound replaces the bound, which keeps a nearly unloaded case from
  // dividing by almost nothing.
  const double bound = euclidean_norm(g) + kff_norm * euclidean_norm(u_f);
  // Written so that a NaN bound is chosen, since the comparison is then false, and is caught by
  // the finiteness test below.
  const double d = lower_bound > bound ? lower_bound : bound;
  const double r_norm = euclidean_norm(r);
  if (!std::isfinite(r_norm) || !std::isfinite(d)) return core::unexpected(non_finite_entry(0, std::nullopt));
  // With no loads, no displacements and no positive lower bound d is zero; dividing by 1 then
  // gives 0 instead of NaN.
  return r_norm / (d > 0.0 ? d : 1.0);
}

// Searches the end forces from the front for the member, so a caller that already holds them does
// better with the overload below. A member without an entry is an error, not a zero force.
core::Expected<double, FemError> mean_axial_force(const ElementRecord& record, const CaseSolution& solution,
                                                  const MemberLoadGroups& loads) {
  const core::Id member = record_member(record);
  const auto forces = std::find_if(solution.member_end_forces.begin(), solution.member_end_forces.end(),
                                   [&](const ElementEndForces& f) { return f.member == member; });
  if (forces == solution.member_end_forces.end()) {
    return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::Member, member}}});
  }
  return mean_axial_force(record, *forces, loads);
}

core::Expected<double, FemError> mean_axial_force(const ElementRecord& record, const ElementEndForces& forces,
                                                  const MemberLoadGroups& loads) {
  const core::Id member = record_member(record);
  const double length = record_length(record);
  const double integral = polynomial_integral(member_load_polynomials(loads.of(member), length).n);
  // N at the start is −q[0], and the member's axial load function lowers it on average by its
  // integral over the length. With q[0] = −10, an integral of 8 and a length of 4, the mean is 10
  // − 2 = 8.
  const double mean = -forces.local_forces[0] - integral / length;
  if (!std::isfinite(mean)) {
    return core::unexpected(FemError{FemError::Element{member, ElementError{ElementError::NonFiniteAxialForce{mean}}}});
  }
  return mean;
}

// Works on a copy, so the record passed in keeps its old force. For a frame set_axial_force gives
// the new element or an error, to which the member is added; a truss only stores the number, so
// its finiteness is tested here.
core::Expected<ElementRecord, FemError> with_axial_force(const ElementRecord& record, double force) {
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    auto element = set_axial_force(frame->element, force);
    if (!element) return core::unexpected(FemError{FemError::Element{frame->member, std::move(element).error()}});
    FrameRecord updated = *frame;
    updated.element = std::move(*element);
    return ElementRecord{std::move(updated)};
  }
  TrussRecord truss = std::get<TrussRecord>(record);
  if (!std::isfinite(force)) {
    return core::unexpected(
        FemError{FemError::Element{truss.member, ElementError{ElementError::NonFiniteAxialForce{force}}}});
  }
  truss.axial_force = force;
  return ElementRecord{std::move(truss)};
}

}  // namespace corvalith::fem
