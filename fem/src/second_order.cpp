// The second-order loop: imperfect records, axial forces, tangent stiffness and the convergence test.

#include "corvalith/fem/second_order.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "assembly/element_loads_internal.hpp"
#include "assembly/global_loads.hpp"
#include "assembly/sparse.hpp"
#include "constraints/block_refill.hpp"
#include "constraints/blocks.hpp"
#include "constraints/partition.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery_plan.hpp"
#include "corvalith/fem/sparse_matrix.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "prepared_problem_internal.hpp"
#include "recovery_internal.hpp"
#include "second_order_internal.hpp"
#include "second_order_invariants.hpp"

namespace corvalith::fem {
namespace {

double sum_of_squares(std::span<const double> v) {
  double sum = 0.0;
  for (double x : v) sum += x * x;
  return sum;
}

double norm(std::span<const double> v) {
  return std::sqrt(sum_of_squares(v));
}

// K·u and K's Frobenius norm from one pass over K, each summed in the order sparse_mul_vector
// and sparse_frobenius_norm sum it, so both are bit for bit theirs.
struct ProductAndNorm {
  std::vector<double> product;
  double norm = 0.0;
};

core::Expected<ProductAndNorm, FemError> product_and_norm(const SparseMatrix& k, std::span<const double> u) {
  if (u.size() != k.ncols) {
    CORVALITH_TRY(product, sparse_mul_vector(k, u));
    return ProductAndNorm{std::move(product), sparse_frobenius_norm(k)};
  }
  ProductAndNorm out{std::vector<double>(k.nrows, 0.0), 0.0};
  double squares = 0.0;
  for (std::size_t j = 0; j < k.ncols; ++j) {
    const ColumnRange range = sparse_column(k, j);
    for (std::size_t q = range.first; q < range.last; ++q) {
      const double v = k.values[q];
      out.product[k.row_indices[q]] += v * u[j];
      squares += v * v;
    }
  }
  out.norm = std::sqrt(squares);
  return out;
}

// The solve of the iteration before, against which the next one is tested. Its
// records are rebuilt with `used_forces` should it be accepted.
struct PreviousSolve {
  SplitLoads loads;
  std::vector<double> u_f;
  std::vector<double> used_forces;  ///< the axial forces its records carried
  std::vector<double> forces;       ///< the mean axial forces of its displacements
  double change = 0.0;
};

double relative_change(std::span<const double> u_f, std::span<const double> u_p) {
  double delta_squares = 0.0;
  for (std::size_t i = 0; i < u_f.size(); ++i) {
    const double delta = u_f[i] - u_p[i];
    delta_squares += delta * delta;
  }
  const double u_squares = sum_of_squares(u_f);
  if (u_squares <= 0.0) return delta_squares == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  return std::sqrt(delta_squares) / std::sqrt(u_squares);
}

core::Expected<std::vector<ElementRecord>, FemError> imperfect_records(std::vector<ElementRecord> records,
                                                                       const Imperfections& imperfections) {
  // The first record of each member, as a search from the front would find it.
  std::unordered_map<core::Id, std::size_t> position;
  if (!imperfections.empty()) {
    position.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) position.emplace(record_member(records[i]), i);
  }
  for (const auto& [member, values] : imperfections) {
    const auto found = position.find(member);
    if (found == position.end()) {
      return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::Member, member}}});
    }
    if (!std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); })) {
      return core::unexpected(FemError{FemError::Element{member, ElementError{ElementError::NonFiniteCoordinate{}}}});
    }
    if (auto* frame = std::get_if<FrameRecord>(&records[found->second])) {
      // Only the transverse displacements and rotations bend the element.
      frame->element.initial_displacements = {0.0, values[1], values[2], 0.0, values[4], values[5]};
    }
  }
  return records;
}

// The records with the forces in place of those they carried: a record keeps
// nothing of its old axial force, so one buffer serves every solve and no
// iteration maps and faults in a fresh copy.
core::Expected<void, FemError> set_axial_forces(std::vector<ElementRecord>& records, std::span<const double> forces,
                                                std::uint32_t iteration) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A finite force leaves a truss, or a frame without releases, as with_axial_force would,
    // with nothing else changed: it is set where it lies.
    if (std::isfinite(forces[i])) {
      if (auto* frame = std::get_if<FrameRecord>(&records[i])) {
        if (!has_releases(frame->element)) {
          frame->element.axial_force = forces[i];
          continue;
        }
      } else if (auto* truss = std::get_if<TrussRecord>(&records[i])) {
        truss->axial_force = forces[i];
        continue;
      }
    }
    auto record = with_axial_force(records[i], forces[i]);
    if (!record) {
      const FemError& error = record.error();
      if (const auto* element = std::get_if<FemError::Element>(&error.kind);
          element != nullptr && std::holds_alternative<ElementError::ReleasesLoseStiffness>(element->error.kind)) {
        return core::unexpected(FemError{FemError::TangentNotPositiveDefinite{iteration, element->member}});
      }
      return core::unexpected(std::move(record).error());
    }
    records[i] = std::move(*record);
  }
  return {};
}

