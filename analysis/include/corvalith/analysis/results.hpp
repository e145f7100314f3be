// The records an analysis hands back: the results of a static analysis per
// load case and combination, and the result of a buckling analysis. Plain
// values owned by the caller; every map is ordered by id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvalith/analysis/result_map.hpp"
#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::analysis {

/// What a result or an error belongs to.
enum class ResultSourceKind : std::uint8_t { LoadCase = 0, LoadCombination = 1 };

/// A load case or a load combination, with its id.
struct ResultSource {
  ResultSourceKind kind = ResultSourceKind::LoadCase;
  core::Id id = 0;

  friend bool operator==(const ResultSource&, const ResultSource&) = default;
};

/// The tolerance of every equilibrium check.
inline constexpr double kEquilibriumTolerance = 1e-8;

/// The global balance of applied loads and reactions of one solution.
struct LoadBalance {
  std::array<double, 2> moment_reference{0.0, 0.0};  ///< x, y of the moment point (m)
  double force_x = 0.0;                              ///< N; zero at equilibrium
  double force_y = 0.0;                              ///< N
  double moment_z = 0.0;                             ///< N·m about the reference point, counterclockwise
  double second_order_moment = 0.0;                  ///< N·m; 0 in first order
  double moment_divisor = 0.0;                       ///< N·m; not written into documents
  double relative_force = 0.0;
  double relative_moment = 0.0;
  double algebraic_relative = 0.0;
  double tolerance = kEquilibriumTolerance;

  friend bool operator==(const LoadBalance&, const LoadBalance&) = default;
};

/// The displacement of one node; a component is present where the node has that unknown.
struct NodalDisplacement {
  std::optional<double> ux;  ///< m
  std::optional<double> uy;  ///< m
  std::optional<double> rz;  ///< rad

  friend bool operator==(const NodalDisplacement&, const NodalDisplacement&) = default;
};

/// The support reaction at one node; a component is present where it is restrained.
struct NodalReaction {
  std::optional<double> rx;  ///< N
  std::optional<double> ry;  ///< N
  std::optional<double> mz;  ///< N·m

  friend bool operator==(const NodalReaction&, const NodalReaction&) = default;
};

/// Axial force (tension positive), shear and moment at one section.
struct InternalForces {
  double n = 0.0;
  double v = 0.0;
  double m = 0.0;

  friend bool operator==(const InternalForces&, const InternalForces&) = default;
};

/// The end forces of one member.
struct MemberEndForces {
  std::array<double, 6> local{};  ///< local axes: axial, transverse, moment at the start, then at the end
  InternalForces start;           ///< at x = 0
  InternalForces end;             ///< at x = L

  friend bool operator==(const MemberEndForces&, const MemberEndForces&) = default;
};

/// The N, V and M diagrams of one member over [0, length].
struct MemberDiagrams {
  fem::PiecewisePolynomial n;
  fem::PiecewisePolynomial v;
  fem::PiecewisePolynomial m;
  double length = 0.0;

  friend bool operator==(const MemberDiagrams&, const MemberDiagrams&) = default;
};

/// The displacement functions of one member in its local axes.
struct MemberResult {
  fem::PiecewisePolynomial axial_displacement;  ///< u(x) along local x (m)
  fem::PiecewisePolynomial deflection;          ///< w(x) along local y (m)
  core::Point2 start;                           ///< the start node (m)
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  std::array<double, 6> end_displacements{};  ///< u, v, θ at the start, then at the end
  bool axial_bar = false;

  friend bool operator==(const MemberResult&, const MemberResult&) = default;
};

/// One station along a member.
struct MemberStation {
  core::Point2 position;  ///< on the undeformed member, global (m)
  double dx = 0.0;        ///< global displacement (m)
  double dy = 0.0;
  double x = 0.0;  ///< distance from the start (m)

  friend bool operator==(const MemberStation&, const MemberStation&) = default;
};

/// The convergence record of a second-order result.
struct SecondOrderInfo {
  double displacement_change = 0.0;  ///< relative change in the last iteration
  double residual = 0.0;             ///< relative out-of-balance of the last iteration
  std::uint32_t iterations = 0;
  std::uint32_t member_subdivisions = 0;

  friend bool operator==(const SecondOrderInfo&, const SecondOrderInfo&) = default;
};

/// Set by every result builder; a drawing shows only complete results.
enum class ResultState : std::uint8_t { Complete };

/// The result of one load case or one load combination.
struct CaseResult {
  ResultSource source;
  std::optional<SecondOrderInfo> second_order;
  std::vector<core::Diagnostic> warnings;
  std::uint64_t model_revision = 0;
  ResultMap<NodalDisplacement> displacements;
  std::map<core::Id, NodalReaction> reactions;
  ResultMap<MemberEndForces> member_end_forces;
  ResultMap<MemberDiagrams> member_diagrams;
  ResultMap<MemberResult> member_results;
  LoadBalance equilibrium;
  core::AnalysisOrder order = core::AnalysisOrder::FirstOrder;
  ResultState state = ResultState::Complete;
};

/// The success value of a static analysis.
struct AnalysisResults {
  std::map<core::Id, CaseResult> results;              ///< by load case id
  std::map<core::Id, CaseResult> combination_results;  ///< by load combination id
};

/// One buckling mode; modes are numbered by their position in the list.
struct BucklingMode {
  double load_factor = 0.0;
  ResultMap<NodalDisplacement> displacements;  ///< the model's own nodes only
  ResultMap<MemberResult> member_shapes;
  double residual = 0.0;
  /// A bound on the load factor's relative error where conditioning leaves it above 1e-9; else 0.
  double uncertainty = 0.0;
};

/// The Sturm sequence count that proves a list of modes complete: `count` critical load factors
/// lie in (0, `below`), and they are the listed ones below it.
struct BucklingCount {
  std::size_t count = 0;
  /// None when no member is in compression: then no positive factor exists at all.
  std::optional<double> below;
  /// Fewer modes than asked: none further lies below `below`, and the document states that bound.
  bool short_list = false;
};

/// Compression that counted as zero because it lies at the rounding level of the reference
/// state's forces, when it left no member in compression.
struct RoundedCompression {
  double largest = 0.0;      ///< the largest such compression, N
  double force_scale = 0.0;  ///< the reference state's force scale, N
};

/// The result of a buckling analysis of one load case or combination.
struct BucklingResult {
  ResultSource source;
  std::vector<BucklingMode> modes;  ///< lowest critical load factor first
  std::vector<core::Diagnostic> warnings;
  std::uint64_t model_revision = 0;
  std::map<core::Id, double> reference_axial_forces;  ///< N per member, tension positive
  std::uint32_t member_subdivisions = 0;
  ResultState state = ResultState::Complete;
  BucklingCount factor_count;
  std::optional<RoundedCompression> rounded_compression;
};

}  // namespace corvalith::analysis
