// Second-order analysis and linearised buckling of a parsed model. Oracles: the
// iteration count stays within the maximum; critical factors are finite, positive
// and ascending; the lowest factor is the same for 1 and for 12 modes, to the
// digits the model's conditioning leaves.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/io/project_loader.hpp"
#include "fuzz_oracle.hpp"
#include "model_bounds.hpp"
#include "stiffness_condition.hpp"

namespace {

using namespace corvalith;

void check_second_order(const core::Model& model) {
  auto results = analysis::analyze_static(model, fuzz::active_cases(model), fuzz::combinations(model),
                                          core::AnalysisOrder::SecondOrder);
  if (!results) return;
  const std::uint32_t limit = model.analysis.second_order.max_iterations;
  for (const auto* map : {&results->results, &results->combination_results}) {
    for (const auto& [id, result] : *map) {
      fuzz::require(result.second_order.has_value(), "a second-order result without iteration figures");
      fuzz::require(
          result.second_order->iterations <= limit,
          std::to_string(result.second_order->iterations) + " iterations exceed the maximum " + std::to_string(limit));
    }
  }
}

void check_modes(const analysis::BucklingResult& result) {
  for (std::size_t i = 0; i < result.modes.size(); ++i) {
    const double factor = result.modes[i].load_factor;
    fuzz::require(std::isfinite(factor) && factor > 0.0,
                  "a critical factor that is not positive: " + std::to_string(factor));
    fuzz::require(i == 0 || result.modes[i - 1].load_factor <= factor, "critical factors out of order");
  }
}

void check_buckling(const core::Model& model) {
  analysis::ResultSourceKind kind = analysis::ResultSourceKind::LoadCombination;
  core::Id id = 0;
  if (!model.load_combinations.empty()) {
    id = model.load_combinations.begin()->first;
  } else {
    const auto cases = fuzz::active_cases(model);
    if (cases.empty()) return;
    kind = analysis::ResultSourceKind::LoadCase;
    id = cases.front();
  }
  auto one = analysis::analyze_buckling(model, kind, id, 1);
  auto twelve = analysis::analyze_buckling(model, kind, id, 12);
  if (one) check_modes(*one);
  if (twelve) check_modes(*twelve);
  if (!one || !twelve) return;
  fuzz::require(one->modes.size() <= 1, "more modes than asked");
  fuzz::require(one->modes.empty() == twelve->modes.empty(), "modes found for one count of modes but not the other");
  if (one->modes.empty()) return;
  const double a = one->modes.front().load_factor;
  const double b = twelve->modes.front().load_factor;
  // The Sturm check brackets a factor within a relative 1e-5 where residuals cannot resolve it,
  // and no search resolves it beyond about ε·κ(K_e).
  if (std::fabs(a - b) <= 2e-5 * std::fabs(a)) return;
  const double condition = fuzz::stiffness_condition(model).value_or(0.0);
  const double attainable = 16.0 * std::numeric_limits<double>::epsilon() * condition;
  fuzz::require(std::fabs(a - b) <= attainable * std::fabs(a),
                fmt::format("the lowest factor is {:.17g} with 1 mode but {:.17g} with 12 (stiffness condition {:.3g})",
                            a, b, condition));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto project = io::parse_project(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!project) return 0;
  core::Model& model = project->model;
  if (!fuzz::bound_model(model)) return 0;
  check_second_order(model);
  check_buckling(model);
  return 0;
}
