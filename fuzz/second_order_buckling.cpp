// Second-order analysis and linearised buckling of a parsed model. Oracles: the
// iteration count stays within the maximum; critical factors are finite, positive
// and ascending; a list shorter than asked has the count that proves it complete,
// and the count agrees with the list; the lowest factor is the same for 1 and for
// 12 modes to 1e-9, or to the uncertainty the results state; an empty list for one
// mode means the 12-mode run finds none below its bound either.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/io/project_loader.hpp"
#include "fuzz_oracle.hpp"
#include "model_bounds.hpp"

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

void check_modes(const analysis::BucklingResult& result, std::uint32_t asked) {
  for (std::size_t i = 0; i < result.modes.size(); ++i) {
    const double factor = result.modes[i].load_factor;
    fuzz::require(std::isfinite(factor) && factor > 0.0,
                  "a critical factor that is not positive: " + std::to_string(factor));
    fuzz::require(i == 0 || result.modes[i - 1].load_factor <= factor, "critical factors out of order");
  }
  fuzz::require(result.modes.size() <= asked, "more modes than asked");
  const analysis::BucklingCount& count = result.factor_count;
  // A list shorter than asked stands only on a count: none at all without compression, else
  // none further below the count's shift.
  if (result.modes.size() < asked) {
    fuzz::require(!count.below || count.short_list, "a short list without a bound of completeness");
  }
  if (!count.below) {
    fuzz::require(result.modes.empty(), "modes without a count");
    return;
  }
  std::size_t listed = 0;
  for (const analysis::BucklingMode& mode : result.modes) listed += mode.load_factor < *count.below ? 1 : 0;
  fuzz::require(count.count == listed, fmt::format("the count finds {} factors below {:.17g} where {} are listed",
                                                   count.count, *count.below, listed));
}

// The relative difference two runs may show in one factor: 1e-9 each, or what the runs state.
double allowed(const analysis::BucklingMode& a, const analysis::BucklingMode& b) {
  return 2e-9 + a.uncertainty + b.uncertainty;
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
  if (one) check_modes(*one, 1);
  if (twelve) check_modes(*twelve, 12);
  if (!one || !twelve) return;
  const analysis::BucklingCount& bound = one->factor_count;
  if (one->modes.empty()) {
    // The one-mode run proved that no factor lies below its bound (or none at all).
    fuzz::require(bound.below.has_value() || twelve->modes.empty(), "no compression for one mode, modes for 12");
    if (bound.below && !twelve->modes.empty()) {
      fuzz::require(twelve->modes.front().load_factor >= *bound.below,
                    fmt::format("no factor below {:.17g} with 1 mode, but {:.17g} with 12", *bound.below,
                                twelve->modes.front().load_factor));
    }
    return;
  }
  // A short list of 12 is complete below its bound: the one-mode factor must be among it.
  if (twelve->modes.empty()) {
    const std::optional<double>& below = twelve->factor_count.below;
    fuzz::require(below && one->modes.front().load_factor >= *below,
                  fmt::format("{:.17g} with 1 mode, but none below {:.17g} with 12", one->modes.front().load_factor,
                              below.value_or(0.0)));
    return;
  }
  const analysis::BucklingMode& a = one->modes.front();
  const analysis::BucklingMode& b = twelve->modes.front();
  fuzz::require(std::fabs(a.load_factor - b.load_factor) <= allowed(a, b) * std::fabs(a.load_factor),
                fmt::format("the lowest factor is {:.17g} with 1 mode but {:.17g} with 12 (stated uncertainty {:.3g} "
                            "and {:.3g})",
                            a.load_factor, b.load_factor, a.uncertainty, b.uncertainty));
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
