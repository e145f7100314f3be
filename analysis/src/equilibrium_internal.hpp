// The sums of loads and reactions behind the equilibrium check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::analysis {

/// One load case with its factor.
using WeightedCase = std::pair<core::Id, double>;

/// The running sums of a balance: forces, moment about the reference point, force and moment sums.
struct BalanceSums {
  double reference_x = 0.0;
  double reference_y = 0.0;
  double fx = 0.0;
  double fy = 0.0;
  double m = 0.0;
  double force_sum = 0.0;
  double moment_sum = 0.0;
};

/// What a balance reads of one member: its start point, length and direction as its nodes give them (NaN
/// where the member or a node is missing) and its mass per length (NaN without a section stiffness).
struct BalanceMember {
  double x1 = 0.0;
  double y1 = 0.0;
  double length = 0.0;
  double c = 0.0;
  double s = 0.0;
  double mass_per_length = 0.0;
};

/// The box a balance takes its moment reference and length from, for the solutions of one numbering, which
/// it knows by its size and its first and last unknowns.
struct NumberingBox {
  std::size_t equations = 0;
  fem::Dof first;
  fem::Dof last;
  std::optional<core::BoundingBox> box;  ///< the numbered nodes' box, else the model's
};

/// The BalanceMember of every member of one model revision, ascending id: the same for all its balances.
struct BalanceMembers {
  std::vector<core::Id> ids;
  std::vector<BalanceMember> members;         ///< one per id, at the same place
  std::optional<NumberingBox> numbering_box;  ///< only when made for a numbering
};

/// The member of an id as the balance reads it from the model, without its mass per length (NaN).
BalanceMember balance_member(const core::Model& model, core::Id member);

/// The same for a member of the model already at hand, with its mass per length.
BalanceMember balance_member_with_mass(const core::Model& model, const core::Member& member);

/// The table of the model's members.
BalanceMembers balance_members(const core::Model& model);

/// The same with the box of the solutions numbered by map, which every balance of them would work out again.
BalanceMembers balance_members(const core::Model& model, const fem::DofMap& map);

/// The balance of the weighted load cases' loads against the solution's reactions; never fails.
LoadBalance compute_load_balance(const core::Model& model, const std::vector<WeightedCase>& cases,
                                 const fem::CaseSolution& solution);

/// The same with the cases' loads taken from their grouping by load case, and the members from their table
/// when one of this model is given.
LoadBalance compute_load_balance(const core::Model& model, const std::vector<WeightedCase>& cases,
                                 const fem::CaseSolution& solution,
                                 const std::map<core::Id, fem::CaseLoads>& case_loads,
                                 const BalanceMembers* members = nullptr);

/// Adds one member load, scaled by factor, to the sums.
void member_load_resultant(BalanceSums& sums, const core::Model& model, core::Id member,
                           const core::MemberLoadKind& load, core::CoordinateSystem system, double factor);

/// The same on a member read beforehand.
void member_load_resultant(BalanceSums& sums, const BalanceMember& member, const core::MemberLoadKind& load,
                           core::CoordinateSystem system, double factor);

}  // namespace corvalith::analysis
