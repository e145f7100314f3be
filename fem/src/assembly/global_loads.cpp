// The global load vector of a load case: its nodal loads and the fixed-end forces of its element loads.

#include "assembly/global_loads.hpp"

#include <cmath>
#include <utility>

#include "assembly/element_loads_internal.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::fem {

// Builds the load vector of one case in two passes over the same array: nodal forces are added
// equation by equation, then the element loads contribute their equivalent nodal loads. The first
// overload only gathers the case's loads and hands them to the second, which does the work. The
// first failure ends the assembly, so no partly filled vector is returned.
core::Expected<GlobalLoads, FemError> assemble_global_loads(const core::Model& model, core::Id load_case_id,
                                                            std::span<const ElementRecord> records, const DofMap& map) {
  return assemble_global_loads(model, load_case_id, loads_of_case(model, load_case_id), records, map);
}

core::Expected<GlobalLoads, FemError> assemble_global_loads(const core::Model& model, core::Id load_case_id,
                                                            const CaseLoads& case_loads,
                                                            std::span<const ElementRecord> records, const DofMap& map) {
  if (!core::get_load_case(model, load_case_id)) {
    return core::unexpected(FemError{FemError::MissingEntity{{core::EntityKind::LoadCase, load_case_id}}});
  }
  GlobalLoads loads;
  loads.f.assign(map.size(), 0.0);
  for (const core::NodalLoad& load : case_loads.nodal) {
    const core::Id id = load.id;
    if (!std::isfinite(load.fx) || !std::isfinite(load.fy) || !std::isfinite(load.mz)) {
      return core::unexpected(FemError{FemError::NonFiniteNodalLoad{id}});
    }
    const std::pair<DofComponent, double> components[] = {
        {DofComponent::Ux, load.fx}, {DofComponent::Uy, load.fy}, {DofComponent::Rz, load.mz}};
    for (const auto& [component, value] : components) {
      // A zero component needs no equation: fx = 0, fy = -10, mz = 0 looks up only Uy, so the node
      // may lack a rotation.
      if (value == 0.0) continue;
      const Dof dof{load.node_id, component};
      const auto equation = map.equation(dof);
      if (!equation) return core::unexpected(FemError{FemError::LoadOnMissingDof{id, dof}});
      // Added, not assigned, as several loads may act on one node: -10 and -5 give -15.
      loads.f[*equation] += value;
    }
  }
  CORVALITH_TRY(element, element_loads(model, load_case_id, case_loads.member, records));
  loads.element_loads = std::move(element);
  // Reads the element loads from the result, so they must be moved there first.
  CORVALITH_TRY_VOID(element_fixed_end_forces(loads.f, records, loads.element_loads, map));
  return loads;
}

}  // namespace corvalith::fem
