#pragma once
// The sums of loads and reactions behind the equilibrium check.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/case_loads.hpp"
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

/// The balance of the weighted load cases' loads against the solution's reactions; never fails.
LoadBalance compute_load_balance(const core::Model& model, const std::vector<WeightedCase>& cases,
                                 const fem::CaseSolution& solution);

/// The same with the cases' loads taken from their grouping by load case.
LoadBalance compute_load_balance(const core::Model& model, const std::vector<WeightedCase>& cases,
                                 const fem::CaseSolution& solution,
                                 const std::map<core::Id, fem::CaseLoads>& case_loads);

/// Adds one member load, scaled by factor, to the sums.
void member_load_resultant(BalanceSums& sums, const core::Model& model, core::Id member,
                           const core::MemberLoadKind& load, core::CoordinateSystem system, double factor);

/// The box of the existing nodes named by the solution's unknowns; none when one is not finite or none exists.
std::optional<core::BoundingBox> nodes_bounding_box_centre(const core::Model& model, const fem::CaseSolution& solution);

}  // namespace corvalith::analysis
