// The equivalent nodal loads of element loads.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"
#include "corvalith/fem/inline_vector.hpp"
#include "corvalith/fem/member_load_functions.hpp"
#include "elements/frame_element_internal.hpp"

namespace corvalith::fem {

/// MissingEntity for the first loaded member without a record.
core::Expected<void, FemError> loaded_members_present(const MemberLoadGroups& grouped,
                                                      std::span<const ElementRecord> records);

/// Adds the equivalent nodal loads of the element loads (and of initial displacements under axial force) to F.
core::Expected<void, FemError> element_fixed_end_forces(std::span<double> f, std::span<const ElementRecord> records,
                                                        std::span<const ElementLoad> loads, const DofMap& map);

/// Six values for a frame, four for a truss: held in place, as one is made for every loaded element.
using EquivalentNodalLoads = InlineVector<double, 6>;

/// The equivalent nodal loads of one element in global axes, in the order of its dofs (6 or 4 values).
EquivalentNodalLoads element_equivalent_nodal_loads(const ElementRecord& record, const MemberLoadFunctions& functions);

/// The same of a frame from its local fixed-end forces (element_end_forces), made already.
EquivalentNodalLoads frame_equivalent_nodal_loads(const FrameElement& element, const Vector6& end_forces);

}  // namespace corvalith::fem
