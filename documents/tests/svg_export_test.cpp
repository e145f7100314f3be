// Drawings of whole projects as export-svg makes them: what a reader relies on is there.
#include "corvalith/documents/svg_export.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace corvalith::documents {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kData = CORVALITH_SOURCE_DIR "/documents/tests/data/";
const std::string kExample = CORVALITH_SOURCE_DIR "/examples/portal-frame.json";

std::string diagram_group(const std::string& svg) {
  const auto begin = svg.find("<g id=\"diagram\">");
  return begin == std::string::npos ? std::string() : svg.substr(begin, svg.find("</g>", begin) - begin);
}

TEST(SvgExport, TheRidgeMomentOfTheExampleIsLabelled) {
  SvgExportArgs args;
  args.combination = "ULS wind";
  args.diagram = drawing::DiagramKind::M;
  args.reactions = true;
  const auto svg = build_svg_drawing(kExample, args);
  ASSERT_TRUE(svg);
  const std::string diagram = diagram_group(*svg);
  // The governing moments and the moment at the ridge, each once.
  for (const std::string value : {"62.27 kN·m", "59.50 kN·m", "-100.71 kN·m", "92.21 kN·m"}) {
    EXPECT_THAT(diagram, HasSubstr(">" + value + "</text>")) << value;
  }
  EXPECT_EQ(diagram.find(">59.50 kN·m<"), diagram.rfind(">59.50 kN·m<"));
}

// The area of every filled polygon of the diagram group, from its written points.
std::vector<double> polygon_areas(const std::string& group) {
  std::vector<double> areas;
  const std::regex polygon("<polygon points=\"([^\"]*)\"");
  const std::regex point("(-?[0-9.]+),(-?[0-9.]+)");
  for (auto p = std::sregex_iterator(group.begin(), group.end(), polygon); p != std::sregex_iterator(); ++p) {
    const std::string points = (*p)[1];
    std::vector<std::pair<double, double>> xy;
    for (auto q = std::sregex_iterator(points.begin(), points.end(), point); q != std::sregex_iterator(); ++q) {
      xy.emplace_back(std::stod((*q)[1]), std::stod((*q)[2]));
    }
    double twice = 0.0;
    for (std::size_t i = 0; i < xy.size(); ++i) {
      const auto& [x1, y1] = xy[i];
      const auto& [x2, y2] = xy[(i + 1) % xy.size()];
      twice += x1 * y2 - x2 * y1;
    }
    areas.push_back(std::abs(twice) / 2.0);
  }
  return areas;
}

TEST(SvgExport, RoundOffAtASupportFillsNoPolygon) {
  // Second order leaves moments of about 1e-11 N·m of either sign at the pinned ends.
  for (const auto theory : {core::AnalysisOrder::FirstOrder, core::AnalysisOrder::SecondOrder}) {
    SvgExportArgs args;
    args.diagram = drawing::DiagramKind::M;
    args.theory = theory;
    const auto svg = build_svg_drawing(kData + "simply_supported_beam.json", args);
    ASSERT_TRUE(svg);
    const std::string diagram = diagram_group(*svg);
    const std::vector<double> areas = polygon_areas(diagram);
    ASSERT_EQ(areas.size(), 1u) << diagram;
    EXPECT_GT(areas[0], 1000.0);
    EXPECT_THAT(diagram, HasSubstr(" fill=\"#7fb3e6\"/>"));
    EXPECT_THAT(diagram, Not(HasSubstr(" fill=\"#e69a8f\"/>")));
  }
}

}  // namespace
}  // namespace corvalith::documents
