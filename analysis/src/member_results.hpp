// The member and node records of a first-order solution and the displacement functions they are built from.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "corvalith/fem/recovery.hpp"
#include "record_arena.hpp"
#include "result_record_packing.hpp"

namespace corvalith::analysis {

/// The three member maps of a result, keyed by member id.
struct MemberRecords {
  PackedIdMap<MemberEndForces> end_forces;
  PackedIdMap<MemberDiagrams> diagrams;
  PackedIdMap<MemberResult> results;
};

/// u(x) and w(x) of a member.
struct MemberDisplacements {
  fem::PiecewisePolynomial u;
  fem::PiecewisePolynomial w;
};

/// The section values the deflection integrates with.
struct DeflectionSection {
  double ea = 0.0;
  double ei = 0.0;                 ///< 0 for an axial bar
  double shear_ratio = 0.0;        ///< 1/(G·A_s); 0 without shear deformation
  double thermal_strain = 0.0;     ///< free axial strain
  double thermal_curvature = 0.0;  ///< free curvature (1/m)
  bool axial_bar = false;
};

/// Pairs the solution's unknowns with the values, up to the shorter list; the records go to `arena`
/// (one of the map's own when null).
PackedIdMap<NodalDisplacement> displacements_by_node(const fem::CaseSolution& solution, std::span<const double> values,
                                                     std::shared_ptr<RecordArena> arena = nullptr);

/// The solution's reactions by node; a later entry for the same component wins.
std::map<core::Id, NodalReaction> reactions_by_node(const fem::CaseSolution& solution);

/// What the member records read from the model for one element; the same for every result.
struct ElementMemberFacts {
  core::Point2 start;      ///< the member's start node
  bool found = false;      ///< false when the member or its nodes are missing
  bool axial_bar = false;  ///< a truss, or a frame member that carries axial force only
};

/// The facts of each record, in record order.
std::vector<ElementMemberFacts> element_member_facts(const core::Model& model,
                                                     std::span<const fem::ElementRecord> records);

/// What the results of one analysis share: their members' frames and the arena of their records.
struct SharedResultStorage {
  SharedMemberFrames frames;
  std::shared_ptr<RecordArena> arena;
};

/// The frames of the records' members and a fresh arena, for every result of one analysis to share.
SharedResultStorage shared_result_storage(std::span<const fem::ElementRecord> records,
                                          std::span<const ElementMemberFacts> facts);

/// First-order end forces, diagrams and displacement functions of every element's member.
core::Expected<MemberRecords, fem::FemError> linear_member_results(const core::Model& model,
                                                                   std::span<const fem::ElementRecord> records,
                                                                   const fem::CaseSolution& solution);

/// The same with the records' facts read and their shared storage made beforehand.
core::Expected<MemberRecords, fem::FemError> linear_member_results(std::span<const fem::ElementRecord> records,
                                                                   std::span<const ElementMemberFacts> facts,
                                                                   const SharedResultStorage& storage,
                                                                   const fem::CaseSolution& solution);

/// u and w integrated forward from the start values with the diagrams N, V and M.
MemberDisplacements member_deflection_from_curvature(const fem::PiecewisePolynomial& n,
                                                     const fem::PiecewisePolynomial& v,
                                                     const fem::PiecewisePolynomial& m,
                                                     const DeflectionSection& section,
                                                     const std::array<double, 6>& end_displacements, double length);

/// w alone, integrated forward from the start values with V and M, as member_deflection_from_curvature gives it.
fem::PiecewisePolynomial member_deflection(const fem::PiecewisePolynomial& v, const fem::PiecewisePolynomial& m,
                                           const DeflectionSection& section,
                                           const std::array<double, 6>& end_displacements, double length);

/// Linear u and cubic Hermite w (linear for an axial bar) through the six end values.
MemberDisplacements member_hermite_displacements(const std::array<double, 6>& end_displacements, bool axial_bar,
                                                 double length);

/// The w of member_hermite_displacements alone, for callers that need no u.
fem::PiecewisePolynomial member_hermite_deflection(const std::array<double, 6>& end_displacements, bool axial_bar,
                                                   double length);

/// The coefficients of the one piece of member_hermite_deflection.
fem::PolynomialCoefficients member_hermite_coefficients(const std::array<double, 6>& end_displacements, bool axial_bar,
                                                        double length);

/// The functions of n equal parts placed one after another over [0, length].
fem::PiecewisePolynomial join_part_functions(const std::vector<fem::PiecewisePolynomial>& parts, double length);

/// Where part i of count lies over [0, length] when several parts are joined.
struct PartSpan {
  double start = 0.0;
  double end = 0.0;
};

/// The span of part i of count over [0, length].
PartSpan part_span(std::size_t i, std::size_t count, double length);

/// Appends the part's pieces to joined, shifted by the span's start and ending at most at its end.
void append_part_pieces(fem::PiecewisePolynomial& joined, fem::PiecewisePolynomial&& part, PartSpan span);

}  // namespace corvalith::analysis
