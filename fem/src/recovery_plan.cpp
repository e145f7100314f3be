// Working out the recovery plan once, checking that it fits, and recovering a load case with it.

#include "corvalith/fem/recovery_plan.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "assembly/sparse.hpp"
#include "dof_map_internal.hpp"
#include "elements/frame_element_internal.hpp"
#include "elements/releases.hpp"
#include "huge_pages_internal.hpp"
#include "member_loads/member_load_functions_internal.hpp"
#include "recovery_internal.hpp"
#include "recovery_plan_internal.hpp"

namespace corvalith::fem {
namespace {

// Every place starts at kNoEquation and is overwritten only when the map has an equation for its
// Dof, so a gap stays recognisable to whoever reads the plan.
RecordRecovery record_recovery(const ElementRecord& record, const NodeEquationIndex& index) {
  RecordRecovery facts;
  facts.equations.fill(RecordRecovery::kNoEquation);
  std::size_t next = RecordRecovery::kNoEquation;
  // Each hit moves the hint to the equation after it: a Dof found at 6 makes the next search start
  // near 7. A miss leaves the hint where it was.
  const auto find = [&](const Dof& dof) {
    const std::optional<std::size_t> e = index.equation_near(dof, next);
    if (!e) return RecordRecovery::kNoEquation;
    next = *e + 1;
    return *e;
  };
  if (const auto* frame = std::get_if<FrameRecord>(&record)) {
    for (std::size_t i = 0; i < 6; ++i) {
      // Places 2 and 5 are the end rotations; a released one keeps kNoEquation even if the map
      // holds that Dof.
      if ((i == 2 || i == 5) && frame->element.releases[i]) continue;
      facts.equations[i] = find(frame->dofs[i]);
    }
    if (const std::optional<BendingStiffness> stiffness = bending_stiffness(frame->element)) {
      // An empty load list leaves only what the element itself contributes, so these forces belong
      // to the record as it stands now, initial displacements included.
      const Vector6 q = element_end_forces(frame->element, member_load_polynomials({}, frame->element.length));
      for (std::size_t i = 0; i < 6; ++i) facts.unloaded_end_forces[i] = q(static_cast<Eigen::Index>(i));
      facts.unloaded_known = true;
      facts.stiffness = *stiffness;
    }
  } else {
    const auto& truss = std::get<TrussRecord>(record);
    // A truss has four Dofs, so places 4 and 5 stay at kNoEquation.
    for (std::size_t i = 0; i < 4; ++i) facts.equations[i] = find(truss.dofs[i]);
  }
  return facts;
}

}  // namespace

RecoveryPlan recovery_plan(const PreparedProblem& problem) {
  RecoveryPlan plan;
  reserve_huge(plan.records, problem.elements.size());
  const NodeEquationIndex index(problem.dof_map);
  // Pushed in element order: entry i of the plan describes element i.
  for (const ElementRecord& record : problem.elements) plan.records.push_back(record_recovery(record, index));
  plan.equation_count = problem.dof_map.size();
  // Both facts describe the present values of K_ff, so the plan must be made again when the
  // stiffness changes, even if no size does.
  plan.kff_norm = sparse_frobenius_norm(problem.blocks.k_ff);
  plan.kff_mirrored = sparse_is_mirrored(problem.blocks.k_ff);
  return plan;
}

// Compares two counts and no contents; pairing a plan with its own problem remains up to the
// caller.
bool plan_fits(const RecoveryPlan& plan, std::span<const ElementRecord> records, const DofMap& map) {
  return plan.records.size() == records.size() && plan.equation_count == map.size();
}

core::Expected<CaseSolution, FemError> recover_planned_load_case(const PreparedProblem& problem, SolvedLoadCase solved,
                                                                 const RecoveryPlan* plan,
                                                                 std::vector<ElementEndForces> room) {
  auto solution =
      recover_reactions(problem.dof_map, problem.elements, std::move(solved.element_loads), problem.partition,
                        problem.blocks, solved.split, solved.u_f, 0.0, {}, plan, std::move(room));
  // The split loads are moved only now because recover_reactions reads them by reference; on
  // failure they are dropped with solved.
  if (solution) solution->applied_loads = AppliedCaseLoads{solved.load_case_id, std::move(solved.split)};
  return solution;
}

core::Expected<CaseSolution, FemError> recover_load_case(const PreparedProblem& problem, SolvedLoadCase solved,
                                                         const RecoveryPlan& plan, std::vector<ElementEndForces> room) {
  return recover_planned_load_case(problem, std::move(solved), &plan, std::move(room));
}

}  // namespace corvalith::fem
