// Each chapter of the report: its headings, tables, alignments and the sentences it may claim.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "chapters/analysis.hpp"
#include "chapters/buckling.hpp"
#include "chapters/conventions.hpp"
#include "chapters/key_results.hpp"
#include "chapters/loads.hpp"
#include "chapters/model.hpp"
#include "chapters/results.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "report_fixtures.hpp"

namespace corvalith::report {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The text with the five entities of xml_escape read back.
std::string unescaped(std::string text) {
  // The ampersand entity comes last so that nothing is decoded twice: "&amp;lt;" must become the
  // text "&lt;" and not "<".
  const std::vector<std::pair<std::string, std::string>> entities = {
      {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    // The search resumes behind the character just put in, so a restored "&" is never read as the
    // start of another entity.
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// The run texts of a body, in order, unescaped.
std::vector<std::string> texts(const std::string& xml) {
  // Empty runs are kept as empty strings, so an empty table cell still holds its place in the
  // lists that has_run compares. Runs without the preserve attribute are not collected.
  std::vector<std::string> out;
  const std::string open = "<w:t xml:space=\"preserve\">";
  for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const std::size_t begin = at + open.size();
    out.push_back(unescaped(xml.substr(begin, xml.find("</w:t>", begin) - begin)));
  }
  return out;
}

// True when `needle` occurs in `hay` as a contiguous run of texts.
::testing::AssertionResult has_run(const std::vector<std::string>& hay, const std::vector<std::string>& needle) {
  // Adding the needle's size on the left avoids an unsigned subtraction that would wrap when the
  // needle is longer than the text list. An empty needle matches at once if this loop is entered.
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i))) {
      return ::testing::AssertionSuccess();
    }
  }
  // The failure message carries all the texts, so a mismatch can be read from the test log.
  std::string joined;
  for (const std::string& t : hay) joined += "|" + t;
  return ::testing::AssertionFailure() << "not found in " << joined;
}

// The alignment ("left" or "right") of every table cell, as (text, alignment) in order.
std::vector<std::pair<std::string, std::string>> cell_alignments(const std::string& xml) {
  // This relies on each alignment tag standing before the text of its own cell. Paragraphs without
  // an alignment tag, such as headings and body text, yield no pair.
  std::vector<std::pair<std::string, std::string>> out;
  const std::string jc = "<w:jc w:val=\"";
  const std::string open = "<w:t xml:space=\"preserve\">";
  for (std::size_t at = xml.find(jc); at != std::string::npos; at = xml.find(jc, at + 1)) {
    const std::size_t value = at + jc.size();
    const std::size_t text = xml.find(open, value) + open.size();
    out.emplace_back(unescaped(xml.substr(text, xml.find("</w:t>", text) - text)),
                     xml.substr(value, xml.find('"', value) - value));
  }
  return out;
}

// The context refers to the model and units of the fixture, so a test may change them first and
// then call context(). Figures are off, so the chapters can be checked by their text and tables
// alone. Load case 1 of the cantilever is named "Dead", and its nodes appear as A and N2.
struct Fixture {
  core::Model model = test_support::cantilever();
  core::UnitSettings units;
  DocumentBody body;
  ReportMedia media;
  ReportContext context() const { return ReportContext{"Frame", model, units, drawing::Theme::Color, false}; }
};

