// Readings of a member result at positions and stations along the member.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "corvalith/fem/recovery.hpp"

namespace corvalith::analysis {

/// (u, w) at x clamped to [0, L]; NaN where no piece covers it.
std::pair<double, double> member_displacement_local_at(const MemberResult& result, double x);

/// The local displacement at x turned into global axes (dx, dy).
std::pair<double, double> member_displacement_global_at(const MemberResult& result, double x);

/// n + 1 stations at i·L/n (n = 0 counts as 1), the last exactly at L.
std::vector<MemberStation> member_stations(const MemberResult& result, std::size_t n);

}  // namespace corvalith::analysis
