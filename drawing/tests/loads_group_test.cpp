// The loads group: nodal and member loads, support displacements and the self-weight note.
#include <gtest/gtest.h>

#include <limits>

#include "drawing_fixtures.hpp"
#include "layers.hpp"

namespace corvalith::drawing {
namespace {

// Model (x, y) drawn at page (500 + x, 500 − y): 1 px per metre.
DrawingTransform offset_transform() {
  return testing::offset_transform(1.0);
}

// A horizontal 100 m member from (0, 0) to (100, 0) and a vertical one from node 1 up to (0, 100).
core::Model members_model() {
  core::Model model;
  model.nodes[1] = core::Node{1, 0, 0, std::nullopt, {}};
  model.nodes[2] = core::Node{2, 100, 0, std::nullopt, {}};
  model.nodes[3] = core::Node{3, 0, 100, std::nullopt, {}};
  // Pairs a member id with its end node; both members start at node 1. With the transform above,
  // node 2 lands at page (600, 500) and node 3 at (500, 400).
  for (const auto& [id, end] : {std::pair<core::Id, core::Id>{1, 2}, {2, 3}}) {
    core::Member m;
    m.id = id;
    m.start_node = 1;
    m.end_node = end;
    model.members[id] = m;
  }
  core::LoadCase lc;
  lc.id = 1;
  lc.name = "Live";
  model.load_cases[1] = lc;
  return model;
}

// Runs the two steps a drawing needs: write_loads_group hands its labels to the PageTexts, and
// write_texts then puts them into the writer. Without the second call the label checks would find
// nothing. The `false` means there is no title block for the texts to avoid.
std::string loads(const core::Model& model, std::vector<std::string>* notes_out = nullptr) {
  SvgWriter w;
  std::vector<std::string> notes;
  PageTexts texts(offset_transform(), false);
  write_loads_group(w, texts, model, 1, offset_transform(), core::UnitSettings{}, palette_for(Theme::Color), notes);
  texts.write_texts(w);
  if (notes_out) *notes_out = notes;
  return w.content;
}

// Puts the load into load case 1, the one that loads() draws. The id is also the map key, so a
// second load with the same id replaces the first.
void add_member_load(core::Model& model, core::Id id, core::Id member, core::CoordinateSystem system,
                     core::MemberLoadKind kind) {
  model.member_loads[id] = core::MemberLoad{id, 1, member, system, kind};
}

// Uses EXPECT, so one run reports each missing part, with the whole output for comparison.
void expect_all(const std::string& s, const std::vector<std::string>& parts, const char* what) {
  for (const std::string& p : parts) EXPECT_NE(s.find(p), std::string::npos) << what << ": " << p << "\n" << s;
}

TEST(LoadsGroup, NodalForcesAndMoments) {
  struct Case {
    const char* what;
    core::NodalLoad load;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The load's values are id, load case, node, Fx, Fy and moment. Labels show magnitudes, because
  // the arrow or the arc gives the sense: −3 kN·m reads 3.00. The arc starts at 511.31 in both
  // directions, which is 500 + 16·cos 45°, so its radius is 16 px.
  const std::vector<Case> cases = {
      {"downward 10 kN: arrow from 46 px above to 4 px above, label centred 52 px above",
       {1, 1, 1, 0.0, -10e3, 0.0},
       {R"(<line x1="500.00" y1="454.00" x2="500.00" y2="496.00" fill="none" stroke="#b91e46" stroke-width="1.50")",
        R"(<text x="500.00" y="448.00" font-size="11.00" fill="#b91e46" text-anchor="middle">10.00 kN</text>)"},
       {}},
      {"5 kN to the right: the label ends 50 px left, 3.85 px lower",
       {1, 1, 1, 5e3, 0.0, 0.0},
       {R"(<line x1="454.00" y1="500.00" x2="496.00" y2="500.00")",
        R"(<text x="450.00" y="503.85" font-size="11.00" fill="#b91e46" text-anchor="end">5.00 kN</text>)"},
       {}},
      {"upward force: label below the tail",
       {1, 1, 1, 0.0, 2e3, 0.0},
       {R"(<text x="500.00" y="561.00" font-size="11.00" fill="#b91e46" text-anchor="middle">2.00 kN</text>)"},
       {}},
      {"clockwise moment of −3 kN·m",
       {1, 1, 1, 0.0, 0.0, -3e3},
       {R"(<polyline points="511.31,511.31 )", ">3.00 kN·m</text>"},
       {"<line", "-3.00"}},
      {"NaN force: no arrow, the moment still drawn",
       {1, 1, 1, std::numeric_limits<double>::quiet_NaN(), 0.0, 1e3},
       {">1.00 kN·m</text>"},
       {"<line"}},
      {"another load case: nothing", {1, 2, 1, 0.0, -10e3, 0.0}, {}, {"<line", "<text"}},
      {"missing node: nothing", {1, 1, 7, 0.0, -10e3, 0.0}, {}, {"<line", "<text"}},
  };
  for (const Case& c : cases) {
    // A new model for each case, so that no load of an earlier case is left in the drawing.
    core::Model model = members_model();
    model.nodal_loads[1] = c.load;
    const std::string s = loads(model);
    // rfind with position 0 matches only at the start. The group is opened even where the load
    // itself is skipped.
    EXPECT_EQ(s.rfind("<g id=\"loads\">\n", 0), 0u);
    expect_all(s, c.present, c.what);
    for (const std::string& a : c.absent) EXPECT_EQ(s.find(a), std::string::npos) << c.what << ": " << a;
  }
}

TEST(LoadsGroup, TransverseDistributedLoadsStackBackwards) {
  core::Model model = members_model();
  add_member_load(model, 1, 1, core::CoordinateSystem::Global, core::UniformLoad{0.0, -2e3});
  add_member_load(model, 2, 1, core::CoordinateSystem::Global, core::UniformLoad{0.0, -2e3});
  const std::string s = loads(model);
  // First load: tips on the member, tails 25.2 px above; the second stands 35.2 px further back.
  expect_all(
      s,
      {R"(<line x1="500.00" y1="474.80" x2="500.00" y2="500.00")",
       R"(<line x1="500.00" y1="439.60" x2="500.00" y2="464.80")", R"(<polyline points="500.00,474.80 516.67,474.80 )",
       R"(<text x="550.00" y="466.80" font-size="11.00" fill="#b91e46" text-anchor="middle">q = 2.00 kN/m</text>)",
       R"(<text x="550.00" y="431.60" )"},
      "two uniform loads");
}

TEST(LoadsGroup, DistributedLabels) {
  struct Case {
    core::CoordinateSystem system;
    core::MemberLoadKind load;
    std::string label;
  };
  // Signs appear only where the load changes its sense along the member, as from 2 to −2; a load
  // of one sense shows magnitudes, so −5 kN/m reads 5.00. Only the local system is named in the
  // label: a projected load reads like a global one.
  const std::vector<Case> cases = {
      {core::CoordinateSystem::Global, core::LinearlyVaryingLoad{0, 100, 0, 2e3, 0, -2e3},
       "q = 2.00 kN/m … −2.00 kN/m"},
      {core::CoordinateSystem::Local, core::LinearlyVaryingLoad{0, 100, 0, 2e3, 0, -2e3},
       "q (local) = 2.00 kN/m … −2.00 kN/m"},
      {core::CoordinateSystem::Global, core::LinearlyVaryingLoad{0, 100, 0, 0, 0, -5e3}, "q = 0.00 kN/m … 5.00 kN/m"},
      {core::CoordinateSystem::GlobalProjected, core::PartialUniformLoad{20, 60, 0, -3e3}, "q = 3.00 kN/m"},
  };
  for (const Case& c : cases) {
    core::Model model = members_model();
    add_member_load(model, 1, 1, c.system, c.load);
    // The enclosing > and </text> make this a match of the whole label, so extra words before or
    // after it would fail.
    EXPECT_NE(loads(model).find(">" + c.label + "</text>"), std::string::npos) << c.label << "\n" << loads(model);
  }
  // From 0 to 5 kN/m: no arrow at the start, but the outline starts on the member.
  core::Model rising = members_model();
  add_member_load(rising, 1, 1, core::CoordinateSystem::Global, core::LinearlyVaryingLoad{0, 100, 0, 0, 0, -5e3});
  const std::string s = loads(rising);
  // An arrow at the member's start would be a vertical line at x 500, so its absence shows that
  // the zero end gets none.
  EXPECT_EQ(s.find(R"(<line x1="500.00")"), std::string::npos);
  // The second outline point lies a sixth along the member, where the load has a sixth of its
  // peak: 25.2 / 6 = 4.2 px, hence y 495.80.
  EXPECT_NE(s.find(R"(<polyline points="500.00,500.00 516.67,495.80 )"), std::string::npos) << s;
}

// An axial load would lie on the member's own line, so it is drawn on a parallel line beside it.
// Seven arrows share the 100 px, each centred in its 14.29 px part: 7.14 − 7 = 0.14, so the first
// runs from 500.14 to 514.14. The second load's line lies 16 px further out.
TEST(LoadsGroup, AxialLoadsRunBesideTheMember) {
  core::Model model = members_model();
  add_member_load(model, 1, 1, core::CoordinateSystem::Local, core::UniformLoad{1e3, 0.0});
  add_member_load(model, 2, 1, core::CoordinateSystem::Local, core::UniformLoad{1e3, 0.0});
  const std::string s = loads(model);
  // On the local +y side (up the page) at 14 px, then 30 px, with seven arrows of 14 px each.
  expect_all(
      s,
      {R"(<line x1="500.00" y1="486.00" x2="600.00" y2="486.00" fill="none" stroke="#b91e46" stroke-width="1.00")",
       R"(<line x1="500.00" y1="470.00" x2="600.00" y2="470.00")",
       R"(<line x1="500.14" y1="486.00" x2="514.14" y2="486.00")",
       R"(<text x="550.00" y="476.00" font-size="11.00" fill="#b91e46" text-anchor="middle">q (local) = 1.00 kN/m</text>)"},
      "axial loads");
  // Two lines open and close the group. Each load adds its base line, two lines for each of seven
  // arrows, and one label.
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2 + 2 * (1 + 7 * 2 + 1));
}

TEST(LoadsGroup, ConcentratedMemberLoads) {
  core::Model model = members_model();
  add_member_load(model, 1, 1, core::CoordinateSystem::Local, core::ConcentratedForceLoad{25, 0, -4e3});
  add_member_load(model, 2, 1, core::CoordinateSystem::Global, core::ConcentratedMomentLoad{50, 2e3});
  // A force with both components zero has no direction to draw, so it must add nothing; the line
  // count below proves it.
  add_member_load(model, 3, 1, core::CoordinateSystem::Global, core::ConcentratedForceLoad{25, 0, 0});
  const std::string s = loads(model);
  expect_all(s,
             {R"(<line x1="525.00" y1="454.00" x2="525.00" y2="496.00")", ">4.00 kN (local)</text>",
              R"(<polyline points="561.31,511.31 )", ">2.00 kN·m</text>"},
             "point loads");
  // The group's two lines, three for the force and three for the moment. The arc's first point is
  // the load position 550 plus 11.31, as for a nodal moment.
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2 + 3 + 3);
}

TEST(LoadsGroup, ThermalLabels) {
  struct Case {
    core::Id member;
    double uniform, gradient;
    std::string text;
  };
  // A thermal load of zero still gets its label, unlike a zero distributed load. With a gradient,
  // a zero uniform part is left out. The value −5 is printed with a plain hyphen, while the words
  // in the brackets use the longer minus sign.
  const std::vector<Case> cases = {
      // Horizontal member: below it (local −y) at 30 % of its length, centred.
      {1, 0, 0, R"(<text x="530.00" y="512.00" font-size="11.00" fill="#b91e46" text-anchor="middle">ΔT = 0 K</text>)"},
      {1, 0, 10, ">ΔT(+y − −y) = 10 K</text>"},
      {1, 12.5, -5, ">ΔT = 12.5 K, ΔT(+y − −y) = -5 K</text>"},
      // Vertical member: its local +y points left, so the label sits right of it, anchored at its start.
      {2, 20, 0,
       R"(<text x="512.00" y="470.00" font-size="11.00" fill="#b91e46" text-anchor="start">ΔT = 20 K</text>)"},
  };
  for (const Case& c : cases) {
    core::Model model = members_model();
    add_member_load(model, 1, c.member, core::CoordinateSystem::Local, core::ThermalLoad{c.uniform, c.gradient});
    EXPECT_NE(loads(model).find(c.text), std::string::npos) << c.text << "\n" << loads(model);
  }
  core::Model two = members_model();
  add_member_load(two, 1, 1, core::CoordinateSystem::Local, core::ThermalLoad{1, 0});
  add_member_load(two, 2, 1, core::CoordinateSystem::Local, core::ThermalLoad{2, 0});
  // The second label moves 16 px further from the member, from y 512 to 528, so that the two do
  // not overlap.
  EXPECT_NE(loads(two).find(R"(<text x="530.00" y="528.00" )"), std::string::npos) << loads(two);
}

TEST(LoadsGroup, SkippedLoads) {
  core::Model model = members_model();
  // Node 4 has the coordinates of node 1, which gives member 3 a length of zero and so no
  // direction for a load.
  model.nodes[4] = core::Node{4, 0, 0, std::nullopt, {}};
  core::Member zero;
  zero.id = 3;
  zero.start_node = 1;
  zero.end_node = 4;
  model.members[3] = zero;
  add_member_load(model, 1, 3, core::CoordinateSystem::Global, core::UniformLoad{0, -1e3});  // zero length
  add_member_load(model, 2, 9, core::CoordinateSystem::Global, core::UniformLoad{0, -1e3});  // missing member
  add_member_load(model, 3, 1, core::CoordinateSystem::Global,
                  core::UniformLoad{0, std::numeric_limits<double>::infinity()});
  add_member_load(model, 4, 1, core::CoordinateSystem::Global, core::UniformLoad{0, 0});  // nothing to draw
  // Compares the whole output, so a stray label or outline of a skipped load would fail as well as
  // an arrow.
  EXPECT_EQ(loads(model), "<g id=\"loads\">\n</g>\n");
}

TEST(LoadsGroup, SupportDisplacementsAndSelfWeight) {
  core::Model model = members_model();
  // Given in metres and radians, printed in mm and mrad: −0.01 becomes −10.00 mm and 0.002 becomes
  // 2.00 mrad. The zero Δx is left out of the text.
  model.load_cases[1].support_displacements[2] = core::SupportDisplacement{0.0, -0.01, 0.002};
  // Node 9 does not exist; its entry must not disturb the label of node 2 or the notes.
  model.load_cases[1].support_displacements[9] = core::SupportDisplacement{1.0, 0.0, 0.0};
  model.load_cases[1].include_self_weight = true;
  std::vector<std::string> notes;
  const std::string s = loads(model, &notes);
  EXPECT_NE(
      s.find(
          R"(<text x="586.00" y="530.00" font-size="11.00" fill="#b91e46" text-anchor="end">Δy = -10.00 mm, Δθ = 2.00 mrad</text>)"),
      std::string::npos)
      << s;
  EXPECT_EQ(notes, std::vector<std::string>{"Self-weight included"});
  // Left of x = 160 px the text starts right of the node.
  DrawingTransform left = offset_transform();
  // Node 2 now lies at x 100, below the 160 px limit. The text moves from 14 px left of the node,
  // ending there, to 14 px right of it, starting at 114.
  left.origin = {0, 500};
  SvgWriter w;
  PageTexts texts(left, false);
  write_loads_group(w, texts, model, 1, left, core::UnitSettings{}, palette_for(Theme::Print), notes);
  texts.write_texts(w);
  EXPECT_NE(w.content.find(R"(<text x="114.00" y="530.00" font-size="11.00" fill="#000000" text-anchor="start">)"),
            std::string::npos)
      << w.content;
  // A load case that does not exist still writes its group, and no note.
  SvgWriter missing;
  std::vector<std::string> none;
  write_loads_group(missing, texts, model, 5, left, core::UnitSettings{}, palette_for(Theme::Color), none);
  // The same PageTexts has already been written once above. The bare group expected below
  // therefore also requires that write_texts does not repeat earlier texts.
  texts.write_texts(missing);
  EXPECT_EQ(missing.content, "<g id=\"loads\">\n</g>\n");
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace corvalith::drawing
