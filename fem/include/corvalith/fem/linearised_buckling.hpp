// Linearised elastic buckling, (K_e + λ·K_g(N))·φ = 0, about a solved reference
// state, with every released end DOF an unknown of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/prepared_problem.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::fem {

/// The axial force of one element in the reference state (tension positive).
struct MemberAxialForce {
  core::Id member = 0;
  double force = 0.0;
  friend bool operator==(const MemberAxialForce&, const MemberAxialForce&) = default;
};

/// The local end displacements of one element in a mode, released DOFs included.
struct MemberModeDisplacements {
  core::Id member = 0;
  std::array<double, 6> displacements{};
  friend bool operator==(const MemberModeDisplacements&, const MemberModeDisplacements&) = default;
};

/// One buckling mode.
struct BucklingEigenpair {
  std::vector<double> mode_vector;  ///< one per DOF-map equation, global axes, largest translation 1
  std::vector<MemberModeDisplacements> element_end_displacements;  ///< one per element record
  double critical_factor = 0.0;
  double residual = 0.0;  ///< ‖K_e·φ + λ·K_g·φ‖ / (‖K_e‖_F·‖φ‖)
  /// A bound on the relative error of the critical factor where the conditioning of the pencil
  /// leaves it above 1e-9; 0 when the factor is resolved to 1e-9 or better.
  double uncertainty = 0.0;
};

/// The Sturm sequence count that makes the list of modes complete: `count` critical factors lie
/// in (0, `below`), and they are the listed ones below it.
struct FactorCount {
  std::size_t count = 0;
  /// The shift of the count; none when no member is in compression, so that no positive factor exists.
  std::optional<double> below;
  /// Fewer modes than asked: none further lies below `below`, but above it none is ruled out.
  bool short_list = false;
  friend bool operator==(const FactorCount&, const FactorCount&) = default;
};

/// Compression that counted as zero because it lies at the rounding level of the reference
/// state's forces, when it left no member in compression.
struct RoundedCompression {
  double largest = 0.0;      ///< the largest such compression, N
  double force_scale = 0.0;  ///< the reference state's force scale, N
  friend bool operator==(const RoundedCompression&, const RoundedCompression&) = default;
};

struct BucklingSolution {
  DofMap dof_map;
  std::vector<MemberAxialForce> axial_forces;  ///< one per element record
  std::vector<BucklingEigenpair> eigenpairs;   ///< lowest critical factor first; none without compression
  FactorCount factor_count;
  std::optional<RoundedCompression> rounded_compression;
};

/// What each mode holds beside its critical factor, its vector and its residual.
enum class ModeContents : std::uint8_t {
  ElementEnds,  ///< every element's end displacements, which member shapes are made from
  VectorOnly,   ///< no element end displacements
};

/// The lowest positive critical load factors (at most `modes`) and their modes about the reference state.
core::Expected<BucklingSolution, FemError> linear_buckling(const PreparedProblem& problem,
                                                           const CaseSolution& reference, std::size_t modes,
                                                           ModeContents contents = ModeContents::ElementEnds);

/// The same, letting the reference state go once its axial forces are taken: the geometric
/// stiffness and the eigen solver's basis then reuse its memory instead of adding to the peak.
core::Expected<BucklingSolution, FemError> linear_buckling(const PreparedProblem& problem, CaseSolution&& reference,
                                                           std::size_t modes,
                                                           ModeContents contents = ModeContents::ElementEnds);

/// The number of critical load factors in (0, σ) about the reference state, by a Sturm
/// sequence count (the negative pivots of K_e + σ·K_g).
core::Expected<std::size_t, FemError> buckling_factors_below(const PreparedProblem& problem,
                                                             const CaseSolution& reference, double sigma);

}  // namespace corvalith::fem
