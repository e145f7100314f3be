// The validator's run: every check family in turn, the requested cases looked for, findings sorted.

#include "corvalith/core/validator.hpp"

#include <fmt/format.h>

#include "validation/checks.hpp"
#include "validation/diagnostic_internal.hpp"

namespace corvalith::core {

std::vector<Diagnostic> validate_model(const Model& model) {
  using namespace validation;
  Diagnostics out;
  // Every family runs, whatever the earlier ones found; the order of appending
  // decides only between findings the sort leaves equal.
  check_members_first_pass(model, out);
  check_materials(model, out);
  check_sections(model, out);
  check_members_second_pass(model, out);
  check_members_third_pass(model, out);
  check_nodes_and_supports(model, out);
  check_nodal_loads_and_load_cases(model, out);
  check_support_displacements(model, out);
  check_load_combinations(model, out);
  check_analysis_settings(model, out);
  check_imperfections(model, out);
  check_member_profiles(model, out);
  sort_diagnostics(out);
  return out;
}

std::vector<Diagnostic> validate_for_analysis(const Model& model, const std::vector<std::uint64_t>& load_case_ids,
                                              const std::vector<std::uint64_t>& load_combination_ids) {
  std::vector<Diagnostic> out = validate_model(model);
  for (const std::uint64_t id : load_case_ids) {
    if (model.load_cases.contains(id)) continue;
    validation::report(out, EntityRef{EntityKind::LoadCase, id}, DiagnosticCode::Fem006,
                       fmt::format("Load case {} was requested for analysis but does not exist.", id));
  }
  for (const std::uint64_t id : load_combination_ids) {
    if (model.load_combinations.contains(id)) continue;
    validation::report(out, EntityRef{EntityKind::LoadCombination, id}, DiagnosticCode::Fem006,
                       fmt::format("Load combination {} was requested for analysis but does not exist.", id));
  }
  sort_diagnostics(out);
  return out;
}

}  // namespace corvalith::core