TEST(ChapterResults, TitlesAndTheEquilibriumTable) {
  Fixture f;
  // A name of blanks counts as no name, so the title is the bare number, just as for load case 9,
  // which is not in the model. The name "  ULS  " is trimmed before it is quoted.
  f.model.load_cases[4] = core::LoadCase{4, "   ", "", std::nullopt, true, false, core::kStandardGravity, {}, 0.0};
  f.model.load_combinations[2] = core::LoadCombination{2, "  ULS  ", "", {}, 0.0};
  using analysis::ResultSourceKind;
  EXPECT_EQ(result_set_title(f.model, {ResultSourceKind::LoadCase, 4}), "Load case 4");
  EXPECT_EQ(result_set_title(f.model, {ResultSourceKind::LoadCase, 9}), "Load case 9");
  EXPECT_EQ(result_set_title(f.model, {ResultSourceKind::LoadCombination, 2}), "Load combination 2 \"ULS\"");

  // The result is built by hand to reach values a normal analysis would hardly give. Forces are
  // held in newtons and shown in kilonewtons, so 2.4e-7 appears as 2.400e-10 and the moment -2500
  // as -2.500e0. Negative zero keeps its sign in the table.
  analysis::CaseResult result;
  result.source = {ResultSourceKind::LoadCase, 1};
  result.order = core::AnalysisOrder::SecondOrder;
  result.second_order = analysis::SecondOrderInfo{0.0, 0.0, 7, 4};
  result.equilibrium.force_x = 2.4e-7;
  result.equilibrium.force_y = -0.0;
  result.equilibrium.moment_z = -2500.0;
  // A NaN residual must end in FAILED. Comparisons with NaN are false, so a check written as
  // "fails if greater than the tolerance" would let it pass.
  result.equilibrium.relative_force = std::numeric_limits<double>::quiet_NaN();
  // The missing rotation must appear as a dash and not as zero, while the displacements turn from
  // metres into millimetres: -0.0025 becomes -2.500.
  result.displacements.insert_or_assign(2, analysis::NodalDisplacement{0.001, -0.0025, std::nullopt});
  ASSERT_TRUE(chapter_results(f.body, f.media, f.context(), result));
  const std::vector<std::string> t = texts(f.body.xml);
  EXPECT_EQ(t[0], "Results: Load case 1 \"Dead\"");
  EXPECT_EQ(t[1],
            "Second-order analysis (P-\u0394 and P-\u03B4), converged in 7 iterations with 4 internal parts per frame "
            "member.");
  EXPECT_TRUE(has_run(
      t, {"Check", "Value", "\u03A3Fx residual [kN]", "2.400e-10", "\u03A3Fy residual [kN]", "-0.000e0",
          "\u03A3Mz residual [kN\u00B7m]", "-2.500e0", "Relative force residual", "NaN", "Relative moment residual",
          "0.000e0", "Relative algebraic residual", "0.000e0", "Tolerance", "1e-8", "Result", "FAILED"}));
  // Like every table of the chapter: the names left, the values (and their header) right.
  const auto cells = cell_alignments(f.body.xml);
  const auto check = std::find(cells.begin(), cells.end(), std::pair<std::string, std::string>{"Check", "left"});
  // The table has nine rows of two cells, the header and eight checks, hence 18. The assertion
  // also stops the test when "Check" was not found, before the iterator is indexed past the end.
  ASSERT_GE(cells.end() - check, 18);
  for (std::ptrdiff_t row = 0; row < 9; ++row) {
    EXPECT_EQ(check[2 * row].second, "left") << check[2 * row].first;
    EXPECT_EQ(check[2 * row + 1].second, "right") << check[2 * row + 1].first;
  }
  // Figures off: the Drawings heading stands alone.
  EXPECT_TRUE(has_run(t, {"Drawings", "Nodal displacements", "Node", "ux [mm]", "uy [mm]", "rz [mrad]", "N2", "1.000",
                          "-2.500", "\u2014"}));
  // No supports: only the sum row.
  EXPECT_TRUE(has_run(t, {"Support reactions", "Node", "Rx [kN]", "Ry [kN]", "Mz [kN\u00B7m]", "\u03A3", "0.000",
                          "0.000", "", "Member end forces"}));
  EXPECT_EQ(t.back(),
            "Extremes are taken from the exact piecewise-polynomial diagrams along each member; x is measured from the "
            "member's start node.");
}

