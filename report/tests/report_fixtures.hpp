// Small models for the report tests, and the report of one as its parts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/report/report.hpp"
#include "corvalith/testing/model_builder.hpp"
#include "package_reader.hpp"

namespace corvalith::report::test_support {

/// A 4 m cantilever along X, fixed at node 1 ("A"), 10 kN down at its tip in load case 1 "Dead".
inline core::Model cantilever() {
  core::Model m;
  m.nodes[1] = core::Node{1, 0.0, 0.0, "A", {}};
  m.nodes[2] = corvalith::testing::node(2, 4.0, 0.0);
  m.materials[1] = core::Material{1, "Steel", 2.1e11, 0.3, 7850.0, 1.2e-5, std::nullopt};
  m.sections[1] = core::Section{1, "Box", core::GenericShape{0.01, 1e-4}, false};
  m.members[1] = corvalith::testing::member(1, 1, 2);
  m.supports[1] = corvalith::testing::support(true, true, true);
  m.load_cases[1] = corvalith::testing::load_case(1, "Dead");
  m.nodal_loads[1] = core::NodalLoad{1, 1, 2, 0.0, -10000.0, 0.0};
  return m;
}

/// The static results of every load case and combination of the model.
inline analysis::AnalysisResults analysed(const core::Model& model) {
  std::vector<core::Id> cases;
  std::vector<core::Id> combinations;
  for (const auto& [id, c] : model.load_cases) {
    if (c.active) cases.push_back(id);
  }
  for (const auto& [id, c] : model.load_combinations) combinations.push_back(id);
  if (cases.empty() && combinations.empty()) return {};
  auto results = analysis::analyze_static(model, cases, combinations, core::AnalysisOrder::FirstOrder);
  EXPECT_TRUE(results) << "analysis failed";
  return results ? *results : analysis::AnalysisResults{};
}

/// The package's parts by name; fails the test when the report or the package cannot be read.
inline std::map<std::string, std::string> report_parts(const core::Model& model,
                                                       const analysis::AnalysisResults& results,
                                                       const ReportOptions& options,
                                                       const std::vector<analysis::BucklingResult>& buckling = {}) {
  const core::UnitSettings units;
  auto bytes = render_report_docx(ReportData{model, units, results, buckling}, options);
  EXPECT_TRUE(bytes) << (bytes ? "" : report_error_display(bytes.error()));
  if (!bytes) return {};
  auto entries = read_package(*bytes);
  EXPECT_TRUE(entries);
  return entries ? package_parts(*entries) : std::map<std::string, std::string>{};
}

/// Options without figures, the quick default of most tests.
inline ReportOptions tables_only(std::string title = "Frame") {
  ReportOptions options;
  options.title = std::move(title);
  options.figures = false;
  return options;
}

}  // namespace corvalith::report::test_support
