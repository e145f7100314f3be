// Building an element's load functions piece by piece between the breakpoints of its loads.

#include "corvalith/fem/member_load_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

#include "corvalith/fem/inline_vector.hpp"
#include "member_loads/member_load_functions_internal.hpp"
#include "polynomial/piecewise_polynomial_internal.hpp"

namespace corvalith::fem {
namespace {

// The intensities of the distributed loads acting at probe, as distributed_load_at gives them: a million
// one-piece members ask for them, so the loop is laid out where it is used.
inline std::pair<std::array<double, 2>, std::array<double, 2>> distributed_sums(std::span<const LocalMemberLoad> loads,
                                                                                double a, double probe) {
  std::array<double, 2> px{0.0, 0.0};
  std::array<double, 2> py{0.0, 0.0};
  for (const LocalMemberLoad& load : loads) {
    const auto* d = std::get_if<LocalDistributedLoad>(&load);
    if (d == nullptr || !(d->start < probe && probe < d->end)) continue;
    const double span = d->end - d->start;
    const double slope_x = (d->qx_end - d->qx_start) / span;
    const double slope_y = (d->qy_end - d->qy_start) / span;
    px[0] += d->qx_start + (a - d->start) * slope_x;
    px[1] += slope_x;
    py[0] += d->qy_start + (a - d->start) * slope_y;
    py[1] += slope_y;
  }
  return {px, py};
}

// Breakpoints closer than this fraction of the length are one.
constexpr double kStationTolerance = 1e-12;

// A load position further inside the element than the tolerance at either end makes a station.
bool is_interior_station(double x, double length) {
  return kStationTolerance * length < x && x < 0.999999999999 * length;
}

std::size_t nearest_breakpoint(std::span<const double> breakpoints, double position) {
  std::size_t best = 0;
  double best_distance = std::fabs(breakpoints[0] - position);
  for (std::size_t i = 1; i < breakpoints.size(); ++i) {
    const double distance = std::fabs(breakpoints[i] - position);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Each point force and moment adds its jump to the lists at the breakpoint nearest to it, in load order.
void add_point_jumps(std::span<const LocalMemberLoad> loads, std::span<const double> x, std::span<double> jn,
                     std::span<double> jv, std::span<double> jm) {
  for (const LocalMemberLoad& load : loads) {
    if (const auto* force = std::get_if<LocalPointForce>(&load)) {
      const std::size_t i = nearest_breakpoint(x, force->position);
      jn[i] += force->fx;
      jv[i] += force->fy;
    } else if (const auto* moment = std::get_if<LocalPointMoment>(&load)) {
      jm[nearest_breakpoint(x, moment->position)] -= moment->mz;
    }
  }
}

// The thermal strains and curvatures of the loads, summed in load order into the result's own.
template <typename Functions>
void add_thermal_loads(std::span<const LocalMemberLoad> loads, Functions& result) {
  for (const LocalMemberLoad& load : loads) {
    if (const auto* thermal = std::get_if<LocalThermalLoad>(&load)) {
      result.thermal_strain += thermal->strain;
      result.thermal_curvature += thermal->curvature;
    }
  }
}

// Short lists are the rule; the result does not depend on the sort used.
template <typename List>
void sort_ascending(List& values) {
  if (values.size() <= 20) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      const double x = values[i];
      std::size_t j = i;
      while (j > 0 && values[j - 1] > x) {
        values[j] = values[j - 1];
        --j;
      }
      values[j] = x;
    }
  } else {
    std::sort(values.begin(), values.end());
  }
}

// Most elements carry no load or one: their few breakpoints and jumps stay off the heap.
using ShortList = InlineVector<double, 4>;

// Calls add(x) for each position of the load, in the order member_load_positions lists them.
template <typename Add>
void for_each_position(const LocalMemberLoad& load, Add&& add) {
  if (const auto* distributed = std::get_if<LocalDistributedLoad>(&load)) {
    add(distributed->start);
    add(distributed->end);
  } else if (const auto* force = std::get_if<LocalPointForce>(&load)) {
    add(force->position);
  } else if (const auto* moment = std::get_if<LocalPointMoment>(&load)) {
    add(moment->position);
  }
}

// Appends the positions strictly inside the element, in load order, as interior_stations lists them.
template <typename List>
void append_interior_stations(std::span<const LocalMemberLoad> loads, double length, List& stations) {
  for (const LocalMemberLoad& load : loads) {
    for_each_position(load, [&](double x) {
      if (is_interior_station(x, length)) stations.push_back(x);
    });
  }
}

// Fills an empty list with the breakpoints, as member_load_breakpoints lists them.
template <typename List>
void fill_breakpoints(std::span<const LocalMemberLoad> loads, double length, List& breakpoints) {
  List stations;
  append_interior_stations(loads, length, stations);
  sort_ascending(stations);
  breakpoints.push_back(0.0);
  for (double x : stations) {
    if (x - breakpoints.back() > kStationTolerance * length) breakpoints.push_back(x);
  }
  breakpoints.push_back(length);
}

// The functions of no loads: the one zero piece of each function on [0, length] and its end values, each
// from the same operations as the general construction below, without its lists. Most elements carry no load.
MemberLoadFunctions unloaded(double length) {
  MemberLoadFunctions result;
  const double t = length - 0.0;
  PolynomialCoefficients zero{0.0, 0.0, 0.0};
  PolynomialCoefficients m_zero{0.0, 0.0, 0.0, 0.0};
  result.n_end = coefficients_value_at(zero, t) + 0.0;
  result.v_end = result.n_end;
  result.m_end = coefficients_value_at(m_zero, t) + 0.0;
  result.n.pieces.push_back({zero, 0.0, length});
  result.v.pieces.push_back({std::move(zero), 0.0, length});
  result.m.pieces.push_back({std::move(m_zero), 0.0, length});
  result.length = length;
  return result;
}

// Whether a load lies strictly inside the element, where append_interior_stations would list it.
bool has_interior_station(std::span<const LocalMemberLoad> loads, double length) {
  bool found = false;
  for (const LocalMemberLoad& load : loads) {
    for_each_position(load, [&](double x) { found = found || is_interior_station(x, length); });
  }
  return found;
}

// The coefficients of one piece on [0, length], written where they are kept.
void new_piece(PiecewisePolynomial& p, std::span<const double> coefficients, double length) {
  p.pieces.push_back(polynomial_piece(coefficients, 0.0, length));
}

// The general construction below with the breakpoints 0 and length alone, step for step, without its lists:
// most loaded elements carry loads over their whole length.
void one_piece_values(std::span<const LocalMemberLoad> loads, double length, OnePieceLoadFunctions& result) {
  const std::array<double, 2> x{0.0, length};
  std::array<double, 2> jn{0.0, 0.0};
  std::array<double, 2> jv{0.0, 0.0};
  std::array<double, 2> jm{0.0, 0.0};
  // Most loads are distributed: the passes for the others would add nothing to the zeros.
  bool points = false;
  bool thermal = false;
  for (const LocalMemberLoad& load : loads) {
    points = points || std::holds_alternative<LocalPointForce>(load) || std::holds_alternative<LocalPointMoment>(load);
    thermal = thermal || std::holds_alternative<LocalThermalLoad>(load);
  }
  if (points) add_point_jumps(loads, x, jn, jv, jm);
  if (thermal) add_thermal_loads(loads, result);
  const double n_bar = 0.0 + jn[0];
  const double v_bar = 0.0 + jv[0];
  const double m_bar = 0.0 + jm[0];
  const auto [px, py] = distributed_sums(loads, x[0], (x[0] + x[1]) / 2.0);
  result.n = {n_bar, px[0], px[1] / 2.0};
  result.v = {v_bar, py[0], py[1] / 2.0};
  result.m = {m_bar, v_bar, py[0] / 2.0, py[1] / 6.0};
  const double t = x[1] - x[0];
  result.n_end = coefficients_value_at(result.n, t) + jn[1];
  result.v_end = coefficients_value_at(result.v, t) + jv[1];
  result.m_end = coefficients_value_at(result.m, t) + jm[1];
}

MemberLoadFunctions one_piece(std::span<const LocalMemberLoad> loads, double length) {
  OnePieceLoadFunctions values;
  one_piece_values(loads, length, values);
  MemberLoadFunctions result;
  new_piece(result.n, values.n, length);
  new_piece(result.v, values.v, length);
  new_piece(result.m, values.m, length);
  result.length = length;
  result.n_end = values.n_end;
  result.v_end = values.v_end;
  result.m_end = values.m_end;
  result.thermal_strain = values.thermal_strain;
  result.thermal_curvature = values.thermal_curvature;
  return result;
}

}  // namespace

std::optional<OnePieceLoadFunctions> one_piece_load_functions(std::span<const LocalMemberLoad> loads, double length) {
  // No loads sum to +0 everywhere, and their ends at a finite length, which every unloaded element then
  // takes as it is: zero times a finite length is a zero, +0 after the jump of +0 is added.
  if (loads.empty() && std::isfinite(length)) return OnePieceLoadFunctions{};
  if (has_interior_station(loads, length)) return std::nullopt;
  std::optional<OnePieceLoadFunctions> result(std::in_place);
  one_piece_values(loads, length, *result);
  return result;
}

namespace {

MemberLoadFunctions build(std::span<const LocalMemberLoad> loads, double length) {
  if (loads.empty()) return unloaded(length);
  if (!has_interior_station(loads, length)) return one_piece(loads, length);
  return member_load_functions_by_breakpoints(loads, length);
}

}  // namespace

MemberLoadFunctions member_load_functions_by_breakpoints(std::span<const LocalMemberLoad> loads, double length) {
  ShortList x;
  fill_breakpoints(loads, length, x);
  const std::size_t count = x.size();

  ShortList jn(count, 0.0);
  ShortList jv(count, 0.0);
  ShortList jm(count, 0.0);
  add_point_jumps(loads, x, jn, jv, jm);

  MemberLoadFunctions result;
  double n_bar = 0.0;
  double v_bar = 0.0;
  double m_bar = 0.0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    n_bar += jn[i];
    v_bar += jv[i];
    m_bar += jm[i];
    const auto [px, py] = distributed_load_at(loads, x[i], (x[i] + x[i + 1]) / 2.0);
    PolynomialCoefficients n_coefficients{n_bar, px[0], px[1] / 2.0};
    PolynomialCoefficients v_coefficients{v_bar, py[0], py[1] / 2.0};
    PolynomialCoefficients m_coefficients{m_bar, v_bar, py[0] / 2.0, py[1] / 6.0};
    const double t = x[i + 1] - x[i];
    n_bar = coefficients_value_at(n_coefficients, t);
    v_bar = coefficients_value_at(v_coefficients, t);
    m_bar = coefficients_value_at(m_coefficients, t);
    result.n.pieces.push_back({std::move(n_coefficients), x[i], x[i + 1]});
    result.v.pieces.push_back({std::move(v_coefficients), x[i], x[i + 1]});
    result.m.pieces.push_back({std::move(m_coefficients), x[i], x[i + 1]});
  }
  result.n_end = n_bar + jn[count - 1];
  result.v_end = v_bar + jv[count - 1];
  result.m_end = m_bar + jm[count - 1];
  add_thermal_loads(loads, result);
  result.length = length;
  return result;
}

