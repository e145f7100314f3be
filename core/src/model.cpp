// Facts read off single records: released ends, held directions, default analysis settings.

#include "corvalith/core/model.hpp"

namespace corvalith::core {

bool releases_any(const EndReleases& r) {
  return r.start_axial || r.start_shear || r.start_moment || r.end_axial || r.end_shear || r.end_moment;
}

// Each held direction counts as one, so the result runs from 0 for a free node to 3 for a fully
// fixed one.
int support_restraint_count(const Support& support) {
  return static_cast<int>(support.ux) + static_cast<int>(support.uy) + static_cast<int>(support.rz);
}

// The second-order values count even when the order is FirstOrder, so a changed tolerance makes
// the settings non-default. Tolerances are compared exactly, without rounding.
bool analysis_settings_are_default(const AnalysisSettings& settings) {
  const SecondOrderSettings defaults;
  const SecondOrderSettings& s = settings.second_order;
  return settings.order == AnalysisOrder::FirstOrder && s.max_iterations == defaults.max_iterations &&
         s.displacement_tolerance == defaults.displacement_tolerance &&
         s.residual_tolerance == defaults.residual_tolerance && s.member_subdivisions == defaults.member_subdivisions;
}

}  // namespace corvalith::core
