#pragma once
// The numbering of the unknowns from the element records.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/fem/dof.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

/// The degrees of freedom the elements provide (no Rz at a released end or on a truss).
DofMap build_dof_map(std::span<const ElementRecord> records);

/// The same numbering for the element records of the second-order iteration.
DofMap dof_map_for_axial_forces(std::span<const ElementRecord> records);

}  // namespace corvalith::fem
