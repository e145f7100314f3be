// The steps of a buckling analysis: the reference state, its eigenpairs and the mode shapes per member.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/refine.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"
#include "corvalith/fem/superpose.hpp"

namespace corvalith::analysis {

/// The same with a given number of parts per member.
core::Expected<BucklingResult, AnalysisError> analyze_buckling_with(
    const core::Model& model, ResultSourceKind kind, core::Id id, std::uint32_t modes,
    std::uint32_t member_subdivisions, BucklingModeContents contents = BucklingModeContents::MemberShapes);

/// The solution of one listed load case with its id and factor.
struct FactoredSolution {
  core::Id load_case_id = 0;
  double factor = 0.0;
  fem::CaseSolution solution;
};

/// Solves every case of the factor list in list order (a repeated case twice).
core::Expected<std::vector<FactoredSolution>, fem::FemError> solve_combination_cases(
    const std::vector<core::CombinationFactor>& factors, const fem::PreparedProblem& problem, const core::Model& model);

/// The solved entries as superposition terms, in the same order.
std::vector<fem::SuperposeTerm> cases_with_factors(const std::vector<FactoredSolution>& solved);

/// The result record of a buckling solution on the refined model.
core::Expected<BucklingResult, fem::FemError> build_buckling_result(
    const core::Model& model, const RefinedModel& refined, const fem::PreparedProblem& problem,
    const ResultSource& source, std::uint32_t member_subdivisions, const fem::BucklingSolution& solution,
    const std::vector<core::Diagnostic>& warnings, BucklingModeContents contents = BucklingModeContents::MemberShapes);

/// One mode per eigenpair, in order; member shapes need the solution's element end displacements.
core::Expected<std::vector<BucklingMode>, fem::FemError> collect_buckling_modes(
    const fem::BucklingSolution& solution, const core::Model& model, const RefinedModel& refined,
    const fem::PreparedProblem& problem, BucklingModeContents contents = BucklingModeContents::MemberShapes);

/// One part of a member: its element's position among the problem's records, and its length.
struct MemberPart {
  std::size_t element = 0;
  double length = 0.0;
};

/// What every mode's shape of one member is formed from.
struct MemberShapePlan {
  core::Id member = 0;
  bool axial_bar = false;
  core::Point2 start;
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  std::vector<MemberPart> parts;  ///< start to end
};

/// The plan of every member of the model, in id order.
core::Expected<std::vector<MemberShapePlan>, fem::FemError> member_shape_plans(const core::Model& model,
                                                                               const RefinedModel& refined,
                                                                               const fem::PreparedProblem& problem);

/// The equations of a DOF map whose nodes are the model's own, ascending.
std::vector<std::size_t> own_node_equations(const fem::DofMap& map, const core::Model& model);

/// One eigenpair expressed on the model's own nodes and members: `numbering` holds the DOF map's
/// entries of those nodes (own_node_equations) and `own_values` the mode's values there.
core::Expected<BucklingMode, fem::FemError> buckling_mode_result(const fem::BucklingEigenpair& pair,
                                                                 std::span<const double> own_values,
                                                                 const fem::CaseSolution& numbering,
                                                                 std::span<const MemberShapePlan> plans);

/// The mode shape of one member from the end displacements of its parts in the eigenpair.
core::Expected<MemberResult, fem::FemError> buckling_member_mode_shapes(const MemberShapePlan& plan,
                                                                        const fem::BucklingEigenpair& pair);

}  // namespace corvalith::analysis
