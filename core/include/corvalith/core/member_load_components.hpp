// Three readings of a member load beside the finite-element core's own: its
// values by name, the load as drawn in global axes, and the load distributed
// over the equal parts of a subdivided member.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// One named value of a member load; the name is a static text such as "qx" or "position".
struct LoadComponent {
  std::string_view name;
  double value = 0.0;
  friend bool operator==(const LoadComponent&, const LoadComponent&) = default;
};

/// A member load as drawn: positions as fractions of the member length, forces in global axes.
struct GlobalMemberLoad {
  /// Varies linearly from (qx_start, qy_start) at `start` to (qx_end, qy_end) at `end` (N/m).
  struct Distributed {
    double start = 0.0, end = 0.0, qx_start = 0.0, qy_start = 0.0, qx_end = 0.0, qy_end = 0.0;
    friend bool operator==(const Distributed&, const Distributed&) = default;
  };
  struct PointForce {
    double position = 0.0, fx = 0.0, fy = 0.0;
    friend bool operator==(const PointForce&, const PointForce&) = default;
  };
  struct Thermal {
    double delta_t_uniform = 0.0, delta_t_gradient = 0.0;
    friend bool operator==(const Thermal&, const Thermal&) = default;
  };
  struct PointMoment {
    double position = 0.0, mz = 0.0;
    friend bool operator==(const PointMoment&, const PointMoment&) = default;
  };

  std::variant<Distributed, PointForce, Thermal, PointMoment> kind;
  friend bool operator==(const GlobalMemberLoad&, const GlobalMemberLoad&) = default;
};

/// The load of one part of a subdivided member, with positions measured from the part's start.
struct MemberLoadPart {
  std::uint64_t part = 0;
  MemberLoadKind load;
};

/// The values of the load's fields with their names, in field order.
std::vector<LoadComponent> member_load_components(const MemberLoadKind& load);

/// Whether every value member_load_components lists is finite, without making the list.
bool member_load_values_finite(const MemberLoadKind& load);

/// The load in global axes for a member of length `length` (> 0) with direction (c, s).
GlobalMemberLoad member_load_global_components(const MemberLoad& load, double length, double c, double s);

/// The load over `parts` equal parts of length `part_length`, ascending by part; unloaded parts are left out.
std::vector<MemberLoadPart> split_member_load(const MemberLoadKind& load, std::uint64_t parts, double part_length);

}  // namespace corvalith::core
