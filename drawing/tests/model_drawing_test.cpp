// The drawing frame: page size, layout and scale, layer order, notes and the title block.
#include "corvalith/drawing/model_drawing.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>

#include "corvalith/core/model_geometry.hpp"
#include "drawing_fixtures.hpp"
#include "drawing_frame.hpp"

namespace corvalith::drawing {
namespace {

using testing::group_text;
using testing::portal_frame;
using testing::static_result;
using testing::text_after;
using testing::well_formed_svg;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Works only on pages of the default height, where this row has its baseline at y 798; the tests
// that call it leave the page size alone.
std::string notes_line(const std::string& svg) {
  return text_after(svg, "<text x=\"50.00\" y=\"798.00\"");
}

// A Pratt truss of four 3 m panels, 2.4 m deep, with 19.2 kN on each inner bottom node: the top chord's
// −48 kN governs, and at this depth its labels meet the bottom chord's 36 kN ones.
core::Model pratt_truss() {
  core::Model model = corvalith::testing::steel_model();
  // Bottom nodes are 1 to 5 and top nodes 6 to 10, so node 6 + i stands right above node 1 + i.
  for (core::Id i = 0; i < 5; ++i) {
    corvalith::testing::add_node(model, 1 + i, 3.0 * static_cast<double>(i), 0.0);
    corvalith::testing::add_node(model, 6 + i, 3.0 * static_cast<double>(i), 2.4);
  }
  // Four bottom chord bars, four top chord bars, five posts, then four diagonals that fall towards
  // midspan. These 17 bars and the three support reactions match the 2 × 10 equilibrium equations
  // of the nodes, so the forces follow from statics alone.
  const std::vector<std::pair<core::Id, core::Id>> bars = {{1, 2},  {2, 3},  {3, 4}, {4, 5}, {6, 7}, {7, 8},
                                                           {8, 9},  {9, 10}, {1, 6}, {2, 7}, {3, 8}, {4, 9},
                                                           {5, 10}, {6, 2},  {7, 3}, {9, 3}, {10, 4}};
  core::Id id = 1;
  for (const auto& [a, b] : bars) corvalith::testing::add_member(model, id++, a, b, core::MemberKind::Truss2d);
  corvalith::testing::add_support(model, 1, true, true, false);
  corvalith::testing::add_support(model, 5, false, true, false);
  corvalith::testing::add_load_case(model, 1, "Roof");
  for (core::Id node = 2; node <= 4; ++node) corvalith::testing::add_nodal_load(model, node, 1, node, 0.0, -19.2e3);
  return model;
}

TEST(DiagramLabels, ATrussLabelsItsGoverningChord) {
  const core::Model model = pratt_truss();
  const analysis::CaseResult result = static_result(model);
  DrawingOptions options;
  options.force_diagram = InternalForce::N;
  const std::string diagram = group_text(draw_model_svg(model, &result, {}, options), "diagram");
  // Each support carries 28.8 kN. At midspan the moment is 28.8·6 − 19.2·3 = 115.2 kN·m, and over
  // the 2.4 m depth that gives the top chord −48 kN. One panel from the support, 86.4 / 2.4 gives
  // the ±36 kN. The end diagonal is 3.842 m long and takes 28.8·3.842 / 2.4 = 46.10 kN.
  for (const std::string value : {"-48.00 kN", "36.00 kN", "-36.00 kN", "46.10 kN"}) {
    EXPECT_NE(diagram.find(">" + value + "</text>"), std::string::npos) << value << "\n" << diagram;
  }
}

TEST(DrawingPage, SizeIsClampedAndDefaulted) {
  // NaN takes the default, while a number out of range, even a negative one, moves to the nearest
  // limit: 240 or 100000 for the width, 200 or 100000 for the height.
  const std::vector<std::pair<double, double>> widths = {{kNaN, 1200}, {100, 240}, {200000, 100000}, {640.5, 640.5}};
  for (const auto& [in, out] : widths) EXPECT_DOUBLE_EQ(page_width(in), out) << in;
  const std::vector<std::pair<double, double>> heights = {{kNaN, 850}, {50, 200}, {1e9, 100000}, {-1, 200}};
  for (const auto& [in, out] : heights) EXPECT_DOUBLE_EQ(page_height(in), out) << in;

  DrawingOptions options;
  options.width = kNaN;
  options.height = 50;
  // Checks that both rules also reach the document itself, where the size appears twice: in the
  // attributes and in the viewBox.
  const std::string svg = draw_model_svg(core::Model{}, nullptr, {}, options);
  EXPECT_NE(
      svg.find(
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="1200.00" height="200.00" viewBox="0 0 1200.00 200.00" font-family="sans-serif">)"),
      std::string::npos);
}

TEST(DrawingPage, LayoutCentresTheModelInTheDrawingArea) {
  // A 10 m beam: the height is raised to 0.05·L and 0.3·L added; the width decides the scale.
  core::Model beam;
  beam.nodes[1] = core::Node{1, 0, 0, std::nullopt, {}};
  beam.nodes[2] = core::Node{2, 10, 0, std::nullopt, {}};
  const DrawingLayout layout = drawing_layout(beam, 1200, 850, true);
  // The width allows 1200 − 80 = 1120 px for 10 + 3 = 13 m. The height would allow 676 px for 0.5
  // + 3 = 3.5 m, a much larger scale, so the smaller one from the width is taken.
  EXPECT_DOUBLE_EQ(layout.transform.scale, 1120.0 / 13.0);
  // The drawing area starts at the 40 px margin and is 676 px high: the page less two margins and
  // the 94 px kept for the title block. Its centre is where the model's centre, the reference
  // point, is drawn.
  EXPECT_EQ(layout.transform.origin, (Point{600, 40 + (850 - 80 - 94) / 2.0}));
  EXPECT_EQ(layout.transform.reference, (core::Point2{5, 0}));
  EXPECT_DOUBLE_EQ(layout.model_size, 10.0);
  // Without nodes: a 10 m square around (5, 5), but a model size of 1.
  const DrawingLayout empty = drawing_layout(core::Model{}, 1200, 850, true);
  // For a square the height is the tighter side: 676 px for 13 m, against 1120 px for the same 13
  // m in width.
  EXPECT_DOUBLE_EQ(empty.transform.scale, 676.0 / 13.0);
  EXPECT_EQ(empty.transform.reference, (core::Point2{5, 5}));
  EXPECT_DOUBLE_EQ(empty.model_size, 1.0);
  // Without the title block the area takes the full height less the margins.
  EXPECT_DOUBLE_EQ(drawing_layout(core::Model{}, 1200, 850, false).transform.scale, 770.0 / 13.0);
  EXPECT_DOUBLE_EQ(drawing_layout(core::Model{}, 1200, 850, false).transform.origin.y, 40 + 770 / 2.0);
}

TEST(ModelDrawing, DocumentFrameAndTitleBlock) {
  DrawingOptions options;
  // The ampersand has to come out as &amp; in the title block; unescaped it would break the XML.
  options.project_name = "P & Q";
  options.title = "Geometry";
  const std::string svg = draw_model_svg(portal_frame(), nullptr, {}, options);
  ASSERT_TRUE(well_formed_svg(svg));
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(
      svg.find(
          "\n<rect x=\"0.00\" y=\"0.00\" width=\"1200.00\" height=\"850.00\" fill=\"#fafaf8\"/>\n<g id=\"structure\">"),
      std::string::npos);
  EXPECT_TRUE(svg.ends_with("</g>\n</svg>\n"));
  const std::string block = group_text(svg, "title-block");
  // The block is compared byte for byte. Its scale comes from the height here: the 4 m frame plus
  // 0.3·6 m is 5.8 m, and 676 / 5.8 = 116.55 px, less than the width's 1120 / 7.8 = 143.59. The
  // last text is written even though it is empty, since without a result there is no analysis to
  // name.
  EXPECT_EQ(
      block,
      "<g id=\"title-block\">\n"
      "<rect x=\"40.00\" y=\"728.00\" width=\"1120.00\" height=\"82.00\" fill=\"none\" stroke=\"#222c38\" "
      "stroke-width=\"1.00\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
      "<text x=\"50.00\" y=\"748.00\" font-size=\"15.00\" fill=\"#222c38\" text-anchor=\"start\">P &amp; Q</text>\n"
      "<text x=\"50.00\" y=\"766.00\" font-size=\"12.00\" fill=\"#222c38\" text-anchor=\"start\">Geometry</text>\n"
      "<text x=\"50.00\" y=\"782.00\" font-size=\"10.00\" fill=\"#222c38\" text-anchor=\"start\">Units: length m, "
      "force kN, moment kN·m, distributed load kN/m, displacement mm, rotation mrad. Drawing scale 1 m = 116.55 "
      "px.</text>\n"
      "<text x=\"50.00\" y=\"798.00\" font-size=\"10.00\" fill=\"#222c38\" text-anchor=\"start\">Geometry "
      "only</text>\n"
      "<text x=\"1150.00\" y=\"748.00\" font-size=\"10.00\" fill=\"#222c38\" text-anchor=\"end\">Model revision "
      "0</text>\n"
      "<text x=\"1150.00\" y=\"766.00\" font-size=\"10.00\" fill=\"#222c38\" text-anchor=\"end\"></text>\n"
      "</g>\n");
  options.title_block = false;
  EXPECT_EQ(draw_model_svg(portal_frame(), nullptr, {}, options).find("title-block"), std::string::npos);
}

// SVG paints later elements over earlier ones, so the order of the groups in the text decides what
// stays visible: the diagram lies under the structure, and the loads and reactions lie over both.
TEST(ModelDrawing, LayersInPaintingOrder) {
  const core::Model model = portal_frame();
  const analysis::CaseResult result = static_result(model);
  DrawingOptions options;
  options.load_case = 1;
  options.force_diagram = InternalForce::M;
  options.deformed = true;
  options.reactions = true;
  const std::string svg = draw_model_svg(model, &result, {}, options);
  ASSERT_TRUE(well_formed_svg(svg));
  std::vector<std::size_t> at;
  for (const char* id : {"diagram", "structure", "deformed", "loads", "reactions", "title-block"}) {
    at.push_back(svg.find(std::string("<g id=\"") + id + "\">"));
    EXPECT_NE(at.back(), std::string::npos) << id;
  }
  // The positions were collected in the expected order, so they are sorted exactly when the groups
  // appear in that order.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(text_after(svg, "<text x=\"1150.00\" y=\"766.00\""), "First-order linear");
  // The peak moment and the deformation scale come from the analysis and are matched only by their
  // form. The height is fixed: 0.1 of the 6 m extent is 0.60 m.
  EXPECT_TRUE(std::regex_match(
      notes_line(svg),
      std::regex(R"(M diagram: largest \|M\| = \d+\.\d\d kN·m drawn 0\.60 m high · Deformation ×\d+)")))
      << notes_line(svg);
}

TEST(ModelDrawing, NotesLine) {
  const core::Model model = portal_frame();
  const analysis::CaseResult result = static_result(model);
  analysis::CaseResult stale = result;
  stale.model_revision = model.revision + 1;
  analysis::CaseResult still = result;
  // Walks the original result and replaces entries in the copy, so the map being walked does not
  // change. The binding is by value, which lets m be edited.
  for (auto [id, m] : result.member_results) {
    m.axial_displacement = fem::polynomial_single_piece({0.0}, m.length);
    m.deflection = fem::polynomial_single_piece({0.0}, m.length);
    still.member_results.insert_or_assign(id, m);
  }
  core::Model self_weight = model;
  self_weight.load_cases[1].include_self_weight = true;
  core::Model broken = model;
  // No member uses node 5, so only its dot and its label are skipped, which makes the count in the
  // note 2.
  broken.nodes[5] = core::Node{5, 1.0, kNaN, std::nullopt, {}};

  struct Case {
    const char* what;
    const core::Model* model;
    const analysis::CaseResult* result;
    DrawingOptions options;
    std::string notes;
  };
  DrawingOptions loads;
  loads.load_case = 1;
  DrawingOptions reactions;
  reactions.reactions = true;
  DrawingOptions reactions_and_v = reactions;
  reactions_and_v.force_diagram = InternalForce::V;
  DrawingOptions deformed;
  deformed.deformed = true;
  DrawingOptions explicit_scale = deformed;
  explicit_scale.deformation_scale = 123.456;
  DrawingOptions small_scale = deformed;
  small_scale.deformation_scale = 0.5;
  DrawingOptions tiny_scale = deformed;
  tiny_scale.deformation_scale = 0.000123456;
  DrawingOptions zero_n;
  zero_n.force_diagram = InternalForce::N;
  DrawingOptions everything = loads;
  everything.deformed = true;
  everything.reactions = true;
  // A scale given in the options is kept and only its text is shortened to three significant
  // digits: 123.456 reads 123 and 0.000123456 reads 0.000123. The note on outdated results
  // replaces the others, even though that case also asks for loads.
  const std::vector<Case> cases = {
      {"nothing", &model, nullptr, {}, "Geometry only"},
      {"loads only", &model, nullptr, loads, "Geometry and loads only"},
      {"self-weight", &self_weight, nullptr, loads, "Self-weight included"},
      {"reactions alone", &model, &result, reactions, "Support reactions"},
      {"reactions with a diagram", &model, &result, reactions_and_v, ""},
      {"explicit scale unrounded", &model, &result, explicit_scale, "Deformation ×123"},
      {"scale below ten", &model, &result, small_scale, "Deformation ×0.5"},
      {"tiny scale", &model, &result, tiny_scale, "Deformation ×0.000123"},
      {"no displacement", &model, &still, deformed, "Deformation: no displacement"},
      {"stale result", &model, &stale, everything, "Results are out of date for this model revision and are not drawn"},
      {"skipped elements: the dot and label of the NaN node",
       &broken,
       nullptr,
       {},
       "2 element(s) with non-finite coordinates not drawn"},
  };
  for (const Case& c : cases) {
    const std::string svg = draw_model_svg(*c.model, c.result, {}, c.options);
    ASSERT_TRUE(well_formed_svg(svg)) << c.what;
    // Empty notes mark the case whose text holds a computed peak value; only its beginning is
    // checked.
    if (c.notes.empty()) {
      EXPECT_TRUE(notes_line(svg).starts_with("V diagram: largest |V| = ")) << c.what << ": " << notes_line(svg);
    } else {
      EXPECT_EQ(notes_line(svg), c.notes) << c.what;
    }
  }
  // The stale result draws none of its layers and names no analysis.
  DrawingOptions with_diagram = everything;
  with_diagram.force_diagram = InternalForce::M;
  const std::string svg = draw_model_svg(model, &stale, {}, with_diagram);
  // The loads are not in this list: they come from the model and do not depend on the result.
  for (const char* id : {"diagram", "deformed", "reactions"}) EXPECT_EQ(group_text(svg, id), "") << id;
  EXPECT_EQ(text_after(svg, "<text x=\"1150.00\" y=\"766.00\""), "");
  // A zero diagram is noted as zero.
  analysis::CaseResult unloaded = static_result(model);
  // A copy to walk over, because the loop replaces entries in the original map.
  const analysis::ResultMap<analysis::MemberDiagrams> diagrams = unloaded.member_diagrams;
  for (auto [id, d] : diagrams) {
    // Only N is set to zero, and it is the only diagram that zero_n asks for.
    d.n = fem::polynomial_single_piece({0.0}, d.length);
    unloaded.member_diagrams.insert_or_assign(id, d);
  }
  EXPECT_EQ(notes_line(draw_model_svg(model, &unloaded, {}, zero_n)), "N diagram: zero");
}

// The raw scale draws the largest displacement at 0.08 of the model size: 0.08·10 m / 0.0013 m =
// 615.4. It then goes down to 500 and not to 600, so the drawn shape never exceeds that height
// through rounding.
TEST(ModelDrawing, AutomaticDeformationScaleRoundsDown) {
  // A 10 m model whose largest displacement is 1.3 mm: raw 615.4, drawn ×500.
  core::Model model;
  model.nodes[1] = core::Node{1, 0, 0, std::nullopt, {}};
  model.nodes[2] = core::Node{2, 10, 0, std::nullopt, {}};
  analysis::CaseResult result;
  analysis::MemberResult member;
  member.length = 10.0;
  member.axial_displacement = fem::polynomial_single_piece({0.0}, 10.0);
  // The coefficients are constant term first, so this deflection is 0.00013·x and reaches 0.0013 m
  // at the far end, x = 10.
  member.deflection = fem::polynomial_single_piece({0.0, 0.00013}, 10.0);
  // The model has nodes but no member 1. The scale in the note therefore comes from the
  // displacements in the result and the extent of the nodes.
  result.member_results.insert_or_assign(1, member);
  DrawingOptions options;
  options.deformed = true;
  std::string svg = draw_model_svg(model, &result, {}, options);
  EXPECT_EQ(notes_line(svg), "Deformation ×500");
  member.deflection = fem::polynomial_single_piece({0.0, 0.00003}, 10.0);  // raw 2666.7
  result.member_results.insert_or_assign(1, member);
  EXPECT_EQ(notes_line(draw_model_svg(model, &result, {}, options)), "Deformation ×2000");
  member.deflection = fem::polynomial_single_piece({0.0, 0.1}, 10.0);  // raw 0.8
  result.member_results.insert_or_assign(1, member);
  EXPECT_EQ(notes_line(draw_model_svg(model, &result, {}, options)), "Deformation ×0.5");
}

TEST(ModelDrawing, DiagramHeightFraction) {
  const core::Model model = portal_frame();
  const analysis::CaseResult result = static_result(model);
  // 6 m is the larger extent: the default 0.1 draws 0.6 m, 5 draws 30 m.
  for (const auto& [fraction, drawn] : std::vector<std::pair<double, std::string>>{
           {0.0, "0.60 m"}, {-1.0, "0.60 m"}, {kNaN, "0.60 m"}, {5.0, "30.00 m"}, {0.25, "1.50 m"}}) {
    DrawingOptions options;
    options.force_diagram = InternalForce::M;
    options.diagram_height = fraction;
    // Only the end of the note is compared, which leaves out the computed peak moment.
    EXPECT_TRUE(notes_line(draw_model_svg(model, &result, {}, options)).ends_with("drawn " + drawn + " high"))
        << fraction;
  }
}

TEST(ModelDrawing, PrintThemeUsesBlackAndGreys) {
  const core::Model model = portal_frame();
  const analysis::CaseResult result = static_result(model);
  DrawingOptions options;
  options.theme = Theme::Print;
  options.load_case = 1;
  options.force_diagram = InternalForce::M;
  const std::string svg = draw_model_svg(model, &result, {}, options);
  std::set<std::string> colours;
  // Matches an attribute whose whole value is a six-digit colour. The pattern itself contains a
  // bracket followed by a quote, which would end a plain raw string, so this one has its own
  // delimiter.
  const std::regex colour(R"re(="(#[0-9a-f]{6})")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour); it != std::sregex_iterator(); ++it) {
    colours.insert((*it)[1]);
  }
  // The sets must be equal, so both a colour left over from the other theme and a missing grey
  // fail the test.
  EXPECT_EQ(colours, (std::set<std::string>{"#ffffff", "#000000", "#333333", "#cccccc", "#999999"}));
}

}  // namespace
}  // namespace corvalith::drawing
