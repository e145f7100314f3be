// Small models for the drawing tests, their analysed results, and checks that
// every drawing is well-formed XML.
#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/testing/files.hpp"
#include "corvalith/testing/model_builder.hpp"
#include "drawing_frame.hpp"

namespace corvalith::drawing::testing {

/// A 6 m × 4 m portal frame: fixed at node 1, pinned at node 4, a horizontal
/// force at node 2 and a downward uniform load on the beam in load case 1.
inline core::Model portal_frame() {
  core::Model model;
  model.materials[1] = core::Material{1, "S355", 210e9, 0.3, 7850.0, 1.2e-5, std::nullopt};
  model.sections[1] = core::Section{1, "HEA 200", core::GenericShape{5.38e-3, 3.692e-5}, false};
  model.nodes[1] = corvalith::testing::node(1, 0.0, 0.0);
  model.nodes[2] = corvalith::testing::node(2, 0.0, 4.0);
  model.nodes[3] = corvalith::testing::node(3, 6.0, 4.0);
  model.nodes[4] = corvalith::testing::node(4, 6.0, 0.0);
  model.members[1] = corvalith::testing::member(1, 1, 2);
  model.members[2] = corvalith::testing::member(2, 2, 3);
  model.members[3] = corvalith::testing::member(3, 3, 4);
  model.supports[1] = corvalith::testing::support(true, true, true);
  model.supports[4] = corvalith::testing::support(true, true, false);
  model.load_cases[1] = corvalith::testing::load_case(1, "Dead");
  model.nodal_loads[1] = core::NodalLoad{1, 1, 2, 10e3, 0.0, 0.0};
  model.member_loads[1] = core::MemberLoad{1, 1, 2, core::CoordinateSystem::Global, core::UniformLoad{0.0, -5e3}};
  model.load_combinations[1] = core::LoadCombination{1, "ULS", "", {{1, 1.35}}, 0.0};
  return model;
}

/// The static result of load case 1 of the model.
inline analysis::CaseResult static_result(const core::Model& model, core::Id load_case = 1) {
  auto results = analysis::analyze_static(model, {load_case}, {}, core::AnalysisOrder::FirstOrder);
  EXPECT_TRUE(results.has_value());
  return results->results.at(load_case);
}

/// A column under a compressive load, which buckles.
inline core::Model compressed_column() {
  core::Model model = portal_frame();
  model.nodal_loads[2] = core::NodalLoad{2, 1, 3, 0.0, -500e3, 0.0};
  return model;
}

/// Model (x, y) drawn at page (500 + s·x, 500 − s·y) on a 1200 × 850 page.
inline DrawingTransform offset_transform(double scale) {
  DrawingTransform t;
  t.origin = {500, 500};
  t.width = 1200;
  t.height = 850;
  t.scale = scale;
  return t;
}

/// The portal frame's loads of case 1 over its M diagram and reactions, with both title lines.
inline std::string example_drawing(double width = 1200, double height = 850) {
  const core::Model model = portal_frame();
  const analysis::CaseResult result = static_result(model);
  DrawingOptions options;
  options.project_name = "Portal frame";
  options.title = "Load case 1 Dead";
  options.load_case = 1;
  options.force_diagram = InternalForce::M;
  options.reactions = true;
  options.width = width;
  options.height = height;
  return draw_model_svg(model, &result, {}, options);
}

/// The text parses as XML with an `svg` document element.
inline ::testing::AssertionResult well_formed_svg(const std::string& svg) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(svg.data(), svg.size());
  if (!parsed) return ::testing::AssertionFailure() << parsed.description() << " at byte " << parsed.offset;
  if (std::string(document.document_element().name()) != "svg") return ::testing::AssertionFailure() << "no svg root";
  return ::testing::AssertionSuccess();
}

/// The lines of the group with this id, its opening and closing lines included; empty when absent.
inline std::string group_text(const std::string& svg, const std::string& id) {
  const std::string open = "<g id=\"" + id + "\">\n";
  const auto begin = svg.find(open);
  if (begin == std::string::npos) return {};
  const auto end = svg.find("</g>\n", begin);
  return svg.substr(begin, end + 5 - begin);
}

/// The text of the element `<text ...>{}</text>` that follows `prefix`, or empty.
inline std::string text_after(const std::string& svg, const std::string& prefix) {
  const auto at = svg.find(prefix);
  if (at == std::string::npos) return {};
  const auto open = svg.find('>', at) + 1;
  return svg.substr(open, svg.find("</text>", open) - open);
}

using corvalith::testing::read_file;

}  // namespace corvalith::drawing::testing