MemberLoadFunctions member_load_polynomials(std::span<const LocalMemberLoad> loads, double length) {
  return build(loads, length);
}

MemberLoadFunctions member_load_polynomials_ext(const std::vector<LocalMemberLoad>& loads, double length) {
  return build(loads, length);
}

MemberLoadFunctions member_load_functions(std::span<const LocalMemberLoad> loads, double length) {
  return build(loads, length);
}

std::vector<double> member_load_positions(const LocalMemberLoad& load) {
  std::vector<double> positions;
  for_each_position(load, [&](double x) { positions.push_back(x); });
  return positions;
}

std::vector<double> interior_stations(std::span<const LocalMemberLoad> loads, double length) {
  std::vector<double> stations;
  append_interior_stations(loads, length, stations);
  return stations;
}

std::vector<double> member_load_breakpoints(std::span<const LocalMemberLoad> loads, double length) {
  std::vector<double> breakpoints;
  fill_breakpoints(loads, length, breakpoints);
  return breakpoints;
}

std::pair<std::array<double, 2>, std::array<double, 2>> distributed_load_at(std::span<const LocalMemberLoad> loads,
                                                                            double a, double probe) {
  return distributed_sums(loads, a, probe);
}

LocalMemberLoad scale_member_load(const LocalMemberLoad& load, double factor) {
  return std::visit(
      [factor](auto l) -> LocalMemberLoad {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, LocalDistributedLoad>) {
          l.qx_start *= factor;
          l.qx_end *= factor;
          l.qy_start *= factor;
          l.qy_end *= factor;
        } else if constexpr (std::is_same_v<T, LocalPointForce>) {
          l.fx *= factor;
          l.fy *= factor;
        } else if constexpr (std::is_same_v<T, LocalThermalLoad>) {
          l.strain *= factor;
          l.curvature *= factor;
        } else {
          l.mz *= factor;
        }
        return l;
      },
      load);
}

bool member_load_is_finite(const LocalMemberLoad& load) {
  return std::visit(
      [](const auto& l) {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, LocalDistributedLoad>) {
          return std::isfinite(l.start) && std::isfinite(l.end) && std::isfinite(l.qx_start) &&
                 std::isfinite(l.qx_end) && std::isfinite(l.qy_start) && std::isfinite(l.qy_end);
        } else if constexpr (std::is_same_v<T, LocalPointForce>) {
          return std::isfinite(l.position) && std::isfinite(l.fx) && std::isfinite(l.fy);
        } else if constexpr (std::is_same_v<T, LocalThermalLoad>) {
          return std::isfinite(l.strain) && std::isfinite(l.curvature);
        } else {
          return std::isfinite(l.position) && std::isfinite(l.mz);
        }
      },
      load);
}

}  // namespace corvalith::fem