// Below valid tolerances that double precision cannot reach, the change and the
// out-of-balance only wander about the rounding floor. Once neither has reached a new
// low for this many tests while both are that small, the iteration stops.
constexpr std::uint32_t kStalledTests = 20;
constexpr double kRoundingFloor = 1e-6;

class StallWatch {
 public:
  /// Records one unconverged test; true when the iteration can no longer make progress.
  bool stalled(double change, double residual) {
    if (change < best_change_ || residual < best_residual_) {
      best_change_ = std::min(best_change_, change);
      best_residual_ = std::min(best_residual_, residual);
      since_ = 0;
      return false;
    }
    ++since_;
    return since_ >= kStalledTests && best_change_ <= kRoundingFloor && best_residual_ <= kRoundingFloor;
  }

 private:
  double best_change_ = std::numeric_limits<double>::infinity();
  double best_residual_ = std::numeric_limits<double>::infinity();
  std::uint32_t since_ = 0;
};

}  // namespace

core::Expected<std::vector<double>, FemError> member_axial_forces(std::span<const ElementRecord> records,
                                                                  const CaseSolution& solution) {
  const MemberLoadGroups loads = group_loads_by_member(solution.element_loads);
  // The first end forces of each member, as a search from the front would find them.
  std::unordered_map<core::Id, const ElementEndForces*> by_member;
  by_member.reserve(solution.member_end_forces.size());
  for (const ElementEndForces& f : solution.member_end_forces) by_member.emplace(f.member, &f);
  std::vector<double> forces;
  forces.reserve(records.size());
  for (const ElementRecord& record : records) {
    const auto found = by_member.find(record_member(record));
    if (found == by_member.end()) {
      return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::Member, record_member(record)}}});
    }
    CORVALITH_TRY(force, mean_axial_force(record, *found->second, loads));
    forces.push_back(force);
  }
  return forces;
}

FemError second_order_solver_error(std::uint32_t iteration, const DofMap& map, const DofPartition& partition,
                                   const SolverError& error) {
  const bool lost_tangent = std::holds_alternative<SolverError::Singular>(error.kind) ||
                            std::holds_alternative<SolverError::ResidualGateFailed>(error.kind);
  if (iteration >= 1 && lost_tangent) return FemError{FemError::TangentNotPositiveDefinite{iteration, std::nullopt}};
  return solver_error_to_fem_error(error, map, partition);
}

