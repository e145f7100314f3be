// Models for the analysis tests, built with the model's own edit operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "corvalith/analysis/analysis_error.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/testing/model_builder.hpp"

namespace corvalith::analysis::testing {

using corvalith::testing::add_combination;
using corvalith::testing::add_load_case;
using corvalith::testing::add_member;
using corvalith::testing::add_nodal_load;
using corvalith::testing::add_node;
using corvalith::testing::add_support;
using corvalith::testing::kArea;
using corvalith::testing::kE;
using corvalith::testing::kInertia;
using corvalith::testing::must;

/// The results of a successful analysis; a failure fails the test with its message and reads as none.
inline const AnalysisResults& ok(const core::Expected<AnalysisResults, AnalysisError>& outcome) {
  EXPECT_TRUE(outcome.has_value()) << (outcome.has_value() ? "" : fmt_analysis_error(outcome.error()));
  static const AnalysisResults empty;
  return outcome.has_value() ? outcome.value() : empty;
}

/// Material 1 (E = kE, ρ = 7850) and section 1 (generic kArea, kInertia); load case 1 "dead".
inline core::Model base_model() {
  core::Model model = corvalith::testing::steel_model();
  add_load_case(model, 1, "dead");
  return model;
}

/// Adds a member load, by default in global axes.
inline void add_member_load(core::Model& model, core::Id id, core::Id load_case, core::Id member,
                            core::MemberLoadKind load, core::CoordinateSystem system = core::CoordinateSystem::Global) {
  corvalith::testing::add_member_load(model, id, load_case, member, std::move(load), system);
}

/// A continuous beam along x over spans of the given lengths: nodes 1 … n + 1, members 1 … n,
/// pinned at node 1 and on rollers elsewhere.
inline core::Model continuous_beam(const std::vector<double>& spans) {
  core::Model model = base_model();
  double x = 0.0;
  add_node(model, 1, 0.0, 0.0);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    x += spans[i];
    add_node(model, i + 2, x, 0.0);
    add_member(model, i + 1, i + 1, i + 2);
  }
  add_support(model, 1, true, true, false);
  for (std::size_t i = 0; i < spans.size(); ++i) add_support(model, i + 2, false, true, false);
  return model;
}

/// A fixed-base portal: columns 1 (node 1 → 2) and 3 (node 4 → 3) of the height, beam 2 (node 2 → 3).
inline core::Model portal_frame(double width, double height) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, height);
  add_node(model, 3, width, height);
  add_node(model, 4, width, 0.0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 2, 3);
  add_member(model, 3, 4, 3);
  add_support(model, 1, true, true, true);
  add_support(model, 4, true, true, true);
  return model;
}

/// A pinned-pinned column of the height on the y axis: nodes 1 (pin) and 2 (roller in x), member 1.
inline core::Model pinned_column(double height) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 0.0, height);
  add_member(model, 1, 1, 2);
  add_support(model, 1, true, true, false);
  add_support(model, 2, true, false, false);
  return model;
}

}  // namespace corvalith::analysis::testing