// Here the numbers come from a real analysis. The tip load of 10 kN on a 4 m cantilever gives a
// support force of 10 kN and a moment of 10 × 4 = 40 kN·m.
TEST(ChapterResults, ARealResultPassesAndListsItsTables) {
  Fixture f;
  const analysis::AnalysisResults results = test_support::analysed(f.model);
  // The count is asserted first, so that a missing result is reported as a failed check and not as
  // an exception from at(1).
  ASSERT_EQ(results.results.size(), 1u);
  ASSERT_TRUE(chapter_results(f.body, f.media, f.context(), results.results.at(1)));
  const std::vector<std::string> t = texts(f.body.xml);
  EXPECT_EQ(t[1], "First-order linear elastic analysis.");
  EXPECT_TRUE(has_run(t, {"Result", "passed"}));
  // The sum row repeats the force totals but leaves the moment cell empty.
  EXPECT_TRUE(has_run(t, {"A", "0.000", "10.000", "40.000", "\u03A3", "0.000", "10.000", ""}));
  EXPECT_TRUE(has_run(t, {"Member", "N min [kN]", "N max [kN]", "V min [kN]", "V max [kN]", "M min [kN\u00B7m]",
                          "at x [m]", "M max [kN\u00B7m]", "at x [m]"}));
}

TEST(ChapterKeyResults, LargestMagnitudesAndTies) {
  Fixture f;
  // Two result sets with the same largest |M|: the later one governs.
  analysis::CaseResult a;
  a.source = {analysis::ResultSourceKind::LoadCase, 1};
  analysis::MemberDiagrams hogging;
  // The polynomial is -5000 + 2500·x over 4 m, so it runs from -5000 at the start to +5000 at the
  // end and both extremes have the same magnitude. The reported value keeps its sign.
  hogging.m = fem::polynomial_single_piece({-5000.0, 2500.0}, 4.0);  // -5 .. +5 kN·m
  a.member_diagrams.insert_or_assign(1, hogging);
  // The resultant takes only the two forces: √(3000² + 4000²) = 5000, equal to node 2, whose
  // missing components count as zero. If the moment of 1.0 entered, node 1 would be slightly
  // larger and would win instead of the later node.
  a.reactions[1] = analysis::NodalReaction{3000.0, 4000.0, 1.0};
  a.reactions[2] = analysis::NodalReaction{std::nullopt, 5000.0, std::nullopt};
  // The copy has the same diagrams, which makes the tie between the sets exact. Clearing its
  // reactions leaves the first set as the only source of a support reaction.
  analysis::CaseResult b = a;
  b.source = {analysis::ResultSourceKind::LoadCombination, 7};
  b.reactions.clear();
  f.model.nodes[2].label = "Tip";

  const auto m = result_key_value(KeyQuantity::BendingMoment, a, f.model, core::LengthUnit::Meter);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->value, -5000.0);  // the minimum first, the equal maximum does not replace it
  EXPECT_EQ(m->location, "member M1 at x = 0.000 m");
  const auto r = result_key_value(KeyQuantity::SupportReaction, a, f.model, core::LengthUnit::Meter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value, 5000.0);
  EXPECT_EQ(r->location, "node Tip");  // equal resultants: the later node
  // A quantity the result does not contain gives an empty optional, not zero. In the table below
  // it is shown as a dash.
  EXPECT_FALSE(result_key_value(KeyQuantity::Displacement, a, f.model, core::LengthUnit::Meter));
  EXPECT_FALSE(result_key_value(KeyQuantity::SupportReaction, b, f.model, core::LengthUnit::Meter));

  // Two tie rules meet here: inside one result the first extreme is kept, but between results the
  // later one replaces an equal value. The moment is therefore credited to load combination 7.
  chapter_key_results(f.body, f.context(), {&a, &b});
  const std::vector<std::string> t = texts(f.body.xml);
  EXPECT_TRUE(
      has_run(t, {"Largest bending moment M", "-5.00 kN\u00B7m", "member M1 at x = 0.000 m", "Load combination 7"}));
  EXPECT_TRUE(has_run(t, {"Largest support reaction", "5.00 kN", "node Tip", "Load case 1 \"Dead\""}));
  EXPECT_TRUE(has_run(t, {"Result", "u max [mm]", "|M| max [kN\u00B7m]", "|V| max [kN]", "|N| max [kN]", "R max [kN]",
                          "Load case 1 \"Dead\"", "\u2014", "-5.00", "\u2014", "\u2014", "5.00"}));
  // The widths 2409 and 1445 belong to the column weights 5 and 3 out of a total of 20.
  EXPECT_THAT(f.body.xml, HasSubstr("<w:gridCol w:w=\"2409\"/><w:gridCol w:w=\"1445\"/>"));

  // Without results the chapter writes neither heading nor contents entry, so the report does not
  // list an empty chapter.
  DocumentBody empty;
  chapter_key_results(empty, f.context(), {});
  EXPECT_TRUE(empty.xml.empty());
  EXPECT_TRUE(empty.contents.empty());
}

