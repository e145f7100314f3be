// A member's displacement at a position, in local and global axes, and at evenly spaced stations.

#include <algorithm>
#include <cmath>
#include <limits>

#include "corvalith/analysis/member_stations.hpp"
#include "corvalith/core/model_geometry.hpp"

namespace corvalith::analysis {

// Positions outside the member take the value at the nearer end: with length 5, x = 7 is read at
// 5. The length must not be negative, as std::clamp requires.
std::pair<double, double> member_displacement_local_at(const MemberResult& result, double x) {
  const double at = std::clamp(x, 0.0, result.length);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // A function without a value there gives NaN, which cannot be mistaken for a zero displacement.
  const double u = fem::polynomial_value_at(result.axial_displacement, at).value_or(kNaN);
  const double w = fem::polynomial_value_at(result.deflection, at).value_or(kNaN);
  return {u, w};
}

std::pair<double, double> member_displacement_global_at(const MemberResult& result, double x) {
  const auto [u, w] = member_displacement_local_at(result, x);
  // Rotates from member to global axes. For cos = 0 and sin = 1, u = 2 and w = 1 become (-1, 2).
  return {result.cos * u - result.sin * w, result.sin * u + result.cos * w};
}

// n counts intervals, so length 6 with n = 3 gives four stations at 0, 2, 4 and 6; n = 0 is taken
// as 1.
std::vector<MemberStation> member_stations(const MemberResult& result, std::size_t n) {
  const std::size_t count = std::max<std::size_t>(n, 1);
  std::vector<MemberStation> stations;
  stations.reserve(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    const double x = i == count ? result.length : static_cast<double>(i) * result.length / static_cast<double>(count);
    const auto [dx, dy] = member_displacement_global_at(result, x);
    stations.push_back(
        MemberStation{core::Point2{result.start.x + x * result.cos, result.start.y + x * result.sin}, dx, dy, x});
  }
  return stations;
}

}  // namespace corvalith::analysis
