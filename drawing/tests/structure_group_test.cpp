// The structure group: members with releases, supports, nodes and labels.
#include <gtest/gtest.h>

#include <numbers>

#include "drawing_fixtures.hpp"
#include "layers.hpp"

namespace corvalith::drawing {
namespace {

// 1 px per metre with the model origin at the page origin, so model (x, y) is page (x, −y).
DrawingTransform unit_transform() {
  DrawingTransform t;
  t.width = 1200;
  t.height = 850;
  t.scale = 1.0;
  return t;
}

core::Model two_nodes(double x2, double y2) {
  core::Model model;
  model.nodes[1] = core::Node{1, 0.0, 0.0, std::nullopt, {}};
  model.nodes[2] = core::Node{2, x2, y2, std::nullopt, {}};
  core::Member m;
  m.id = 1;
  m.start_node = 1;
  m.end_node = 2;
  model.members[1] = m;
  return model;
}

std::string structure(const core::Model& model, bool labels = false,
                      const DrawingTransform& transform = unit_transform()) {
  SvgWriter w;
  PageTexts texts(transform, false);
  write_structure_group(w, texts, model, transform, palette_for(Theme::Color), labels);
  texts.write_texts(w);
  return w.content;
}

TEST(StructureGroup, EmptyModelIsTheTwoGroupLines) {
  EXPECT_EQ(structure(core::Model{}), "<g id=\"structure\">\n</g>\n");
}

TEST(StructureGroup, MemberColourWidthAndReleaseSymbols) {
  struct Case {
    const char* what;
    core::MemberKind kind;
    core::EndReleases releases;
    double length;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string light = R"(stroke="#465260" stroke-width="1.50")";
  const std::string heavy = R"(stroke="#222c38" stroke-width="2.50")";
  const std::vector<Case> cases = {
      {"truss, releases stored empty",
       core::MemberKind::Truss2d,
       {},
       100.0,
       {"x2=\"100.00\" y2=\"0.00\" fill=\"none\" " + light,
        "<circle cx=\"11.00\" cy=\"0.00\" r=\"4.00\" fill=\"#fafaf8\"", "<circle cx=\"89.00\" cy=\"0.00\" r=\"4.00\""},
       {"<rect"}},
      {"frame, moment released at the start",
       core::MemberKind::Frame2d,
       {false, false, true, false, false, false},
       100.0,
       {"x2=\"100.00\" y2=\"0.00\" fill=\"none\" " + heavy, "<circle cx=\"11.00\" cy=\"0.00\" r=\"4.00\""},
       {"<circle cx=\"89.00\"", "<rect"}},
      // Shear and moment at the end: the square 20 px from the end, the circle 11 px.
      {"shear and moment at the end",
       core::MemberKind::Frame2d,
       {false, false, false, false, true, true},
       100.0,
       {"<rect x=\"76.50\" y=\"-3.50\" width=\"7.00\" height=\"7.00\" fill=\"#fafaf8\" stroke=\"#222c38\" "
        "stroke-width=\"1.50\"",
        "<circle cx=\"89.00\" cy=\"0.00\" r=\"4.00\""},
       {}},
      {"axial only at the start: square at the hinge point",
       core::MemberKind::Frame2d,
       {true, false, false, false, false, false},
       100.0,
       {"<rect x=\"7.50\" y=\"-3.50\""},
       {"<circle cx=\"11"}},
      {"released member shorter than 40 px",
       core::MemberKind::Frame2d,
       {false, false, true, false, false, true},
       39.0,
       {light},
       {"<circle cx=\"11", "<rect"}},
  };
  for (const Case& c : cases) {
    core::Model model = two_nodes(c.length, 0.0);
    model.members[1].member_type = c.kind;
    model.members[1].releases = c.releases;
    const std::string s = structure(model);
    for (const std::string& p : c.present) EXPECT_NE(s.find(p), std::string::npos) << c.what << ": " << p << "\n" << s;
    for (const std::string& a : c.absent) EXPECT_EQ(s.find(a), std::string::npos) << c.what << ": " << a << "\n" << s;
  }
}

TEST(StructureGroup, MemberLabelsSitAboveOrRightOfTheMember) {
  struct Case {
    double x2, y2;
    std::string text;
  };
  // The texts' own places, drawn about the page point (500, 500) so that they lie on the page.
  const std::vector<Case> cases = {
      {100, 0, R"(<text x="550.00" y="492.00" font-size="11.00" fill="#464e5a" text-anchor="middle">M1</text>)"},
      {-100, 0, R"(<text x="450.00" y="492.00" font-size="11.00" fill="#464e5a" text-anchor="middle">M1</text>)"},
      {0, 100, R"(<text x="508.00" y="450.00" font-size="11.00" fill="#464e5a" text-anchor="start">M1</text>)"},
      {0, -100, R"(<text x="508.00" y="550.00" font-size="11.00" fill="#464e5a" text-anchor="start">M1</text>)"},
      {0, 0, R"(<text x="500.00" y="492.00" font-size="11.00" fill="#464e5a" text-anchor="middle">M1</text>)"},
  };
  const DrawingTransform about = testing::offset_transform(1.0);
  for (const Case& c : cases) {
    const std::string s = structure(two_nodes(c.x2, c.y2), true, about);
    EXPECT_NE(s.find(c.text), std::string::npos) << c.x2 << "," << c.y2 << "\n" << s;
  }
  core::Model labelled = two_nodes(100, 0);
  labelled.members[1].label = "  Beam ";
  labelled.nodes[2].label = "B";
  const std::string s = structure(labelled, true, about);
  EXPECT_NE(s.find(">Beam</text>"), std::string::npos);
  EXPECT_NE(s.find(R"(<text x="606.00" y="494.00" font-size="11.00" fill="#464e5a" text-anchor="start">B</text>)"),
            std::string::npos);
  EXPECT_NE(s.find(">N1</text>"), std::string::npos);
  const std::string unlabelled = structure(labelled, false);
  EXPECT_EQ(unlabelled.find("<text"), std::string::npos);
}

TEST(StructureGroup, RestraintSymbolsBySet) {
  struct Case {
    const char* what;
    core::Support support;
    std::vector<std::string> present;
  };
  const std::vector<Case> cases = {
      {"fixed: a bar of 24 px and hatching",
       {true, true, true, {}, 0.0},
       {R"(<line x1="-12.00" y1="0.00" x2="12.00" y2="0.00" fill="none" stroke="#3c4652" stroke-width="2.50")",
        R"(<line x1="-12.00" y1="0.00" x2="-17.00" y2="6.00")", R"(<line x1="12.00" y1="0.00" x2="7.00" y2="6.00")"}},
      {"pinned: a triangle, a ground line and hatching",
       {true, true, false, {}, 0.0},
       {R"(<polygon points="0.00,0.00 -7.20,12.00 7.20,12.00" fill="none" stroke="#3c4652" stroke-width="1.50")",
        R"(<line x1="-10.20" y1="12.00" x2="10.20" y2="12.00")",
        R"(<line x1="-10.20" y1="12.00" x2="-15.20" y2="18.00")"}},
      {"roller in y",
       {false, true, false, {}, 0.0},
       {R"(<polygon points="0.00,0.00 -7.20,12.00 7.20,12.00")",
        R"(<line x1="-7.20" y1="16.00" x2="7.20" y2="16.00")"}},
      {"roller in x",
       {true, false, false, {}, 0.0},
       {R"(<polygon points="0.00,0.00 -12.00,-7.20 -12.00,7.20")",
        R"(<line x1="-16.00" y1="-7.20" x2="-16.00" y2="7.20")"}},
      {"rotation alone",
       {false, false, true, {}, 0.0},
       {R"(<rect x="-4.80" y="3.00" width="9.60" height="9.60" fill="none" stroke="#3c4652")", ">rz</text>"}},
      {"ux with rz", {true, false, true, {}, 0.0}, {">ux rz</text>"}},
      {"uy with rz", {false, true, true, {}, 0.0}, {">uy rz</text>"}},
      // Inclined by 90°: the pinned triangle hangs to the right of the node.
      {"pinned at π/2",
       {true, true, false, {}, std::numbers::pi / 2},
       {R"(<polygon points="0.00,0.00 12.00,7.20 12.00,-7.20")"}},
      {"fixed at π/2: a vertical bar",
       {true, true, true, {}, std::numbers::pi / 2},
       {R"(<line x1="0.00" y1="12.00" x2="0.00" y2="-12.00" fill="none" stroke="#3c4652" stroke-width="2.50")"}},
      {"non-finite angle counts as 0",
       {true, true, true, {}, std::numeric_limits<double>::quiet_NaN()},
       {R"(<line x1="-12.00" y1="0.00" x2="12.00" y2="0.00")"}},
  };
  for (const Case& c : cases) {
    core::Model model = two_nodes(100, 0);
    model.supports[1] = c.support;
    const std::string s = structure(model);
    for (const std::string& p : c.present) EXPECT_NE(s.find(p), std::string::npos) << c.what << ": " << p << "\n" << s;
  }
  // The text is centred 23.6 px below the node (here drawn at the page point (500, 500)).
  core::Model model = two_nodes(100, 0);
  model.supports[1] = core::Support{false, false, true, {}, 0.0};
  const std::string s = structure(model, false, testing::offset_transform(1.0));
  EXPECT_NE(s.find(R"(<text x="500.00" y="523.60" font-size="8.80" fill="#3c4652" text-anchor="middle">rz</text>)"),
            std::string::npos)
      << s;
}

TEST(StructureGroup, SpringsWithoutRestraint) {
  core::Model model = two_nodes(100, 0);
  model.supports[1] = core::Support{false, false, false, {1e6, 2e6, 3e6}, 0.0};
  // A support on a missing node is left out without a trace.
  model.supports[9] = core::Support{true, true, true, {}, 0.0};
  const std::string s = structure(model);
  // kx points left along −ex, from 6 px to 34 px off the node, ending in a ground line.
  EXPECT_NE(s.find(R"(<polyline points="-6.00,0.00 -11.00,0.00 -12.12,-4.00 -14.38,4.00 )"), std::string::npos) << s;
  EXPECT_NE(s.find(R"(<line x1="-34.00" y1="8.00" x2="-34.00" y2="-8.00")"), std::string::npos) << s;
  // ky points down the page; the zigzag starts on the side of q = (−d.y, d.x). 12.125 rounds to even.
  EXPECT_NE(s.find(R"(<polyline points="0.00,6.00 0.00,11.00 -4.00,12.12 4.00,14.38 )"), std::string::npos) << s;
  // The rotational spring starts 5 px right of the node and ends at radius 12 after one and a half turns.
  EXPECT_NE(s.find(R"(<polyline points="5.00,0.00 )"), std::string::npos);
  EXPECT_NE(s.find(R"( -12.00,0.00" fill="none" stroke="#3c4652")"), std::string::npos);
  EXPECT_EQ(s.find("<polygon"), std::string::npos);
  EXPECT_EQ(s.find("<rect"), std::string::npos);
  // The group's two lines, the member, two zigzags with their ground lines, the spiral and two nodes.
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 10);
}

}  // namespace
}  // namespace corvalith::drawing