TEST(ChapterAnalysis, SettingsWarningsAndTheEquilibriumNote) {
  Fixture f;
  f.model.analysis.order = core::AnalysisOrder::SecondOrder;
  // The equilibrium values are left at their defaults, which count as passed. The warnings are
  // given in the order FEM103, FEM101 to show that the chapter sorts them by code.
  analysis::CaseResult passed;
  passed.source = {analysis::ResultSourceKind::LoadCase, 1};
  passed.warnings = {core::Diagnostic{std::nullopt, "b", core::Severity::Warning, core::DiagnosticCode::Fem103},
                     core::Diagnostic{std::nullopt, "a", core::Severity::Warning, core::DiagnosticCode::Fem101}};
  analysis::CaseResult failed = passed;
  failed.source = {analysis::ResultSourceKind::LoadCombination, 3};
  // A relative residual of 1.0 lies far above the tolerance of 1e-8, so this result fails the
  // check.
  failed.equilibrium.relative_force = 1.0;

  chapter_analysis(f.body, f.context(), {&passed}, {&passed}, 0, 0);
  std::vector<std::string> t = texts(f.body.xml);
  EXPECT_TRUE(
      has_run(t, {"Analysis", "Theory: ", "Second-order elastic (P-\u0394 and P-\u03B4)", "Second-order parameter",
                  "Value", "Maximum iterations", "50", "Displacement tolerance (relative)", "1e-8",
                  "Residual tolerance (relative)", "1e-8", "Internal parts per frame member", "4"}));
  EXPECT_THAT(f.body.xml, HasSubstr(">Each result passed the post-solve equilibrium check"));
  EXPECT_TRUE(has_run(t, {"Model warnings", "WARNING FEM101: a", "WARNING FEM103: b"}));

  // A failed check is never reported as passed.
  DocumentBody body;
  // Three results in all and two current ones match the outdated count of 1; the buckling count of
  // 2 is passed on its own. The failed result must be named in a warning paragraph. Both current
  // results carry the same two warnings, and each is expected once directly below the heading.
  chapter_analysis(body, f.context(), {&passed, &failed, &failed}, {&passed, &failed}, 1, 2);
  EXPECT_THAT(body.xml, Not(HasSubstr("Each result passed")));
  EXPECT_THAT(body.xml, HasSubstr("<w:pStyle w:val=\"Warning\"/></w:pPr><w:r><w:t xml:space=\"preserve\">The "
                                  "post-solve equilibrium check"));
  EXPECT_THAT(body.xml, HasSubstr("failed for: Load combination 3."));
  t = texts(body.xml);
  EXPECT_TRUE(has_run(t, {"1 result(s) belong to an earlier model revision and are not reported.",
                          "2 buckling result(s) belong to an earlier model revision and are not reported.",
                          "Model warnings", "WARNING FEM101: a", "WARNING FEM103: b"}));

  DocumentBody first_order;
  f.model.analysis.order = core::AnalysisOrder::FirstOrder;
  // The lists are empty although the fixture has a load case, which is the state of a report made
  // before any analysis.
  chapter_analysis(first_order, f.context(), {}, {}, 0, 0);
  t = texts(first_order.xml);
  // Nothing was reported, so no check ran: neither passed nor failed is claimed.
  EXPECT_THAT(first_order.xml, Not(HasSubstr("equilibrium check")));
  EXPECT_TRUE(has_run(t, {"Theory: ", "First-order linear elastic"}));
  EXPECT_THAT(first_order.xml, Not(HasSubstr("Second-order parameter")));
  EXPECT_TRUE(has_run(t, {"Model warnings", "Validation reported no warnings."}));
}

