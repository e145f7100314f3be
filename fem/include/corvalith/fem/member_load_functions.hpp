#pragma once
// The loads along one element, in its local axes, summarised as resultant
// functions of x: n(x) and v(x), the forces of the loads left of x, and m(x),
// their moment about x, with the values at the end and the thermal sums.

#include <array>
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

/// The functions of the loads of one member, in the order of the element-load list.
MemberLoadFunctions member_load_polynomials(std::span<const LocalMemberLoad> loads, double length);

/// The same construction for loads handed over as a plain list.
MemberLoadFunctions member_load_polynomials_ext(const std::vector<LocalMemberLoad>& loads, double length);

/// The same construction, as the member results call it.
MemberLoadFunctions member_load_functions(std::span<const LocalMemberLoad> loads, double length);

/// 0, the distinct interior load positions ascending, and length.
std::vector<double> member_load_breakpoints(std::span<const LocalMemberLoad> loads, double length);

/// The load positions strictly inside (1e-12·L, 0.999999999999·L), in load order.
std::vector<double> interior_stations(std::span<const LocalMemberLoad> loads, double length);

/// Start and end of a distributed load, the position of a point load, nothing for a thermal load.
std::vector<double> member_load_positions(const LocalMemberLoad& load);

/// The distributed intensities acting at probe, as (value at a, slope) for qx and for qy.
std::pair<std::array<double, 2>, std::array<double, 2>> distributed_load_at(std::span<const LocalMemberLoad> loads,
                                                                            double a, double probe);

/// The load with every intensity, force, moment, strain and curvature times factor.
LocalMemberLoad scale_member_load(const LocalMemberLoad& load, double factor);

/// True when every value of the load is finite.
bool member_load_is_finite(const LocalMemberLoad& load);

}  // namespace corvalith::fem
