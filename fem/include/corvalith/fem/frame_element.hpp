// The elements of the plane frame analysis: one record per member, either a
// frame element (Euler–Bernoulli or Timoshenko beam with end releases and a
// geometric stiffness from its axial force) or a truss element (axial bar).
// Local DOF order of every 6-vector and 6×6 matrix: start axial, start
// transverse, start rotation, end axial, end transverse, end rotation.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/member_load_functions.hpp"

namespace corvalith::fem {

/// A beam element; a plain value that the operations below take and return.
struct FrameElement {
  double length = 0.0;  ///< m, above 1e-9
  double cos = 1.0;     ///< direction of local x
  double sin = 0.0;
  double ea = 0.0;                                ///< N
  double ei = 0.0;                                ///< N·m²
  double shear_flexibility = 0.0;                 ///< E·I/(G·A_s) in m²; exactly 0 for Euler–Bernoulli
  double axial_force = 0.0;                       ///< N, tension positive
  std::array<double, 6> initial_displacements{};  ///< local, m and rad
  std::array<bool, 6> releases{};                 ///< in local DOF order
  friend bool operator==(const FrameElement&, const FrameElement&) = default;
};

/// The element of a frame member.
struct FrameRecord {
  std::array<Dof, 6> dofs;  ///< start Ux, Uy, Rz, end Ux, Uy, Rz
  core::Id member = 0;
  FrameElement element;
  friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

/// The element of a member that carries axial force only.
struct TrussRecord {
  std::array<Dof, 4> dofs;  ///< start Ux, Uy, end Ux, Uy
  core::Id member = 0;
  double length = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  double ea = 0.0;
  double axial_force = 0.0;  ///< N, tension positive; set only by the second-order solve
  friend bool operator==(const TrussRecord&, const TrussRecord&) = default;
};

using ElementRecord = std::variant<FrameRecord, TrussRecord>;

/// The record of a member, or null.
const ElementRecord* find_element(std::span<const ElementRecord> records, core::Id member);

}  // namespace corvalith::fem
