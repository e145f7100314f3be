// The model validator: every check on the whole model, findings sorted.
// It never stops early, never fails and never changes the model.
#pragma once

#include <cstdint>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// Runs every check family on the model and returns all findings, sorted.
std::vector<Diagnostic> validate_model(const Model& model);

/// validate_model plus one FEM006 per requested load case or combination that does not exist.
std::vector<Diagnostic> validate_for_analysis(const Model& model, const std::vector<std::uint64_t>& load_case_ids,
                                              const std::vector<std::uint64_t>& load_combination_ids);

}  // namespace corvalith::core
