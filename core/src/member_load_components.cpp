// Member load values by name, turned into global axes, and split over the parts of a member.

#include "corvalith/core/member_load_components.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "corvalith/core/overloaded.hpp"

namespace corvalith::core {
namespace {

// Positions closer than this to a part boundary count as on it.
constexpr double kTolerance = 1e-9;

// Plane rotation by the angle whose cosine is c and sine is s. For a member pointing straight up
// (c = 0, s = 1) the local pair (0, -5) becomes (5, 0) in global axes.
std::pair<double, double> local_to_global(double q1, double q2, double c, double s) {
  return {c * q1 - s * q2, s * q1 + c * q2};
}

std::pair<double, double> distributed_to_global(CoordinateSystem system, double q1, double q2, double c, double s) {
  switch (system) {
    case CoordinateSystem::Local:
      return local_to_global(q1, q2, c, s);
    case CoordinateSystem::Global:
      return {q1, q2};
    case CoordinateSystem::GlobalProjected:
      // The absolute values keep the load's own sign when the member runs left or downwards, where
      // c or s is negative.
      return {q1 * std::fabs(s), q2 * std::fabs(c)};
  }
  // Reached only by a value outside the enumerators, which is then treated as global.
  return {q1, q2};
}

// A concentrated force per projected length makes no sense, so projection leaves it as given.
std::pair<double, double> force_to_global(CoordinateSystem system, double q1, double q2, double c, double s) {
  // Local is the one system that needs work here, and both global systems return the pair
  // unchanged.
  return system == CoordinateSystem::Local ? local_to_global(q1, q2, c, s) : std::pair{q1, q2};
}

// floor(value) as a part index: negative and NaN give 0, too large saturates.
std::uint64_t saturating_index(double value) {
  const double k = std::floor(value);
  // Written as a negated comparison because every comparison with NaN is false, so NaN also leaves
  // here.
  if (!(k > 0.0)) return 0;
  // The literal is 2^64, one more than the largest index. Converting a double this large to a
  // 64-bit integer is undefined, so it must be caught before the cast.
  if (k >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(k);
}

// The part that holds a concentrated load at `position`, and the position within that part.
std::pair<std::uint64_t, double> locate(double position, std::uint64_t parts, double part_length) {
  // The tolerance pushes a load on a boundary into the later part, and the minimum keeps a load at
  // the member's end in the last one. With three parts of length 2, position 4 gives part 2 at 0,
  // while position 6 first gives index 3 and ends as part 2 at 2. `parts` must be at least 1, or
  // `parts - 1` wraps round.
  const std::uint64_t index = std::min(saturating_index((position + kTolerance) / part_length), parts - 1);
  double local = position - static_cast<double>(index) * part_length;
  // The tolerance can choose a part that starts just after the load, which leaves a tiny negative
  // value. The two limits also pull a position beyond either end of the member back to that end.
  if (local < 0.0) local = 0.0;
  if (local > part_length) local = part_length;
  return {index, local};
}

// `lo` and `hi` bound the covered stretch and `a` is where the part begins, all three measured
// from the start of the whole member. Subtracting `a` gives positions within the part.
struct Overlap {
  double lo;
  double hi;
  double a;
};

// Calls `emit(part, overlap)` for each part that a load from `start` to `end` covers by more than the tolerance.
template <class Emit>
void for_each_overlap(double start, double end, std::uint64_t parts, double part_length, Emit emit) {
  for (std::uint64_t i = 0; i < parts; ++i) {
    const double a = static_cast<double>(i) * part_length;
    // Computed from i + 1 instead of a + part_length, so that it is exactly the double the next
    // part gets as its start and no gap or overlap arises from rounding.
    const double b = static_cast<double>(i + 1) * part_length;
    const double lo = std::max(start, a);
    const double hi = std::min(end, b);
    // Skips parts the load misses or barely touches. A range whose end lies before its start, or
    // one with a NaN bound, fails the comparison for each part and so emits nothing.
    if (!(hi - lo > kTolerance)) continue;
    emit(i, Overlap{lo, hi, a});
  }
}

// Calls take(component) for each field of the load, in field order.
template <class Take>
void for_each_component(const MemberLoadKind& load, Take&& take) {
  // The braced list exists only for the duration of one call, so `take` must copy whatever it
  // wants to keep.
  const auto each = [&](std::initializer_list<LoadComponent> components) {
    for (const LoadComponent& component : components) take(component);
  };
  // The names and their order are fixed here for both functions that walk the fields. A new kind
  // of load needs a branch here, in member_load_global_components and in split_member_load.
  std::visit(Overloaded{
                 [&](const UniformLoad& l) {
                   each({{"qx", l.qx}, {"qy", l.qy}});
                 },
                 [&](const PartialUniformLoad& l) {
                   each({{"start", l.start}, {"end", l.end}, {"qx", l.qx}, {"qy", l.qy}});
                 },
                 [&](const LinearlyVaryingLoad& l) {
                   each({{"start", l.start},
                         {"end", l.end},
                         {"qx_start", l.qx_start},
                         {"qy_start", l.qy_start},
                         {"qx_end", l.qx_end},
                         {"qy_end", l.qy_end}});
                 },
                 [&](const ConcentratedForceLoad& l) {
                   each({{"position", l.position}, {"fx", l.fx}, {"fy", l.fy}});
                 },
                 [&](const ThermalLoad& l) {
                   each({{"delta_t_uniform", l.delta_t_uniform}, {"delta_t_gradient", l.delta_t_gradient}});
                 },
                 [&](const ConcentratedMomentLoad& l) {
                   each({{"position", l.position}, {"mz", l.mz}});
                 },
             },
             load);
}

}  // namespace

std::vector<LoadComponent> member_load_components(const MemberLoadKind& load) {
  std::vector<LoadComponent> components;
  // Six is the largest number of fields, reached by the linearly varying load, so the vector does
  // not grow again.
  components.reserve(6);
  for_each_component(load, [&](const LoadComponent& component) { components.push_back(component); });
  return components;
}

// Checks positions as well as load values, since it walks the same fields as
// member_load_components. One NaN or infinity is enough for false.
bool member_load_values_finite(const MemberLoadKind& load) {
  bool finite = true;
  for_each_component(load, [&](const LoadComponent& component) { finite = finite && std::isfinite(component.value); });
  return finite;
}

// Positions become fractions of the member, so `length` must not be zero: on a member of length 4,
// a load from 1 to 3 covers 0.25 to 0.75. c and s are the cosine and sine of the member's
// direction.
GlobalMemberLoad member_load_global_components(const MemberLoad& load, double length, double c, double s) {
  const CoordinateSystem system = load.coordinate_system;
  using G = GlobalMemberLoad;
  return std::visit(Overloaded{
                        [&](const UniformLoad& l) -> G {
                          const auto [qx, qy] = distributed_to_global(system, l.qx, l.qy, c, s);
                          // A uniform load is a distributed one over the full range 0 to 1 with
                          // equal values at both ends.
                          return {G::Distributed{0.0, 1.0, qx, qy, qx, qy}};
                        },
                        [&](const PartialUniformLoad& l) -> G {
                          const auto [qx, qy] = distributed_to_global(system, l.qx, l.qy, c, s);
                          return {G::Distributed{l.start / length, l.end / length, qx, qy, qx, qy}};
                        },
                        [&](const LinearlyVaryingLoad& l) -> G {
                          // Each end is converted on its own. The conversion is linear, so the
                          // values between the ends still vary linearly afterwards.
                          const auto [qx0, qy0] = distributed_to_global(system, l.qx_start, l.qy_start, c, s);
                          const auto [qx1, qy1] = distributed_to_global(system, l.qx_end, l.qy_end, c, s);
                          return {G::Distributed{l.start / length, l.end / length, qx0, qy0, qx1, qy1}};
                        },
                        [&](const ConcentratedForceLoad& l) -> G {
                          const auto [fx, fy] = force_to_global(system, l.fx, l.fy, c, s);
                          return {G::PointForce{l.position / length, fx, fy}};
                        },
                        [&](const ThermalLoad& l) -> G {
                          // Temperature values have no direction and no position, so neither the
                          // axes nor the length matter.
                          return {G::Thermal{l.delta_t_uniform, l.delta_t_gradient}};
                        },
                        [&](const ConcentratedMomentLoad& l) -> G {
                          // A moment about the axis normal to the plane is the same in local and
                          // global axes, so only its position changes.
                          return {G::PointMoment{l.position / length, l.mz}};
                        },
                    },
                    load.load);
}

// Positions in the result are measured from the start of each part, not of the member. Parts that
// carry nothing have no entry, and zero parts give an empty list.
std::vector<MemberLoadPart> split_member_load(const MemberLoadKind& load, std::uint64_t parts, double part_length) {
  std::vector<MemberLoadPart> result;
  if (parts == 0) return result;
  const double x = part_length;
  std::visit(
      Overloaded{
          [&](const UniformLoad& l) {
            // Each part gets the full values, because they are intensities per length and do not
            // shrink with the part.
            for (std::uint64_t i = 0; i < parts; ++i) result.push_back({i, l});
          },
          [&](const ThermalLoad& l) {
            for (std::uint64_t i = 0; i < parts; ++i) result.push_back({i, l});
          },
          [&](const ConcentratedForceLoad& l) {
            // Exactly one part receives the load, even on a shared boundary, so the total force is
            // kept.
            const auto [index, position] = locate(l.position, parts, x);
            result.push_back({index, ConcentratedForceLoad{position, l.fx, l.fy}});
          },
          [&](const ConcentratedMomentLoad& l) {
            const auto [index, position] = locate(l.position, parts, x);
            result.push_back({index, ConcentratedMomentLoad{position, l.mz}});
          },
          [&](const PartialUniformLoad& l) {
            for_each_overlap(l.start, l.end, parts, x, [&](std::uint64_t i, const Overlap& o) {
              // A part covered from end to end gets a plain uniform load. For a load from 1 to 5
              // over three parts of length 2, the first gets a partial load from 1 to 2, the
              // second a uniform one, and the third a partial load from 0 to 1.
              const bool whole = std::fabs(o.lo - o.a) <= kTolerance && std::fabs(o.hi - o.a - x) <= kTolerance;
              if (whole) {
                result.push_back({i, UniformLoad{l.qx, l.qy}});
              } else {
                result.push_back({i, PartialUniformLoad{o.lo - o.a, o.hi - o.a, l.qx, l.qy}});
              }
            });
          },
          [&](const LinearlyVaryingLoad& l) {
            const auto at = [&](double t, double q_start, double q_end) {
              // Linear interpolation at `t`, measured along the whole member: from 0 at position 1
              // to 8 at position 5, the value at 2 is 0 + 1 * 8 / 4 = 2. The divisor cannot be
              // zero, because a part is emitted only when the load is longer than the tolerance.
              return q_start + (t - l.start) * (q_end - q_start) / (l.end - l.start);
            };
            for_each_overlap(l.start, l.end, parts, x, [&](std::uint64_t i, const Overlap& o) {
              // Neighbouring parts evaluate the line at the same boundary position, so the load
              // stays continuous from one part to the next.
              result.push_back({i, LinearlyVaryingLoad{o.lo - o.a, o.hi - o.a, at(o.lo, l.qx_start, l.qx_end),
                                                       at(o.lo, l.qy_start, l.qy_end), at(o.hi, l.qx_start, l.qx_end),
                                                       at(o.hi, l.qy_start, l.qy_end)}});
            });
          },
      },
      load);
  return result;
}

}  // namespace corvalith::core