TEST(ChapterModel, TablesAndTexts) {
  Fixture f;
  // Millimetres are chosen so that a length printed without conversion would show: the 4 m span
  // must read 4000.000.
  f.units.length = core::LengthUnit::Millimeter;
  f.units.force = core::ForceUnit::Kilonewton;
  // The modulus is held in pascals and shown in megapascals, so 2.1e11 becomes 210000.
  f.model.materials[2] = core::Material{2, "Steel", 2.1e11, 0.3, 7850.0, 1.2e-5, std::nullopt};
  f.model.members[1].releases.start_moment = true;
  core::Member truss = f.model.members[1];
  truss.id = 2;
  truss.member_type = core::MemberKind::Truss2d;
  // Section 9 does not exist in the model, so the member table falls back to the bare number where
  // member 1 shows the name "Box". A truss member shows "pinned (truss)" in place of its releases,
  // although the copied start release is still set.
  truss.section_id = 9;
  f.model.members[2] = truss;
  // The stiffness 5e6 N/m equals 5 kN/mm in the chosen units, and the support angle of 0.5 rad is
  // shown as 28.6 degrees. A component that is neither fixed nor sprung reads "free".
  core::Support spring{true, false, false, {0.0, 5e6, 0.0}, 0.5};
  f.model.supports[2] = spring;
  ASSERT_TRUE(chapter_model(f.body, f.media, f.context()));
  const std::vector<std::string> t = texts(f.body.xml);
  EXPECT_TRUE(has_run(t, {"Object", "Count", "Nodes", "2", "Members", "2", "Supports", "2", "Materials", "2",
                          "Cross-sections", "1", "Load cases", "1", "Load combinations", "0"}));
  EXPECT_THAT(t, ::testing::Contains("The structure spans 4000.000 \u00D7 0.000 mm (X \u00D7 Y)."));
  EXPECT_TRUE(has_run(t, {"2 Steel", "210000", "0.300", "7850", "1.20e-5"}));
  EXPECT_TRUE(has_run(t, {"1 Box", "\u2014", "100", "\u2014", "10000"}));
  EXPECT_TRUE(has_run(t, {"M1", "A", "N2", "4000.000", "Frame", "Box", "Steel", "M / \u2014"}));
  EXPECT_TRUE(has_run(t, {"M2", "A", "N2", "4000.000", "Truss", "9", "Steel", "pinned (truss)"}));
  EXPECT_TRUE(has_run(t, {"N2", "fixed", "spring 5 kN/mm", "free", "28.6"}));
  EXPECT_EQ(release_text(true, true, true), "NVM");
  EXPECT_EQ(release_text(false, false, false), "\u2014");
  // A stiffness that is not positive counts as no spring, so the -1.0 in the vertical direction
  // reads "free". The rotational spring is converted from 2.5e7 to 25000 kN·m/rad and keeps metres
  // even though lengths are shown in millimetres.
  core::Support rotational{false, false, false, {0.0, -1.0, 2.5e7}, 0.0};
  EXPECT_EQ(support_text(rotational, SupportComponent::Rz, f.units), "spring 25000 kN\u00B7m/rad");
  EXPECT_EQ(support_text(rotational, SupportComponent::Uy, f.units), "free");
}

// Tables keep their header rows when there is nothing to list, but the sentence on the overall
// size is dropped, since without nodes there is no extent to state.
TEST(ChapterModel, AnEmptyModelHasHeadersAndTheSupportWarning) {
  Fixture f;
  f.model = core::Model{};
  ASSERT_TRUE(chapter_model(f.body, f.media, f.context()));
  const std::vector<std::string> t = texts(f.body.xml);
  // The materials heading follows directly after the node header, which proves that no data row
  // was written between them.
  EXPECT_TRUE(has_run(t, {"Nodes", "Node", "X [m]", "Y [m]", "Materials"}));
  EXPECT_THAT(t, Not(::testing::Contains(::testing::StartsWith("The structure spans"))));
  EXPECT_THAT(t, Not(::testing::Contains("Member profiles")));
  EXPECT_EQ(t.back(), "The model has no supports.");
}

