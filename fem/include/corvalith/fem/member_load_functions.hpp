// The loads along one element, in its local axes, summarised as resultant
// functions of x: n(x) and v(x), the forces of the loads left of x, and m(x),
// their moment about x, with the values at the end and the thermal sums.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {

/// Linear intensities (N/m) between start and end (m from the start node).
struct LocalDistributedLoad {
  double start = 0.0;
  double end = 0.0;
  double qx_start = 0.0;
  double qx_end = 0.0;
  double qy_start = 0.0;
  double qy_end = 0.0;
  friend bool operator==(const LocalDistributedLoad&, const LocalDistributedLoad&) = default;
};

/// A force (N) at a position.
struct LocalPointForce {
  double position = 0.0;
  double fx = 0.0;
  double fy = 0.0;
  friend bool operator==(const LocalPointForce&, const LocalPointForce&) = default;
};

/// The free axial strain and the free curvature (1/m) of a temperature change.
struct LocalThermalLoad {
  double strain = 0.0;
  double curvature = 0.0;
  friend bool operator==(const LocalThermalLoad&, const LocalThermalLoad&) = default;
};

/// A counterclockwise moment (N·m) at a position.
struct LocalPointMoment {
  double position = 0.0;
  double mz = 0.0;
  friend bool operator==(const LocalPointMoment&, const LocalPointMoment&) = default;
};

/// One load on one element in local axes; index() is the kind tag (0 to 3).
using LocalMemberLoad = std::variant<LocalDistributedLoad, LocalPointForce, LocalThermalLoad, LocalPointMoment>;

/// The resultant functions of an element's loads over [0, length].
struct MemberLoadFunctions {
  PiecewisePolynomial n;  ///< 3 coefficients per piece
  PiecewisePolynomial v;  ///< 3 coefficients per piece
  PiecewisePolynomial m;  ///< 4 coefficients per piece
  double length = 0.0;
  double n_end = 0.0;
  double v_end = 0.0;
  double m_end = 0.0;
  double thermal_strain = 0.0;
  double thermal_curvature = 0.0;
};

/// The functions of loads that make a single piece on [0, length]: its coefficients and the end values.
struct OnePieceLoadFunctions {
  std::array<double, 3> n{};
  std::array<double, 3> v{};
  std::array<double, 4> m{};
  double n_end = 0.0;
  double v_end = 0.0;
  double m_end = 0.0;
  double thermal_strain = 0.0;
  double thermal_curvature = 0.0;
};

/// What member_load_functions gives, with its bits, when no load lies inside the element; none otherwise.
std::optional<OnePieceLoadFunctions> one_piece_load_functions(std::span<const LocalMemberLoad> loads, double length);

/// The resultant functions of the loads of one member, in the order of the list.
MemberLoadFunctions member_load_functions(std::span<const LocalMemberLoad> loads, double length);

}  // namespace corvalith::fem
