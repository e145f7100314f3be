// The global load vector of a load case: its nodal loads and the equivalent nodal loads of its element loads.
#pragma once

#include <span>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/fem/case_loads.hpp"
#include "corvalith/fem/dof_map.hpp"
#include "corvalith/fem/element_loads.hpp"
#include "corvalith/fem/fem_error.hpp"
#include "corvalith/fem/frame_element.hpp"

namespace corvalith::fem {

/// The global load vector of a load case and its element loads.
struct GlobalLoads {
  std::vector<double> f;  ///< one entry per equation, global axes
  std::vector<ElementLoad> element_loads;
};

/// The nodal loads and the equivalent nodal loads of the element loads of one case.
core::Expected<GlobalLoads, FemError> assemble_global_loads(const core::Model& model, core::Id load_case_id,
                                                            std::span<const ElementRecord> records, const DofMap& map);

/// The same from the case's loads, gathered beforehand.
core::Expected<GlobalLoads, FemError> assemble_global_loads(const core::Model& model, core::Id load_case_id,
                                                            const CaseLoads& case_loads,
                                                            std::span<const ElementRecord> records, const DofMap& map);

}  // namespace corvalith::fem