TEST(ChapterLoads, LoadTextsAndCombinations) {
  Fixture f;
  const core::UnitSettings& u = f.units;
  // The helper wraps a load in a member load with fixed ids and returns its three cells: kind,
  // direction system and values.
  const auto cells = [&](core::MemberLoadKind kind, core::CoordinateSystem system = core::CoordinateSystem::Global) {
    return member_load_cells(core::MemberLoad{1, 1, 1, system, kind}, u);
  };
  using V = std::vector<std::string>;
  // A zero component is left out as long as the other one is not zero. When both are zero, both
  // are written, so that the cell never ends up empty.
  EXPECT_EQ(cells(core::UniformLoad{0.0, -10000.0}), (V{"Uniform", "global", "qy = -10.000 kN/m"}));
  EXPECT_EQ(cells(core::UniformLoad{0.0, 0.0}, core::CoordinateSystem::Local),
            (V{"Uniform", "local", "qx = 0.000 kN/m, qy = 0.000 kN/m"}));
  // For a varying load the component qx is printed although it is zero at both ends.
  EXPECT_EQ(
      cells(core::LinearlyVaryingLoad{0.0, 4.0, 0.0, -5000.0, 0.0, -10000.0}, core::CoordinateSystem::GlobalProjected),
      (V{"Linearly varying", "global, projected",
         "from 0.000 m to 4.000 m: qx = 0.000 kN/m \u2192 0.000 kN/m, qy = -5.000 kN/m \u2192 -10.000 kN/m"}));
  EXPECT_EQ(cells(core::PartialUniformLoad{1.0, 2.5, 500.0, 0.0}),
            (V{"Partial uniform", "global", "from 1.000 m to 2.500 m: qx = 0.500 kN/m"}));
  EXPECT_EQ(cells(core::ConcentratedForceLoad{2.0, 0.0, -12000.0}),
            (V{"Point force", "global", "at 2.000 m: Fy = -12.000 kN"}));
  // Moments and temperature loads have no direction to refer to, so the system cell holds a dash
  // even though the helper passes a global system.
  EXPECT_EQ(cells(core::ConcentratedMomentLoad{1.0, 3000.0}),
            (V{"Point moment", "\u2014", "at 1.000 m: Mz = 3.000 kN\u00B7m"}));
  EXPECT_EQ(cells(core::ThermalLoad{20.0, 5.0}),
            (V{"Temperature", "\u2014", "\u0394T = 20.00 K, \u0394T_gradient = 5.00 K"}));
  // NaN differs from zero and must stay visible. Dropping it like a zero component would hide a
  // broken input value.
  EXPECT_EQ(component_list_text("Fx", "Fy", std::nan(""), 0.0, [](double v) { return std::to_string(v); }), "Fx = nan");

  // This case is inactive, includes self-weight and has a negative sway, so one case reaches the
  // optional sentences and the settlement table together.
  f.model.load_cases[2] = core::LoadCase{2, "Q", "", core::LoadCategory::Live, false, true, {0.0, -9.81}, {}, -0.005};
  f.model.load_cases[2].support_displacements[1] = core::SupportDisplacement{0.0, -0.01, 0.002};
  // The combination refers to load case 9, which the model lacks. Its term is kept as "LC9"
  // without a name, and the factor 1.0 is written as "1" without trailing zeros.
  f.model.load_combinations[1] = core::LoadCombination{1, "ULS", "main", {{1, 1.35}, {2, 1.5}, {9, 1.0}}, 0.005};
  EXPECT_EQ(combination_terms_text(f.model.load_combinations[1].factors, f.model),
            (V{"1.35 \u00D7 LC1 Dead", "1.5 \u00D7 LC2 Q", "1 \u00D7 LC9"}));
  ASSERT_TRUE(chapter_loads(f.body, f.media, f.context()));
  const std::vector<std::string> t = texts(f.body.xml);
  EXPECT_TRUE(has_run(t, {"Load case", "Category", "Active", "Self-weight", "Description", "1 Dead", "\u2014", "yes",
                          "no", "", "2 Q", "Live", "no", "yes", ""}));
  // The heading of load case 2 must follow the nodal load table at once: a case without
  // self-weight, settlements or sway gets no sentence about them.
  EXPECT_TRUE(has_run(t, {"Load case 1 Dead", "Nodal loads", "Node", "Fx [kN]", "Fy [kN]", "Mz [kN\u00B7m]", "N2",
                          "0.000", "-10.000", "0.000", "Load case 2 Q"}));
  EXPECT_TRUE(has_run(t, {"Load case 2 Q", "Self-weight is included with gravity (0.000, -9.810) m/s\u00B2.",
                          "Support settlements", "Node", "ux [mm]", "uy [mm]", "rz [mrad]", "A", "0.000", "-10.000",
                          "2.000", "Global sway imperfection \u03C6 = -0.005 rad."}));
  // The terms are joined with plus signs into one cell, and the sway of the combination is added
  // after a semicolon because it is not a load case term.
  EXPECT_TRUE(has_run(t, {"Load combinations", "Combination", "Definition", "Description", "1 ULS",
                          "1.35 \u00D7 LC1 Dead + 1.5 \u00D7 LC2 Q + 1 \u00D7 LC9; sway \u03C6 = 0.005", "main"}));
}

