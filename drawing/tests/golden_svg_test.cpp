// Whole drawings byte for byte: the drawing text is a format, and any change to
// it must be deliberate. Set CORVALITH_UPDATE_GOLDEN=1 to rewrite the files,
// then review the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "corvalith/drawing/buckling_drawing.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "drawing_fixtures.hpp"

namespace corvalith::drawing {
namespace {

std::string golden_path(const std::string& name) {
  return std::string(CORVALITH_SOURCE_DIR) + "/drawing/tests/data/" + name + ".golden.svg";
}

// A malformed drawing ends the helper before the write, so it cannot replace a golden file. ASSERT
// leaves only this function: the calling test goes on with its next drawing.
void expect_golden(const std::string& name, const std::string& svg) {
  ASSERT_TRUE(testing::well_formed_svg(svg)) << name;
  // The temporary stream is closed at the end of this statement, so the read below sees the whole
  // new file and the comparison then passes. Binary mode keeps line ends as they are on every
  // platform.
  if (std::getenv("CORVALITH_UPDATE_GOLDEN") != nullptr) std::ofstream(golden_path(name), std::ios::binary) << svg;
  const std::string expected = testing::read_file(golden_path(name));
  ASSERT_FALSE(expected.empty()) << "missing " << golden_path(name);
  EXPECT_EQ(svg, expected) << name;
}

DrawingOptions titled(Theme theme) {
  DrawingOptions options;
  options.project_name = "Portal frame";
  options.title = "Load case 1 Dead";
  options.theme = theme;
  return options;
}

TEST(GoldenSvg, PortalFrameWithLoadsInBothThemes) {
  core::Model model = testing::portal_frame();
  // The release, the support displacement and the thermal load are not in the fixture; adding them
  // here brings their symbols into the compared bytes. The fixture returns a new model, so other
  // tests do not see them.
  model.members[2].releases.end_moment = true;
  model.load_cases[1].support_displacements[4] = core::SupportDisplacement{0.0, -0.005, 0.0};
  model.member_loads[2] = core::MemberLoad{2, 1, 1, core::CoordinateSystem::Local, core::ThermalLoad{15, 0}};
  // The first element fixes the pair type, and the second is converted to it from its braces.
  for (const auto& [theme, name] : {std::pair{Theme::Color, "portal_color"}, {Theme::Print, "portal_print"}}) {
    DrawingOptions options = titled(theme);
    options.load_case = 1;
    expect_golden(name, draw_model_svg(model, nullptr, {}, options));
  }
}

TEST(GoldenSvg, EachResultLayer) {
  const core::Model model = testing::portal_frame();
  const analysis::CaseResult result = testing::static_result(model);
  struct Layer {
    const char* name;
    bool deformed = false;
    bool reactions = false;
    std::optional<InternalForce> force;
  };
  // One result layer is switched on per file, so a difference points to the layer that changed.
  // The options set no load case, which keeps the loads out too.
  const std::vector<Layer> layers = {{"layer_deformed", true, false, {}},
                                     {"layer_n", false, false, InternalForce::N},
                                     {"layer_v", false, false, InternalForce::V},
                                     {"layer_m", false, false, InternalForce::M},
                                     {"layer_reactions", false, true, {}}};
  for (const Layer& layer : layers) {
    DrawingOptions options = titled(Theme::Color);
    options.deformed = layer.deformed;
    options.reactions = layer.reactions;
    options.force_diagram = layer.force;
    expect_golden(layer.name, draw_model_svg(model, &result, {}, options));
  }
}

TEST(GoldenSvg, BucklingMode) {
  const core::Model model = testing::compressed_column();
  auto result = analysis::analyze_buckling(model, analysis::ResultSourceKind::LoadCase, 1, 2);
  ASSERT_TRUE(result.has_value());
  DrawingOptions options = titled(Theme::Color);
  options.title = "Load case 1 Dead";
  // The index counts from zero and the file name from one: index 0 is mode 1.
  expect_golden("buckling_mode_1", draw_buckling_mode_svg(model, *result, 0, {}, options));
}

}  // namespace
}  // namespace corvalith::drawing
