// The construction of an element's load functions and the load helpers of the assembly.
#pragma once

#include <array>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "corvalith/fem/member_load_functions.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"

namespace corvalith::fem {

/// The functions of the loads of one member, in the order of the element-load list.
MemberLoadFunctions member_load_polynomials(std::span<const LocalMemberLoad> loads, double length);

/// The same construction for loads handed over as a plain list.
MemberLoadFunctions member_load_polynomials_ext(const std::vector<LocalMemberLoad>& loads, double length);

/// The same by the breakpoints and pieces of any loads, without the shortcuts for none and for one piece.
MemberLoadFunctions member_load_functions_by_breakpoints(std::span<const LocalMemberLoad> loads, double length);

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
