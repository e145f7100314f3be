// Every text of a drawing stays on its page, however small the page and wherever the node.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "drawing_fixtures.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

struct PlacedText {
  double left, right, top, bottom;
  std::string text;
};

// The extent of every text element, from its position, anchor, size and width as the renderer sets it.
std::vector<PlacedText> placed_texts(const std::string& svg) {
  std::vector<PlacedText> out;
  const std::regex element(
      R"re(<text x="([^"]*)" y="([^"]*)" font-size="([^"]*)" fill="[^"]*" text-anchor="([^"]*)">([^<]*)</text>)re");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), element); m != std::sregex_iterator(); ++m) {
    const double x = std::stod((*m)[1]);
    const double y = std::stod((*m)[2]);
    const double size = std::stod((*m)[3]);
    const std::string anchor = (*m)[4];
    const std::string text = (*m)[5];
    const double width = text_width(text, size);
    const double left = anchor == "start" ? x : anchor == "middle" ? x - width / 2.0 : x - width;
    // Capitals and digits rise about 0.75 em above the baseline; descenders reach 0.25 em below it.
    out.push_back({left, left + width, y - 0.8 * size, y + 0.25 * size, text});
  }
  return out;
}

// A 10 m beam on two supports with a third node at `at` (a fraction of the span), whose support
// settles in all three directions: the longest label a support displacement has.
core::Model settling_beam(double at) {
  core::Model model = corvalith::testing::steel_model();
  corvalith::testing::add_node(model, 1, 0.0, 0.0);
  corvalith::testing::add_node(model, 2, 10.0, 0.0);
  corvalith::testing::add_node(model, 3, 10.0 * at, 0.0);
  corvalith::testing::add_member(model, 1, 1, 3);
  corvalith::testing::add_member(model, 2, 3, 2);
  corvalith::testing::add_support(model, 1, true, true, false);
  corvalith::testing::add_support(model, 2, false, true, false);
  corvalith::testing::add_support(model, 3, true, true, true);
  corvalith::testing::add_load_case(model, 1, "Settlement").support_displacements[3] =
      core::SupportDisplacement{0.002, -0.01, 0.001};
  return model;
}

const std::vector<std::pair<double, double>> kPages = {{240, 200}, {300, 200},  {400, 300},   {640, 480},
                                                       {900, 640}, {1200, 850}, {240, 10000}, {10000, 200}};

::testing::AssertionResult on_page(const std::string& svg, double width, double height) {
  const std::vector<PlacedText> texts = placed_texts(svg);
  if (texts.size() < 8) return ::testing::AssertionFailure() << "only " << texts.size() << " texts";
  for (const PlacedText& t : texts) {
    // Positions are written to 0.01 px, so a text may lie within half of that of an edge.
    if (t.left < -0.005 || t.right > width + 0.005 || t.top < 0.0 || t.bottom > height) {
      return ::testing::AssertionFailure()
             << t.text << " spans x " << t.left << " to " << t.right << ", y " << t.top << " to " << t.bottom;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PageBounds, EveryTextStaysOnSmallPagesWhereverTheNode) {
  const std::vector<double> positions = {0.0, 0.001, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999, 1.0};
  for (const auto& [width, height] : kPages) {
    for (const double at : positions) {
      DrawingOptions options;
      options.project_name = "Two-span beam on settling supports";
      options.title = "Load case 1 Settlement";
      options.load_case = 1;
      options.width = width;
      options.height = height;
      EXPECT_TRUE(on_page(draw_model_svg(settling_beam(at), nullptr, {}, options), width, height))
          << width << " x " << height << ", node at " << at;
    }
  }
}

TEST(PageBounds, LoadAndReactionLabelsStayOnSmallPages) {
  const core::Model model = testing::portal_frame();
  const analysis::CaseResult result = testing::static_result(model);
  for (const auto& [width, height] : kPages) {
    for (const std::optional<InternalForce> force :
         {std::optional<InternalForce>{}, std::optional{InternalForce::N}, std::optional{InternalForce::M}}) {
      DrawingOptions options;
      options.project_name = "Portal frame";
      options.title = "Load case 1 Dead";
      options.load_case = 1;
      options.reactions = true;
      options.deformed = !force;
      options.force_diagram = force;
      options.width = width;
      options.height = height;
      EXPECT_TRUE(on_page(draw_model_svg(model, &result, {}, options), width, height)) << width << " x " << height;
    }
  }
}

TEST(PageBounds, ASettlementLabelNearTheLeftEdgeRunsToTheRight) {
  // The settling node drawn at x = 169.23 px: ending the label 14 px left of it would cut it off.
  DrawingOptions options;
  options.load_case = 1;
  const std::string svg = draw_model_svg(settling_beam(0.0), nullptr, {}, options);
  EXPECT_NE(svg.find(R"(<text x="183.23" y="408.00" font-size="11.00" fill="#b91e46" text-anchor="start">)"
                     "Δx = 2.00 mm, Δy = -10.00 mm, Δθ = 1.00 mrad</text>"),
            std::string::npos)
      << svg;
  // Beyond x = 160 px a label that fits still ends left of its node, as it always did.
  const std::string middle = draw_model_svg(settling_beam(0.5), nullptr, {}, options);
  EXPECT_NE(middle.find(R"(<text x="586.00" y="408.00" font-size="11.00" fill="#b91e46" text-anchor="end">)"),
            std::string::npos)
      << middle;
}

}  // namespace
}  // namespace corvalith::drawing
