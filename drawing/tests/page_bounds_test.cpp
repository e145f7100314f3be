// Every text of a drawing stays on its page, however small the page and wherever the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "corvalith/core/utf8.hpp"
#include "drawing_fixtures.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

struct PlacedText {
  double left, right, top, bottom;
  double size;
  std::string fill;
  std::string text;
  bool overlaps(const PlacedText& o) const {
    return std::min(right, o.right) - std::max(left, o.left) > 0.0 &&
           std::min(bottom, o.bottom) - std::max(top, o.top) > 0.0;
  }
};

// The extent of every text element, from its position, anchor, size and width as the renderer sets it.
std::vector<PlacedText> placed_texts(const std::string& svg) {
  std::vector<PlacedText> out;
  const std::regex element(
      R"re(<text x="([^"]*)" y="([^"]*)" font-size="([^"]*)" fill="([^"]*)" text-anchor="([^"]*)">([^<]*)</text>)re");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), element); m != std::sregex_iterator(); ++m) {
    const double x = std::stod((*m)[1]);
    const double y = std::stod((*m)[2]);
    const double size = std::stod((*m)[3]);
    const std::string anchor = (*m)[5];
    const std::string text = (*m)[6];
    const double width = set_width(text, size);
    const double left = anchor == "start" ? x : anchor == "middle" ? x - width / 2.0 : x - width;
    // Capitals and digits rise about 0.75 em above the baseline; descenders reach 0.25 em below it.
    out.push_back({left, left + width, y - 0.8 * size, y + 0.25 * size, size, (*m)[4], text});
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

TEST(PageBounds, ASettlementLabelThatWouldLeaveThePageMovesOntoItBelowItsNode) {
  // The settling node drawn at x = 169.23 px: the label ending 14 px left of it would start off the page,
  // so it moves right just far enough to lie on it, with the room of a viewer's wider font, 30 px below
  // the node as before.
  DrawingOptions options;
  options.load_case = 1;
  const std::string label = "Δx = 2.00 mm, Δy = -10.00 mm, Δθ = 1.00 mrad";
  const std::string svg = draw_model_svg(settling_beam(0.0), nullptr, {}, options);
  EXPECT_NE(svg.find("<text x=\"" + format_svg_coordinate(text_width(label, 11.0)) +
                     R"(" y="408.00" font-size="11.00" fill="#b91e46" text-anchor="end">)" + label + "</text>"),
            std::string::npos)
      << svg;
  // Beyond x = 160 px a label that fits ends left of its node.
  const std::string middle = draw_model_svg(settling_beam(0.5), nullptr, {}, options);
  EXPECT_NE(middle.find(R"(<text x="586.00" y="408.00" font-size="11.00" fill="#b91e46" text-anchor="end">)"),
            std::string::npos)
      << middle;
}

// A beam on a pin at x = 0 and a roller at 2 m, 10 kN down at its tip at 6 m: the pin is pulled
// down, so its reaction's label stands above the beam, as the load's does.
core::Model overhang_beam() {
  core::Model model = corvalith::testing::steel_model();
  corvalith::testing::add_node(model, 1, 0.0, 0.0);
  corvalith::testing::add_node(model, 2, 2.0, 0.0);
  corvalith::testing::add_node(model, 3, 6.0, 0.0);
  corvalith::testing::add_member(model, 1, 1, 2);
  corvalith::testing::add_member(model, 2, 2, 3);
  corvalith::testing::add_support(model, 1, true, true, false);
  corvalith::testing::add_support(model, 2, false, true, false);
  corvalith::testing::add_load_case(model, 1, "Tip load");
  corvalith::testing::add_nodal_load(model, 1, 1, 3, 0.0, -10e3);
  return model;
}

// A 12 m pitched portal frame on fixed bases with named members and nodes, pushed by wind from
// the left: its right base has a moment reaction beside the page's right edge on a narrow page.
core::Model pitched_portal(std::string right_column = "Right column") {
  core::Model model = corvalith::testing::steel_model(1.1e-2, 1.8e-4);
  const std::vector<std::tuple<core::Id, double, double, const char*>> nodes = {
      {1, 0.0, 0.0, "A"}, {2, 0.0, 5.0, "B"}, {3, 6.0, 5.6, "Ridge"}, {4, 12.0, 5.0, "C"}, {5, 12.0, 0.0, "D"}};
  for (const auto& [id, x, y, label] : nodes) {
    corvalith::testing::add_node(model, id, x, y);
    model.nodes[id].label = label;
  }
  const std::vector<std::string> members = {"Left column", "Left rafter", "Right rafter", std::move(right_column)};
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto id = static_cast<core::Id>(i + 1);
    corvalith::testing::add_member(model, id, id, id + 1).label = members[i];
  }
  corvalith::testing::add_support(model, 1, true, true, true);
  corvalith::testing::add_support(model, 5, true, true, true);
  corvalith::testing::add_load_case(model, 1, "Wind");
  corvalith::testing::add_nodal_load(model, 1, 1, 2, 12e3, 0.0);
  for (const core::Id rafter : {2, 3}) {
    corvalith::testing::add_member_load(model, rafter, 1, rafter, core::UniformLoad{0.0, -6e3},
                                        core::CoordinateSystem::Global);
  }
  corvalith::testing::add_member_load(model, 4, 1, 1, core::UniformLoad{4.5e3, 0.0}, core::CoordinateSystem::Global);
  return model;
}

// A 12-storey tower of two fixed legs 2 m apart and 3 m storeys, a rung at every floor and a truss
// brace in every storey, pushed sideways at every floor and loaded at its top: a tall drawing that a
// low wide page draws small, its moment labels just above the title block.
core::Model tower() {
  core::Model model = corvalith::testing::steel_model();
  constexpr core::Id kStoreys = 12;
  const auto left = [](core::Id floor) { return 2 * floor + 1; };
  const auto right = [](core::Id floor) { return 2 * floor + 2; };
  for (core::Id floor = 0; floor <= kStoreys; ++floor) {
    corvalith::testing::add_node(model, left(floor), 0.0, 3.0 * static_cast<double>(floor));
    corvalith::testing::add_node(model, right(floor), 2.0, 3.0 * static_cast<double>(floor));
  }
  core::Id id = 0;
  for (core::Id floor = 1; floor <= kStoreys; ++floor) {
    corvalith::testing::add_member(model, ++id, left(floor - 1), left(floor));
    corvalith::testing::add_member(model, ++id, right(floor - 1), right(floor));
    corvalith::testing::add_member(model, ++id, left(floor), right(floor));
    corvalith::testing::add_member(model, ++id, left(floor - 1), right(floor), core::MemberKind::Truss2d);
  }
  corvalith::testing::add_support(model, left(0), true, true, true);
  corvalith::testing::add_support(model, right(0), true, true, true);
  corvalith::testing::add_load_case(model, 1, "Wind and top load");
  for (core::Id floor = 1; floor <= kStoreys; ++floor) {
    corvalith::testing::add_nodal_load(model, floor, 1, left(floor), (3.0 + 0.2 * static_cast<double>(floor)) * 1e3,
                                       0.0);
  }
  corvalith::testing::add_nodal_load(model, kStoreys + 1, 1, right(kStoreys), 0.0, -50e3, 12e3);
  return model;
}

// A beam of three spans, 5, 6 and 5 m, on two intermediate rollers between fixed ends that both move:
// the load layer shrinks both ends' long labels and centres them on a small page.
core::Model three_span_beam() {
  core::Model model = corvalith::testing::steel_model();
  const std::vector<double> xs = {0.0, 5.0, 11.0, 16.0};
  for (std::size_t i = 0; i < xs.size(); ++i)
    corvalith::testing::add_node(model, static_cast<core::Id>(i + 1), xs[i], 0.0);
  for (core::Id id = 1; id <= 3; ++id) corvalith::testing::add_member(model, id, id, id + 1);
  corvalith::testing::add_support(model, 1, true, true, true);
  corvalith::testing::add_support(model, 2, false, true, false);
  corvalith::testing::add_support(model, 3, false, true, false);
  corvalith::testing::add_support(model, 4, true, true, true);
  core::LoadCase& settlement = corvalith::testing::add_load_case(model, 1, "Settlement");
  settlement.support_displacements[1] = core::SupportDisplacement{-0.01235, -0.02346, 0.01235};
  settlement.support_displacements[4] = core::SupportDisplacement{0.01111, -0.02222, -0.03333};
  return model;
}

// A 6 m cantilever of two members whose second has a long label, under its own load at the tip.
core::Model cantilever(std::string label) {
  core::Model model = corvalith::testing::steel_model();
  for (core::Id id = 1; id <= 3; ++id) corvalith::testing::add_node(model, id, 3.0 * static_cast<double>(id - 1), 0.0);
  corvalith::testing::add_member(model, 1, 1, 2).label = "Root segment";
  corvalith::testing::add_member(model, 2, 2, 3).label = std::move(label);
  corvalith::testing::add_support(model, 1, true, true, true);
  corvalith::testing::add_load_case(model, 1, "Platform load");
  corvalith::testing::add_nodal_load(model, 1, 1, 3, 0.0, -8e3);
  return model;
}

::testing::AssertionResult texts_on_page_and_readable(const std::string& svg, double width, double height,
                                                      const std::vector<std::string>& clear) {
  const std::vector<PlacedText> texts = placed_texts(svg);
  const std::vector<PlacedText> title = placed_texts(testing::group_text(svg, "title-block"));
  // The title block's frame, 40 px in from the sides, from 122 px to 40 px above the bottom edge.
  const PlacedText frame{40.0, width - 40.0, height - 122.0, height - 40.0, 0.0, "", "title block"};
  for (const PlacedText& t : texts) {
    const bool in_title = std::any_of(title.begin(), title.end(), [&](const PlacedText& u) {
      return u.text == t.text && u.left == t.left && u.top == t.top;
    });
    if (t.left < -0.005 || t.right > width + 0.005 || t.top < -0.005 || t.bottom > height + 0.005) {
      return ::testing::AssertionFailure()
             << t.text << " spans x " << t.left << " to " << t.right << ", y " << t.top << " to " << t.bottom;
    }
    if (in_title && t.size < 6.0) return ::testing::AssertionFailure() << t.text << " is set in " << t.size << " px";
    if (!in_title && frame.overlaps(t)) return ::testing::AssertionFailure() << t.text << " lies in the title block";
  }
  // The last text of each name: a reaction's value comes after the same number in the diagram.
  for (const std::string& name : clear) {
    const auto found = std::find_if(texts.rbegin(), texts.rend(), [&](const PlacedText& t) { return t.text == name; });
    if (found == texts.rend()) return ::testing::AssertionFailure() << "no text " << name;
    for (const PlacedText& other : texts) {
      if (&other != &*found && found->overlaps(other)) {
        return ::testing::AssertionFailure() << name << " overlaps " << other.text;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Each value that a drawing shows lies on the page, outside the title block, and the texts that had to
// move to get there cover no other text (texts left in their own places may touch).
TEST(PageBounds, MovedTextsLieOnThePageAndOnNoOtherText) {
  struct Case {
    const char* what;
    core::Model model;
    std::optional<InternalForce> force;
    std::vector<std::pair<double, double>> pages;
    std::vector<std::string> clear;
  };
  std::string long_label = "Eaves beam between grid lines C and D, level +5";
  long_label.resize(46);
  const std::vector<Case> cases = {
      {"reactions above a low page",
       overhang_beam(),
       std::nullopt,
       {{1200, 200}, {10000, 200}},
       {"20.00 kN", "10.00 kN", "30.00 kN"}},
      {"a moment reaction and a member label beside the right edge",
       pitched_portal(),
       InternalForce::M,
       {{240, 10000}},
       {"Right column"}},
      {"a long member label", pitched_portal(long_label), InternalForce::M, {{1200, 850}}, {long_label}},
      {"a long member label on the smallest page", cantilever(long_label), InternalForce::M, {{240, 200}}, {}},
      {"a label of 80 characters that fits the page",
       cantilever("Cantilever tip segment of the loading platform, grid line C between axes 4 and 5"),
       InternalForce::M,
       {{400, 250}, {240, 200}},
       {}},
      {"diagram labels above the title block of a low wide page", tower(), InternalForce::M, {{2000, 200}}, {}},
      {"two settlement labels, shrunk and centred on the page",
       three_span_beam(),
       std::nullopt,
       {{300, 300}},
       {"Δx = -12.35 mm, Δy = -23.46 mm, Δθ = 12.35 mrad", "Δx = 11.11 mm, Δy = -22.22 mm, Δθ = -33.33 mrad"}},
      {"settlement labels on the smallest page", three_span_beam(), std::nullopt, {{240, 200}}, {}},
      {"every small page", pitched_portal(), InternalForce::M, {{240, 200}, {10000, 200}, {1200, 200}}, {}},
  };
  for (const Case& c : cases) {
    const analysis::CaseResult result = testing::static_result(c.model);
    for (const auto& [width, height] : c.pages) {
      DrawingOptions options;
      options.project_name = "Page bounds";
      options.title = "Load case 1";
      options.load_case = 1;
      options.reactions = true;
      options.force_diagram = c.force;
      options.width = width;
      options.height = height;
      const std::string svg = draw_model_svg(c.model, &result, {}, options);
      EXPECT_TRUE(texts_on_page_and_readable(svg, width, height, c.clear))
          << c.what << ", " << width << " x " << height;
    }
  }
}

// The moment reaction of the right base, written after the label of its column, finds a place of its own.
TEST(PageBounds, AMomentReactionBesideTheEdgeStaysReadable) {
  const core::Model model = pitched_portal();
  const analysis::CaseResult result = testing::static_result(model);
  DrawingOptions options;
  options.force_diagram = InternalForce::M;
  options.reactions = true;
  options.width = 240;
  options.height = 10000;
  const std::string svg = draw_model_svg(model, &result, {}, options);
  const std::vector<PlacedText> texts = placed_texts(testing::group_text(svg, "reactions"));
  const auto moment =
      std::find_if(texts.rbegin(), texts.rend(), [](const PlacedText& t) { return t.text.ends_with(" kN·m"); });
  ASSERT_NE(moment, texts.rend()) << svg;
  EXPECT_TRUE(texts_on_page_and_readable(svg, 240, 10000, {moment->text})) << svg;
}

// The extent of the arrows that precede texts in the group: each reaction's shaft and head, then its value.
std::vector<std::pair<PlacedText, PlacedText>> arrows_and_labels(const std::string& group) {
  std::vector<std::pair<PlacedText, PlacedText>> out;
  const std::regex arrow(
      R"re(<line x1="([^"]*)" y1="([^"]*)" x2="([^"]*)" y2="([^"]*)"[^>]*/>\n<polygon points="([^"]*)"[^>]*/>\n(<text[^\n]*</text>))re");
  for (auto m = std::sregex_iterator(group.begin(), group.end(), arrow); m != std::sregex_iterator(); ++m) {
    PlacedText extent{std::min(std::stod((*m)[1]), std::stod((*m)[3])),
                      std::max(std::stod((*m)[1]), std::stod((*m)[3])),
                      std::min(std::stod((*m)[2]), std::stod((*m)[4])),
                      std::max(std::stod((*m)[2]), std::stod((*m)[4])),
                      0.0,
                      "",
                      "arrow"};
    const std::string points = (*m)[5];
    const std::regex point(R"re(([-0-9.]+),([-0-9.]+))re");
    for (auto q = std::sregex_iterator(points.begin(), points.end(), point); q != std::sregex_iterator(); ++q) {
      extent.left = std::min(extent.left, std::stod((*q)[1]));
      extent.right = std::max(extent.right, std::stod((*q)[1]));
      extent.top = std::min(extent.top, std::stod((*q)[2]));
      extent.bottom = std::max(extent.bottom, std::stod((*q)[2]));
    }
    out.emplace_back(extent, placed_texts((*m)[6]).at(0));
  }
  return out;
}

// A reaction below a low page has its arrow's tail and value in the title block; the value that moves
// up out of it stops short of the arrow's head instead of lying on the arrow.
TEST(PageBounds, AReactionValueMovedOutOfTheTitleBlockMissesItsArrow) {
  struct Case {
    const char* what;
    core::Model model;
  };
  const std::vector<Case> cases = {{"portal frame", testing::portal_frame()}, {"overhanging beam", overhang_beam()}};
  for (const Case& c : cases) {
    const analysis::CaseResult result = testing::static_result(c.model);
    for (const double width : {240.0, 300.0, 640.0, 1200.0, 10000.0}) {
      DrawingOptions options;
      options.load_case = 1;
      options.reactions = true;
      options.width = width;
      options.height = 200;
      const std::string svg = draw_model_svg(c.model, &result, {}, options);
      const auto reactions = arrows_and_labels(testing::group_text(svg, "reactions"));
      ASSERT_FALSE(reactions.empty()) << svg;
      for (const auto& [arrow, label] : reactions) {
        EXPECT_FALSE(arrow.overlaps(label))
            << c.what << ", " << width << " px: " << label.text << " at x " << label.left << " to " << label.right
            << ", y " << label.top << " to " << label.bottom << "; arrow y " << arrow.top << " to " << arrow.bottom;
      }
    }
  }
}

// The shafts (lines) of a group's arrows and arcs (polylines), as segments.
std::vector<std::array<Point, 2>> shafts(const std::string& group) {
  std::vector<std::array<Point, 2>> out;
  const std::regex line(R"re(<line x1="([^"]*)" y1="([^"]*)" x2="([^"]*)" y2="([^"]*)")re");
  for (auto m = std::sregex_iterator(group.begin(), group.end(), line); m != std::sregex_iterator(); ++m) {
    out.push_back({Point{std::stod((*m)[1]), std::stod((*m)[2])}, Point{std::stod((*m)[3]), std::stod((*m)[4])}});
  }
  const std::regex polyline(R"re(<polyline points="([^"]*)")re");
  const std::regex point(R"re(([-0-9.]+),([-0-9.]+))re");
  for (auto m = std::sregex_iterator(group.begin(), group.end(), polyline); m != std::sregex_iterator(); ++m) {
    const std::string points = (*m)[1];
    std::optional<Point> last;
    for (auto q = std::sregex_iterator(points.begin(), points.end(), point); q != std::sregex_iterator(); ++q) {
      const Point p{std::stod((*q)[1]), std::stod((*q)[2])};
      if (last) out.push_back({*last, p});
      last = p;
    }
  }
  return out;
}

// Whether the segment passes through the inside of the text's box (clipped against it, Liang–Barsky).
bool crosses(const std::array<Point, 2>& s, const PlacedText& t) {
  double low = 0.0;
  double high = 1.0;
  const double dx = s[1].x - s[0].x;
  const double dy = s[1].y - s[0].y;
  for (const auto& [p, q] :
       {std::pair{-dx, s[0].x - t.left}, {dx, t.right - s[0].x}, {-dy, s[0].y - t.top}, {dy, t.bottom - s[0].y}}) {
    if (p == 0.0) {
      if (q <= 0.0) return false;
      continue;
    }
    const double r = q / p;
    if (p < 0.0)
      low = std::max(low, r);
    else
      high = std::min(high, r);
    if (low >= high) return false;
  }
  return true;
}

// Each labelled symbol of a group (an arrow: line and head; an arc: polyline and head) with its value.
std::vector<std::pair<std::vector<std::array<Point, 2>>, PlacedText>> symbols_and_values(const std::string& group) {
  std::vector<std::pair<std::vector<std::array<Point, 2>>, PlacedText>> out;
  const std::regex labelled(R"re((<(?:line|polyline) [^\n]*/>)\n<polygon [^\n]*/>\n(<text[^\n]*</text>))re");
  for (auto m = std::sregex_iterator(group.begin(), group.end(), labelled); m != std::sregex_iterator(); ++m) {
    out.emplace_back(shafts((*m)[1]), placed_texts((*m)[2]).at(0));
  }
  return out;
}

// A value that had to move to lie on the page goes off its own arrow's shaft or arc, and where a place
// clear of every symbol exists, off the others too: a line through its digits makes it unreadable, and
// its own arrow's line reads as part of the number. On the pitched portal at 300 x 300 the horizontal
// reactions lay across their own shafts, and at 300 x 600 a moment reaction across its support's arrow.
TEST(PageBounds, NoValueLiesOnTheShaftOfItsArrowOrArc) {
  struct Case {
    const char* what;
    core::Model model;
  };
  const std::vector<Case> cases = {{"pitched portal", pitched_portal()},
                                   {"portal frame", testing::portal_frame()},
                                   {"overhanging beam", overhang_beam()},
                                   {"tower", tower()}};
  const auto where = [](const PlacedText& text) {
    std::ostringstream out;
    out << text.text << " at x " << text.left << " to " << text.right << ", y " << text.top << " to " << text.bottom;
    return out.str();
  };
  for (const Case& c : cases) {
    const analysis::CaseResult result = testing::static_result(c.model);
    for (const auto& [width, height] : std::vector<std::pair<double, double>>{
             {240, 200}, {300, 300}, {300, 600}, {400, 250}, {640, 480}, {2000, 200}}) {
      for (const std::optional<InternalForce> force :
           {std::optional<InternalForce>{}, std::optional{InternalForce::M}}) {
        DrawingOptions options;
        options.load_case = 1;
        options.reactions = true;
        options.force_diagram = force;
        options.width = width;
        options.height = height;
        const std::string svg = draw_model_svg(c.model, &result, {}, options);
        const std::string context = std::string(c.what) + ", " + format_svg_number(width) + " x " +
                                    format_svg_number(height) + (force ? ", M" : "");
        for (const char* id : {"loads", "reactions"}) {
          for (const auto& [own, value] : symbols_and_values(testing::group_text(svg, id))) {
            for (const auto& shaft : own) EXPECT_FALSE(crosses(shaft, value)) << context << ": " << where(value);
          }
        }
        if (std::string_view(c.what) != "pitched portal" || width != 300) continue;
        std::vector<std::array<Point, 2>> every = shafts(testing::group_text(svg, "reactions"));
        const std::vector<std::array<Point, 2>> loads = shafts(testing::group_text(svg, "loads"));
        every.insert(every.end(), loads.begin(), loads.end());
        for (const PlacedText& value : placed_texts(testing::group_text(svg, "reactions"))) {
          for (const auto& shaft : every) EXPECT_FALSE(crosses(shaft, value)) << context << ": " << where(value);
        }
      }
    }
  }
}

// A project name of `count` characters: words of a few letters, or the one character given.
std::string project_name(std::size_t count, std::string_view character = "") {
  std::string name;
  for (std::size_t i = 0; i < count; ++i) name += character.empty() ? (i % 6 == 5 ? " " : "x") : std::string(character);
  return name;
}

TEST(PageBounds, TitleBlockTextsAreNeverBelowSixPixels) {
  const core::Model model = testing::portal_frame();
  const analysis::CaseResult result = testing::static_result(model);
  const std::vector<std::string> names = {"Portal frame", project_name(140), project_name(400), project_name(200, "Ü"),
                                          project_name(100, "€")};
  for (const std::string& name : names) {
    for (const auto& [width, height] : kPages) {
      DrawingOptions options;
      options.project_name = name;
      options.title = "Load case 1 Dead, first-order analysis with every load of the case";
      options.force_diagram = InternalForce::M;
      options.width = width;
      options.height = height;
      const std::string svg = draw_model_svg(model, &result, {}, options);
      const std::vector<PlacedText> title = placed_texts(testing::group_text(svg, "title-block"));
      ASSERT_EQ(title.size(), 6u) << svg;
      const std::string where =
          std::to_string(name.size()) + " bytes, " + std::to_string(width) + " x " + std::to_string(height);
      for (const PlacedText& t : title) {
        EXPECT_GE(t.size, 6.0) << t.text << ", " << where;
        EXPECT_GE(t.left, 50.0 - 0.005) << t.text << ", " << where;
        EXPECT_LE(t.right, width - 50.0 + 0.005) << t.text << ", " << where;
        EXPECT_TRUE(core::is_valid_utf8(t.text)) << where;
      }
      // A cut name or title is the start of the text, cut after a whole character.
      for (const auto& [placed, given] : {std::pair{title[0], name}, {title[1], options.title}}) {
        if (placed.text == given) continue;
        ASSERT_TRUE(placed.text.ends_with("…")) << placed.text << ", " << where;
        EXPECT_TRUE(given.starts_with(placed.text.substr(0, placed.text.size() - std::string_view("…").size())))
            << placed.text << ", " << where;
      }
      // Each row's start text ends at least 10 px before its end text begins.
      EXPECT_LE(title[0].right + 10.0, title[4].left + 0.01) << where;
      EXPECT_LE(title[1].right + 10.0, title[5].left + 0.01) << where;
    }
  }
}

TEST(PageBounds, ALongProjectNameShrinksWithTheRevisionThenIsCutBesideIt) {
  const core::Model model = testing::portal_frame();
  struct Case {
    std::size_t characters;
    bool cut;
  };
  for (const Case& c : {Case{140, false}, Case{400, true}}) {
    DrawingOptions options;
    options.project_name = project_name(c.characters);
    const std::vector<PlacedText> title =
        placed_texts(testing::group_text(draw_model_svg(model, nullptr, {}, options), "title-block"));
    ASSERT_EQ(title.size(), 6u);
    const PlacedText& name = title[0];
    const PlacedText& revision = title[4];
    EXPECT_EQ(revision.text, "Model revision " + std::to_string(model.revision));
    EXPECT_LE(name.right + 10.0, revision.left + 0.01) << c.characters;
    if (c.cut) {
      // Both at the smallest size would still not fit: the revision stays whole beside the cut name.
      EXPECT_EQ(revision.size, 6.0);
      EXPECT_EQ(name.size, 6.0);
      EXPECT_TRUE(name.text.ends_with("…")) << name.text;
      EXPECT_GT(name.text.size(), 200u) << name.text;
    } else {
      // Where both stay readable they shrink together, by one factor.
      EXPECT_EQ(name.text, options.project_name);
      EXPECT_LT(revision.size, 10.0);
      EXPECT_NEAR(name.size / 15.0, revision.size / 10.0, 0.01 / 10.0) << c.characters;
      EXPECT_GT(revision.size, 6.0);
    }
  }
}

}  // namespace
}  // namespace corvalith::drawing