// Both results come from hand-built data. The factors are written with four significant digits and
// without trailing zeros: 45.678 becomes 45.68, 123.456 becomes 123.5 and 9.1 stays 9.1.
TEST(ChapterBuckling, FactorsAndResultsWithoutModes) {
  Fixture f;
  analysis::BucklingResult with_modes;
  with_modes.source = {analysis::ResultSourceKind::LoadCase, 1};
  with_modes.member_subdivisions = 4;
  // The factors are deliberately out of order. The modes are numbered as they are stored, so the
  // chapter must not sort them.
  for (const double factor : {45.678, 9.1, 123.456}) with_modes.modes.push_back({factor, {}, {}, 3.2e-13});
  // An empty mode list is a valid outcome and not a failure: the chapter writes a sentence where
  // the table would stand. Combination 2 is not in the model, so its title is the number alone.
  analysis::BucklingResult without;
  without.source = {analysis::ResultSourceKind::LoadCombination, 2};
  ASSERT_TRUE(chapter_buckling(f.body, f.media, f.context(), {&without, &with_modes}));
  const std::vector<std::string> t = texts(f.body.xml);
  EXPECT_TRUE(
      has_run(t, {"Load combination 2", "No member is in compression: no critical load factor exists.",
                  "Load case 1 \"Dead\"", "Mode", "\u03B1_cr", "Relative residual", "1", "45.68", "3.20e-13", "2",
                  "9.1", "3.20e-13", "3", "123.5", "3.20e-13", "Computed with 4 internal parts per frame member."}));
  // Two results are written but only one contents entry appears, so the title of each result is
  // set below level 1.
  EXPECT_EQ(f.body.contents.size(), 1u);
  EXPECT_TRUE(f.media.files.empty());
}

// The units sentence has to be the last text of the chapter. As render_report_docx writes this
// chapter last, it also ends the report.
TEST(ChapterConventions, UnitsLine) {
  DocumentBody body;
  chapter_conventions(body, core::UnitSettings{});
  EXPECT_EQ(texts(body.xml).back(),
            "Units: length m, section dimensions mm, force kN, moment kN\u00B7m, distributed load kN/m, stress MPa, "
            "displacement mm, rotation mrad, area cm\u00B2, second moment of area cm\u2074.");
}

}  // namespace
}  // namespace corvalith::report