core::Expected<SecondOrderSolution, FemError> solve_with_axial_forces(const core::Model& model, core::Id load_case_id,
                                                                      const core::SecondOrderSettings& settings,
                                                                      const Imperfections& imperfections,
                                                                      const LinearSolver& solver) {
  CORVALITH_TRY(built, element_records(model, model.members));
  CORVALITH_TRY(records, imperfect_records(std::move(built), imperfections));
  // The records of the solve under way.
  std::vector<ElementRecord>& current = records;

  const DofMap map = dof_map_for_axial_forces(current);
  const DofPartition partition = partition_dofs(model, map);
  CORVALITH_TRY(prescribed, partition_load_case(partition, model, load_case_id, map));

  std::vector<double> forces(current.size(), 0.0);
  // Every iteration has the same elements and Dofs: only the values of K change.
  BlockRefill assembly(map, partition);
  const std::unique_ptr<PatternFactorizer> factorizer = solver.pattern_factorizer();
  std::optional<PreviousSolve> previous;
  // The element loads and the terms the axial forces leave alone, from the first solve.
  std::vector<ElementLoad> case_element_loads;
  std::optional<IterationInvariants> invariants;
  StallWatch watch;
  // Wide enough that counting past any u32 limit cannot wrap around.
  for (std::uint64_t k = 0;; ++k) {
    const auto iteration = static_cast<std::uint32_t>(std::min<std::uint64_t>(k, UINT32_MAX));
    if (forces.size() != current.size()) {
      return core::unexpected(
          FemError{FemError::DimensionMismatch{"axial force count", current.size(), forces.size()}});
    }
    CORVALITH_TRY_VOID(set_axial_forces(current, forces, iteration));

    CORVALITH_TRY_VOID(assembly.assemble(current));
    const StiffnessBlocks* blocks = &assembly.blocks();
    if (!invariants) {
      CaseLoads case_loads = loads_of_case(model, load_case_id);
      const std::vector<std::reference_wrapper<const core::MemberLoad>> member_loads = std::move(case_loads.member);
      case_loads.member.clear();
      // The nodal part alone, summed as the full vector sums it before the element loads, and
      // the element loads, with the checks of the full load assembly in its order; the first
      // load vector then comes from the invariants, as every later one does.
      CORVALITH_TRY(nodal, assemble_global_loads(model, load_case_id, case_loads, {}, map));
      CORVALITH_TRY(loads, element_loads(model, load_case_id, member_loads, current));
      CORVALITH_TRY_VOID(loaded_members_present(group_loads_by_member(loads), current));
      // The refill has found every record's equations for its pattern already.
      CORVALITH_TRY(made, IterationInvariants::make(current, map, std::move(nodal.f), loads, assembly.equations()));
      invariants = std::move(made);
      case_element_loads = std::move(loads);
    }
    const std::vector<double> f = invariants->load_vector(current);
    CORVALITH_TRY(split, split_load_vector(f, partition, prescribed));
    CORVALITH_TRY(g, f_minus_kfc_uc(*blocks, split.f_f, split.u_c));

    if (previous) {
      CORVALITH_TRY(ku, product_and_norm(blocks->k_ff, previous->u_f));
      std::vector<double> r(g.size());
      for (std::size_t i = 0; i < r.size(); ++i) r[i] = ku.product[i] - g[i];
      const double d = norm(g) + ku.norm * norm(previous->u_f);
      const double rho = d > 0.0 ? norm(r) / d : norm(r);
      if (previous->change <= settings.displacement_tolerance && rho <= settings.residual_tolerance) {
        // Only the accepted solve needs its reactions and end forces, from its own records and
        // stiffness, rebuilt as they were.
        CORVALITH_TRY_VOID(set_axial_forces(current, previous->used_forces, iteration - 1));
        // Its stiffness is the assembly before this one's, kept aside; assembled again only when it was not.
        if (!assembly.restore_previous()) {
          CORVALITH_TRY_VOID(assembly.assemble(current));
        }
        // The fixed-end forces that no axial force changes come from the invariants, not again from the loads,
        // and so do the records' equations, not again from the map.
        const RecoveryPlan plan = invariants->recovery_plan(sparse_frobenius_norm(assembly.blocks().k_ff));
        CORVALITH_TRY(solution, recover_reactions(
                                    map, current, std::move(case_element_loads), partition, assembly.blocks(),
                                    previous->loads, previous->u_f, 0.0,
                                    [&](std::size_t record) { return invariants->fixed_end_forces(record); }, &plan));
        return SecondOrderSolution{std::move(solution),
                                   std::move(current),
                                   std::move(previous->forces),
                                   previous->change,
                                   rho,
                                   static_cast<std::uint32_t>(k - 1)};
      }
      if (k > settings.max_iterations) {
        return core::unexpected(
            FemError{FemError::SecondOrderNotConverged{settings.max_iterations, previous->change, rho, false}});
      }
      if (watch.stalled(previous->change, rho)) {
        return core::unexpected(FemError{
            FemError::SecondOrderNotConverged{static_cast<std::uint32_t>(k - 1), previous->change, rho, true}});
      }
    }

    // K_ff stays as it is until the next assembly, after this factorisation has served.
    auto factorization = factorizer->factorize_in_place(blocks->k_ff);
    if (!factorization)
      return core::unexpected(second_order_solver_error(iteration, map, partition, factorization.error()));
    auto u_f = (*factorization)->solve(g);
    if (!u_f) return core::unexpected(second_order_solver_error(iteration, map, partition, u_f.error()));

    auto next_forces = invariants->axial_forces(current, partition, *u_f, split.u_c);
    if (!next_forces) {
      // A value that is not finite: the full recovery names it as a first-order solve would.
      CORVALITH_TRY(solution, recover_reactions(map, current, case_element_loads, partition, *blocks, split, *u_f));
      CORVALITH_TRY(recovered, member_axial_forces(current, solution));
      next_forces = std::move(recovered);
    }
    const double change = previous ? relative_change(*u_f, previous->u_f) : std::numeric_limits<double>::infinity();
    std::vector<double> used = std::exchange(forces, std::move(*next_forces));
    previous = PreviousSolve{std::move(split), std::move(*u_f), std::move(used), forces, change};
  }
}

}  // namespace corvalith::fem
