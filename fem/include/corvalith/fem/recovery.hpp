// From the free displacements to the complete solution of one load case or
// combination: displacements in global axes, support reactions, member end
// forces, load scales and the relative algebraic residual.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/fem/constraints.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/dof_partition.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

/// A support reaction along its Dof's global direction (force for Ux/Uy, moment for Rz).
struct Reaction {
  double value = 0.0;
  Dof dof;
  friend bool operator==(const Reaction&, const Reaction&) = default;
};

/// The end forces of one element; six values each in the local DOF order.
struct ElementEndForces {
  /// The forces the nodes exert on the member, in member axes.
  std::array<double, 6> local_forces{};
  /// N, V, M at the start, then N, V, M at the end.
  std::array<double, 6> internal_forces{};
  /// Axial, transverse, rotation at each end in member axes (a released end's own rotation).
  std::array<double, 6> local_displacements{};
  core::Id member = 0;
  friend bool operator==(const ElementEndForces&, const ElementEndForces&) = default;
};

/// The split load vector one load case was solved with.
struct AppliedCaseLoads {
  core::Id load_case = 0;
  SplitLoads split;
};

/// The finite-element solution of one load case or combination.
struct CaseSolution {
  DofMap dof_map;
  std::vector<double> displacements;  ///< one per equation, global axes
  std::vector<Reaction> reactions;    ///< rigid restraints, then springs (by equation with inclined supports)
  std::vector<ElementEndForces> member_end_forces;  ///< one per element record, in record order
  std::vector<ElementLoad> element_loads;
  double force_scale = 0.0;   ///< largest load or prescribed-displacement force on a translation
  double moment_scale = 0.0;  ///< the same on rotations
  double algebraic_residual = 0.0;
  /// A load case's own loads, kept so that a combination need not assemble them again; none for a combination.
  std::optional<AppliedCaseLoads> applied_loads;
};

}  // namespace corvalith::fem
