// Whether a model's analysis settings are all at their defaults.

#include "corvalith/core/model.hpp"

namespace corvalith::core {

bool analysis_settings_are_default(const AnalysisSettings& settings) {
  const SecondOrderSettings defaults;
  const SecondOrderSettings& s = settings.second_order;
  return settings.order == AnalysisOrder::FirstOrder && s.max_iterations == defaults.max_iterations &&
         s.displacement_tolerance == defaults.displacement_tolerance &&
         s.residual_tolerance == defaults.residual_tolerance && s.member_subdivisions == defaults.member_subdivisions;
}

}  // namespace corvalith::core
