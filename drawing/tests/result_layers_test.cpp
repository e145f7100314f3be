// The result layers: reference magnitudes, the diagram group, the deformed shape and the reactions.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "corvalith/fem/piecewise_polynomial.hpp"
#include "drawing_fixtures.hpp"
#include "layers.hpp"

namespace corvalith::drawing {
namespace {

DrawingTransform offset_transform() {
  return testing::offset_transform(10.0);
}

// A hand-made result: one horizontal member of 10 m from (0, 0) with the given diagrams.
analysis::CaseResult one_member(fem::PiecewisePolynomial n, fem::PiecewisePolynomial v, fem::PiecewisePolynomial m) {
  analysis::CaseResult result;
  analysis::MemberResult member;
  member.start = {0.0, 0.0};
  member.length = 10.0;
  member.axial_displacement = fem::polynomial_single_piece({0.0}, 10.0);
  member.deflection = fem::polynomial_single_piece({0.0}, 10.0);
  result.member_results.insert_or_assign(1, member);
  result.member_diagrams.insert_or_assign(1, analysis::MemberDiagrams{std::move(n), std::move(v), std::move(m), 10.0});
  return result;
}

fem::PiecewisePolynomial constant(double c) {
  return fem::polynomial_single_piece({c}, 10.0);
}

std::string diagram(const analysis::CaseResult& result, InternalForce force, bool* drawn = nullptr) {
  SvgWriter w;
  PageTexts texts(offset_transform(), false);
  const bool wrote = write_diagram_group(w, texts, result, force, offset_transform(), core::UnitSettings{},
                                         palette_for(Theme::Color), 1.0, result_reference_magnitudes(result));
  texts.write_texts(w);
  if (drawn) *drawn = wrote;
  return w.content;
}

TEST(ResultMagnitudes, ReferencesFromReactionsDiagramsAndExtent) {
  analysis::CaseResult r = one_member(constant(-3e3), constant(2e3), fem::polynomial_single_piece({0.0, 5e3}, 10.0));
  r.reactions[1] = analysis::NodalReaction{1e3, std::nullopt, 4e3};
  const ReferenceMagnitudes ref = result_reference_magnitudes(r);
  // F = 3 kN, G = 50 kN·m over Lx = 10 m: Fref = max(3, 5) kN, Mref = max(50, 30) kN·m.
  EXPECT_DOUBLE_EQ(ref.force, 5e3);
  EXPECT_DOUBLE_EQ(ref.moment, 50e3);
  EXPECT_DOUBLE_EQ(largest_diagram_ordinate(r, InternalForce::M), 50e3);
  EXPECT_DOUBLE_EQ(largest_diagram_ordinate(r, InternalForce::N), 3e3);

  analysis::CaseResult empty;
  EXPECT_DOUBLE_EQ(result_reference_magnitudes(empty).force, 0.0);
  EXPECT_DOUBLE_EQ(largest_diagram_ordinate(empty, InternalForce::V), 0.0);
}

TEST(DiagramGroup, ZeroDiagramWritesNothing) {
  bool drawn = true;
  EXPECT_EQ(diagram(one_member(constant(1e3), constant(0.0), constant(0.0)), InternalForce::V, &drawn), "");
  EXPECT_FALSE(drawn);
  // Noise far below the references counts as zero too.
  EXPECT_EQ(diagram(one_member(constant(1e3), constant(1e-8), constant(0.0)), InternalForce::V, &drawn), "");
  EXPECT_FALSE(drawn);
  diagram(one_member(constant(1e3), constant(0.0), constant(0.0)), InternalForce::N, &drawn);
  EXPECT_TRUE(drawn);
}

TEST(DiagramGroup, ConstantAxialForceOnThePositiveSideWithOneLabel) {
  const std::string s = diagram(one_member(constant(2e3), constant(0.0), constant(0.0)), InternalForce::N);
  // Positive N on the local +y side: up the page by H = 1 m = 10 px.
  EXPECT_EQ(s.rfind("<g id=\"diagram\">\n<polygon points=\"500.00,500.00 500.00,490.00 ", 0), 0u) << s;
  EXPECT_NE(s.find(R"( 600.00,490.00 600.00,500.00" fill="#7fb3e6"/>)"), std::string::npos) << s;
  EXPECT_NE(s.find(R"(" fill="none" stroke="#2a4a6a" stroke-width="1.00")"), std::string::npos);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 5) << s;
  EXPECT_NE(
      s.find(R"(<text x="550.00" y="480.00" font-size="10.00" fill="#222c38" text-anchor="middle">2.00 kN</text>)"),
      std::string::npos)
      << s;
}

TEST(DiagramGroup, SignChangeSplitsTheFillAtTheZeroCrossing) {
  // M(x) = 10 − 2x kN·m: positive to x = 5, negative after; positive M is drawn on the local −y side.
  const std::string s = diagram(
      one_member(constant(0.0), constant(0.0), fem::polynomial_single_piece({10e3, -2e3}, 10.0)), InternalForce::M);
  EXPECT_NE(s.find(R"(<polygon points="500.00,500.00 500.00,510.00 )"), std::string::npos) << s;
  EXPECT_NE(s.find(R"( 550.00,500.00 550.00,500.00" fill="#7fb3e6"/>)"), std::string::npos) << s;
  EXPECT_NE(s.find(R"(<polygon points="550.00,500.00 550.00,500.00 )"), std::string::npos) << s;
  EXPECT_NE(s.find(R"( 600.00,490.00 600.00,500.00" fill="#e69a8f"/>)"), std::string::npos) << s;
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2 + 2 + 1 + 2) << s;  // two fills, outline, labels at both ends
  EXPECT_NE(s.find(">10.00 kN·m</text>"), std::string::npos);
  EXPECT_NE(s.find(">-10.00 kN·m</text>"), std::string::npos);
}

TEST(DiagramGroup, JumpAcrossZeroCrossesExactlyThere) {
  fem::PiecewisePolynomial v;
  v.pieces = {{{5e3}, 0.0, 4.0}, {{-5e3}, 4.0, 10.0}};
  const std::string s = diagram(one_member(constant(0.0), v, constant(0.0)), InternalForce::V);
  EXPECT_NE(s.find(R"( 540.00,490.00 540.00,500.00 540.00,500.00" fill="#7fb3e6"/>)"), std::string::npos) << s;
  EXPECT_NE(s.find(R"(<polygon points="540.00,500.00 540.00,500.00 540.00,510.00 )"), std::string::npos) << s;
}

TEST(DiagramGroup, LabelsOfParabolaAndOverlaps) {
  // A simply supported beam under uniform load: one label at mid-span, none at the zero ends.
  const auto parabola = fem::polynomial_single_piece({0.0, 5e3, -0.5e3}, 10.0);
  const std::string s = diagram(one_member(constant(0.0), constant(0.0), parabola), InternalForce::M);
  EXPECT_EQ(s.find(">0.00 kN·m</text>"), std::string::npos);
  // Below the diagram point (positive M drawn down the page), moved 6 px further.
  EXPECT_NE(
      s.find(R"(<text x="550.00" y="526.00" font-size="10.00" fill="#222c38" text-anchor="middle">12.50 kN·m</text>)"),
      std::string::npos)
      << s;

  // A parallel member 0.5 m above: its mid-span label would overlap the first one's and is dropped.
  analysis::CaseResult two = one_member(constant(3e3), constant(0.0), constant(0.0));
  analysis::MemberResult above = two.member_results.at(1);
  above.start = {0.0, 0.5};
  two.member_results.insert_or_assign(2, above);
  two.member_diagrams.insert_or_assign(2, two.member_diagrams.at(1));
  const std::string both = diagram(two, InternalForce::N);
  EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2 + 2 * 2 + 1) << both;
  // An end value equal to the largest value at the same place gives one label, not two.
  const std::string ramp = diagram(
      one_member(fem::polynomial_single_piece({0.0, 1e3}, 10.0), constant(0.0), constant(0.0)), InternalForce::N);
  EXPECT_EQ(std::count(ramp.begin(), ramp.end(), '\n'), 2 + 2 + 1) << ramp;
}

// The text elements of a drawing as (x, y, text), in the order written.
std::vector<std::tuple<std::string, std::string, std::string>> texts_of(const std::string& svg) {
  std::vector<std::tuple<std::string, std::string, std::string>> out;
  for (auto at = svg.find("<text x=\""); at != std::string::npos; at = svg.find("<text x=\"", at + 1)) {
    const auto x = at + 9;
    const auto y = svg.find("y=\"", x) + 3;
    const auto text = svg.find('>', y) + 1;
    out.emplace_back(svg.substr(x, svg.find('"', x) - x), svg.substr(y, svg.find('"', y) - y),
                     svg.substr(text, svg.find("</text>", text) - text));
  }
  return out;
}

TEST(DiagramGroup, TheLargerValueKeepsAContestedPlace) {
  // Two parallel members 5 px apart: 3 kN below (drawn first), 4 kN above. Their mid-span labels overlap.
  analysis::CaseResult two = one_member(constant(3e3), constant(0.0), constant(0.0));
  analysis::MemberResult above = two.member_results.at(1);
  above.start = {0.0, 0.5};
  two.member_results.insert_or_assign(2, above);
  two.member_diagrams.insert_or_assign(2, analysis::MemberDiagrams{constant(4e3), constant(0.0), constant(0.0), 10.0});
  using Text = std::tuple<std::string, std::string, std::string>;
  // 4 kN keeps its own place (10 px ordinate, 10 px beyond); 3 kN moves along the member by its own width
  // (7 characters, 42 px). The labels are still written in member order.
  EXPECT_EQ(texts_of(diagram(two, InternalForce::N)),
            (std::vector<Text>{{"592.00", "482.50", "3.00 kN"}, {"550.00", "475.00", "4.00 kN"}}));

  // A place off the page is no place: on a page 580 px wide the label moves back along the member instead.
  DrawingTransform narrow = offset_transform();
  narrow.width = 580.0;
  SvgWriter w;
  PageTexts narrow_texts(narrow, false);
  write_diagram_group(w, narrow_texts, two, InternalForce::N, narrow, core::UnitSettings{}, palette_for(Theme::Color),
                      1.0, result_reference_magnitudes(two));
  EXPECT_EQ(texts_of(w.content), (std::vector<Text>{{"508.00", "482.50", "3.00 kN"}, {"550.00", "475.00", "4.00 kN"}}));

  // A moved label keeps clear of the title block below the drawing; a label in its own place is not moved for it.
  // (A page 600 px high puts the title block's top edge at y = 478.)
  SvgWriter floor;
  DrawingTransform low = narrow;
  low.height = 600.0;
  PageTexts low_texts(low, true);
  write_diagram_group(floor, low_texts, two, InternalForce::N, low, core::UnitSettings{}, palette_for(Theme::Color),
                      1.0, result_reference_magnitudes(two));
  EXPECT_EQ(texts_of(floor.content), (std::vector<Text>{{"550.00", "475.00", "4.00 kN"}}));

  // On a page 560 px wide both mid-span places cross the edge: 4 kN moves back onto the page, and
  // 3 kN, with every place taken or off the page, is left out rather than cut.
  narrow.width = 560.0;
  SvgWriter cut;
  PageTexts cut_texts(narrow, false);
  write_diagram_group(cut, cut_texts, two, InternalForce::N, narrow, core::UnitSettings{}, palette_for(Theme::Color),
                      1.0, result_reference_magnitudes(two));
  EXPECT_EQ(texts_of(cut.content), (std::vector<Text>{{"508.00", "475.00", "4.00 kN"}}));
}

TEST(DiagramGroup, RoundOffOfTheOtherSignOpensNoRun) {
  // M = 5x − 0.5x² kN·m ends at a residue of −1e-11 N·m at x = 10 m: one positive fill, nothing negative.
  const auto residue = fem::polynomial_single_piece({0.0, 5e3, -0.5e3 - 1e-13}, 10.0);
  const std::string s = diagram(one_member(constant(0.0), constant(0.0), residue), InternalForce::M);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2 + 1 + 1 + 1) << s;  // group, one fill, outline, one label
  EXPECT_EQ(s.find("#e69a8f"), std::string::npos) << s;
  // A real sign change just above the threshold still splits the fill.
  const auto small = fem::polynomial_single_piece({0.0, 5e3, -0.5e3 - 1e-6}, 10.0);
  const std::string split = diagram(one_member(constant(0.0), constant(0.0), small), InternalForce::M);
  EXPECT_NE(split.find("#e69a8f"), std::string::npos) << split;
}

TEST(DeformedShape, TwentyFivePointsScaledAndDashed) {
  analysis::CaseResult r = one_member(constant(0.0), constant(0.0), constant(0.0));
  analysis::MemberResult bent = r.member_results.at(1);
  bent.deflection = fem::polynomial_single_piece({0.0, 0.1}, 10.0);
  r.member_results.insert_or_assign(1, bent);
  SvgWriter w;
  write_result_layer_group(w, "deformed", r.member_results, offset_transform(), palette_for(Theme::Color), 2.0);
  const std::string& s = w.content;
  ASSERT_EQ(s.rfind("<g id=\"deformed\">\n<polyline points=\"500.00,500.00 ", 0), 0u) << s;
  EXPECT_NE(
      s.find(
          R"( 600.00,480.00" fill="none" stroke="#cc33aa" stroke-width="1.80" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="6 4"/>)"),
      std::string::npos)
      << s;
  const std::string points = s.substr(s.find("points=\"") + 8, s.find("\" fill") - s.find("points=\"") - 8);
  EXPECT_EQ(std::count(points.begin(), points.end(), ','), 25);
  EXPECT_DOUBLE_EQ(largest_station_displacement(r.member_results, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(largest_station_displacement(r.member_results, 3.0), 3.0);
  EXPECT_DOUBLE_EQ(largest_station_displacement({}, 0.0), 0.0);
}

TEST(Reactions, ArrowsTowardTheNodeAboveTheThreshold) {
  core::Model model;
  model.nodes[1] = core::Node{1, 0.0, 0.0, std::nullopt, {}};
  analysis::CaseResult r;
  r.reactions[1] = analysis::NodalReaction{-4e3, 10e3, 2e3};
  r.reactions[2] = analysis::NodalReaction{1e3, 1e3, 1e3};  // its node does not exist
  SvgWriter w;
  const ReferenceMagnitudes ref{10e3, 10e3};
  PageTexts texts(offset_transform(), false);
  write_reactions_group(w, texts, r, model, offset_transform(), core::UnitSettings{}, palette_for(Theme::Color), ref);
  texts.write_texts(w);
  const std::string& s = w.content;
  EXPECT_EQ(s.rfind("<g id=\"reactions\">\n", 0), 0u);
  for (const std::string& p : {
           // rx = −4 kN points left: from 60 px right to 18 px right.
           std::string(R"(<line x1="560.00" y1="500.00" x2="518.00" y2="500.00" fill="none" stroke="#14823c")"),
           std::string(
               R"(<text x="564.00" y="503.85" font-size="11.00" fill="#14823c" text-anchor="start">4.00 kN</text>)"),
           // ry = +10 kN points up: tip 18 px below, tail 60 px below, text baseline 75 px below.
           std::string(R"(<line x1="500.00" y1="560.00" x2="500.00" y2="518.00")"),
           std::string(
               R"(<text x="500.00" y="575.00" font-size="11.00" fill="#14823c" text-anchor="middle">10.00 kN</text>)"),
           std::string(">2.00 kN·m</text>"),
       }) {
    EXPECT_NE(s.find(p), std::string::npos) << p << "\n" << s;
  }
  SvgWriter tiny;
  r.reactions[1] = analysis::NodalReaction{1e-6, -1e-6, 1e-6};
  write_reactions_group(tiny, texts, r, model, offset_transform(), core::UnitSettings{}, palette_for(Theme::Color),
                        ref);
  texts.write_texts(tiny);
  EXPECT_EQ(tiny.content, "<g id=\"reactions\">\n</g>\n");
}

}  // namespace
}  // namespace corvalith::drawing
