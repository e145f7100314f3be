// The buckling-mode drawing: which mode is drawn and how the title block explains it.
#include "corvalith/drawing/buckling_drawing.hpp"

#include <gtest/gtest.h>

#include "corvalith/core/number_text.hpp"
#include "drawing_fixtures.hpp"

namespace corvalith::drawing {
namespace {

using testing::group_text;
using testing::text_after;

// Finds the notes by position: on the default 1200 × 850 page this title-block row starts at x 50,
// y 798. On a page of another height the prefix is not found and the result is empty.
std::string notes_line(const std::string& svg) {
  return text_after(svg, "<text x=\"50.00\" y=\"798.00\"");
}
// Shares its baseline, y 766, with the title on the left at x 50, so the x in the prefix is what
// tells the two apart.
std::string analysis_line(const std::string& svg) {
  return text_after(svg, "<text x=\"1150.00\" y=\"766.00\"");
}

TEST(BucklingDrawing, ModeChoiceAndTexts) {
  const core::Model model = testing::compressed_column();
  auto found = analysis::analyze_buckling(model, analysis::ResultSourceKind::LoadCase, 1, 3);
  ASSERT_TRUE(found.has_value());
  const analysis::BucklingResult& result = *found;
  // The second case below relies on this count: index 3 is the first one past the end, and the
  // note calls it mode 4 because it counts from one.
  ASSERT_EQ(result.modes.size(), 3u);
  analysis::BucklingResult none = result;
  none.modes.clear();
  analysis::BucklingResult stale = result;
  // The modes stay in place, so only the revision mismatch can keep this result from being drawn.
  stale.model_revision = model.revision + 1;

  DrawingOptions options;
  options.load_case = 1;  // ignored here, as are reactions, diagrams and the title-block switch
  options.reactions = true;
  options.force_diagram = InternalForce::M;
  options.title_block = false;
  struct Case {
    const char* what;
    const analysis::BucklingResult* result;
    std::size_t index;
    bool drawn;
    std::string notes;
    std::string analysis;
  };
  const std::vector<Case> cases = {
      {"first mode", &result, 0, true,
       "Mode shape normalized (dimensionless), drawn 0.48 m high; perfect structure, imperfections not included",
       "Elastic buckling mode 1, α_cr = " + core::format_significant(4, result.modes[0].load_factor)},
      {"beyond the modes", &result, 3, false, "Mode 4 was not computed (3 available)", "Elastic buckling"},
      {"no modes", &none, 0, false, "No critical load factor: no member is in compression", "Elastic buckling"},
      {"stale", &stale, 0, false, "Results are out of date for this model revision and are not drawn", ""},
  };
  for (const Case& c : cases) {
    const std::string svg = draw_buckling_mode_svg(model, *c.result, c.index, {}, options);
    ASSERT_TRUE(testing::well_formed_svg(svg)) << c.what;
    // group_text gives an empty string for an absent group, so one comparison checks both the
    // drawn and the refused cases.
    EXPECT_EQ(group_text(svg, "buckling-mode").empty(), !c.drawn) << c.what;
    EXPECT_EQ(notes_line(svg), c.notes) << c.what;
    EXPECT_EQ(analysis_line(svg), c.analysis) << c.what;
    for (const char* absent : {"loads", "diagram", "reactions", "deformed"}) {
      EXPECT_EQ(group_text(svg, absent), "") << c.what << " " << absent;
    }
    // The options above switch the title block off, yet it must appear, because it carries the
    // explanation of a refused mode.
    EXPECT_NE(group_text(svg, "title-block"), "") << c.what;
    EXPECT_NE(svg.find(". 4 parts per member.</text>"), std::string::npos) << c.what;
  }
}

TEST(BucklingDrawing, ModelWithoutNodesIsStillADrawing) {
  // The default result counts as current for a default model, so the notes name the lack of modes
  // and not an outdated result.
  analysis::BucklingResult result;
  const std::string svg = draw_buckling_mode_svg(core::Model{}, result, 0, {}, DrawingOptions{});
  EXPECT_TRUE(testing::well_formed_svg(svg));
  EXPECT_NE(svg.find("<g id=\"structure\">\n</g>\n"), std::string::npos);
  EXPECT_EQ(notes_line(svg), "No critical load factor: no member is in compression");
}

}  // namespace
}  // namespace corvalith::drawing
