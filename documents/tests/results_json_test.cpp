// The analysis document byte for byte, full and summary, with gathered warnings and row fields.

#include "corvalith/documents/results_json.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "corvalith/documents/json_text.hpp"
#include "corvalith/testing/files.hpp"
#include "corvalith/testing/model_builder.hpp"
#include "json_text_internal.hpp"
#include "results_json_internal.hpp"

namespace corvalith::documents {
namespace {

using analysis::CaseResult;

// Checks how analysis results become JSON at three depths: whole documents against golden files,
// the list of gathered warnings, and single rows as compact text. The fixtures are filled in by
// hand and no solver runs, so the expected text depends on the serialization alone. The beam
// result is returned by value, so a test can change its copy without touching another test. Keys
// in the expected strings stand in alphabetical order because nlohmann::json keeps its objects
// sorted.
core::Diagnostic warning(std::optional<core::EntityRef> subject, std::string message) {
  return core::Diagnostic{subject, std::move(message), core::Severity::Warning, core::DiagnosticCode::Fem101};
}

// A 2 m beam on a pin (node 1) and a roller (node 2) under 1 kN/m, with round numbers.
CaseResult small_beam_result() {
  CaseResult result;
  // The end rotations agree with the deflection polynomial below: its slope -0.001 + 0.001·x is
  // -0.001 at x 0 and 0.001 at x 2.
  result.displacements.insert_or_assign(1, analysis::NodalDisplacement{0.0, 0.0, -0.001});
  result.displacements.insert_or_assign(2, analysis::NodalDisplacement{0.0, 0.0, 0.001});
  // Half of 1 kN/m over 2 m gives 1000 N at each support. An unset optional marks a component the
  // support does not restrain, and the negative zero is there to show that its sign reaches the
  // text.
  result.reactions[1] = analysis::NodalReaction{-0.0, 1000.0, std::nullopt};
  result.reactions[2] = analysis::NodalReaction{std::nullopt, 1000.0, std::nullopt};
  analysis::MemberEndForces forces;
  forces.local = {0.0, 1000.0, 0.0, 0.0, 1000.0, 0.0};
  // The end shear is -1000 while the local end force is +1000: an internal force changes sign
  // between the two ends, a force acting on the member does not.
  forces.start = analysis::InternalForces{-0.0, 1000.0, -0.0};
  forces.end = analysis::InternalForces{0.0, -1000.0, 0.0};
  result.member_end_forces.insert_or_assign(1, forces);
  analysis::MemberDiagrams diagrams;
  diagrams.n = fem::polynomial_single_piece({0.0}, 2.0);
  // Coefficients run from the constant term upwards, so shear is 1000 - 1000·x, falling from 1000
  // to -1000. The moment 1000·x - 500·x² is its integral: 500 at x 1 and back to 0 at x 2.
  diagrams.v = fem::polynomial_single_piece({1000.0, -1000.0}, 2.0);
  diagrams.m = fem::polynomial_single_piece({0.0, 1000.0, -500.0}, 2.0);
  diagrams.length = 2.0;
  result.member_diagrams.insert_or_assign(1, diagrams);
  analysis::MemberResult member;
  member.deflection = fem::polynomial_single_piece({0.0, -0.001, 0.0005}, 2.0);  // -0.0005 at x 1
  member.length = 2.0;
  result.member_results.insert_or_assign(1, member);
  result.equilibrium.moment_reference = {1.0, 0.0};
  result.equilibrium.relative_force = 1.25e-17;
  result.equilibrium.moment_divisor = 4000.0;
  return result;
}

using corvalith::testing::load_case;

core::Model small_beam_model() {
  core::Model model;
  model.revision = 3;
  // The id must equal the key used in results.results, since the row takes its name from the model
  // by that id.
  model.load_cases[1] = load_case(1, "Dead");
  return model;
}

using corvalith::testing::read_file;

TEST(AnalysisResultsDocument, FullDocumentLayoutByteForByte) {
  analysis::AnalysisResults results;
  results.results[1] = small_beam_result();
  const std::string text =
      pretty_json(analysis_results_document(small_beam_model(), core::AnalysisOrder::FirstOrder, results, false));
  // The golden file ends with a newline and pretty_json's text does not, so one is added before
  // the exact comparison.
  EXPECT_EQ(text + "\n", read_file(CORVALITH_SOURCE_DIR "/documents/tests/data/small_beam_full.golden.json"));
}

TEST(AnalysisResultsDocument, SummaryDocumentLayoutByteForByte) {
  analysis::AnalysisResults results;
  results.results[1] = small_beam_result();
  const std::string text =
      pretty_json(analysis_results_document(small_beam_model(), core::AnalysisOrder::FirstOrder, results, true));
  EXPECT_EQ(text + "\n", read_file(CORVALITH_SOURCE_DIR "/documents/tests/data/small_beam_summary.golden.json"));
}

TEST(AnalysisResultsDocument, WarningsAreGatheredOnceInFirstOrder) {
  const core::EntityRef node3{core::EntityKind::Node, 3};
  const core::EntityRef node4{core::EntityKind::Node, 4};
  analysis::AnalysisResults results;
  // Three cases repeat the same two warnings, one of them without a subject, so that repeats
  // across cases have to collapse.
  for (core::Id id : {1, 2, 3}) results.results[id].warnings = {warning(node3, "unused"), warning(std::nullopt, "b")};
  results.results[2].warnings.push_back(warning(node4, "unused"));  // another subject
  // The trailing space makes this a different message, so it is kept, while "b" is dropped as
  // already seen.
  results.combination_results[1].warnings = {warning(node3, "unused "), warning(std::nullopt, "b")};
  // Load cases come before combinations. Case 1 gives the first two entries, case 2 adds the one
  // on node 4, case 3 adds nothing, and the combination adds the last.
  const std::vector<core::Diagnostic> expected = {warning(node3, "unused"), warning(std::nullopt, "b"),
                                                  warning(node4, "unused"), warning(node3, "unused ")};
  EXPECT_EQ(gathered_warnings(results), expected);
  const nlohmann::json doc = analysis_results_document(core::Model{}, core::AnalysisOrder::FirstOrder, results, false);
  // An assertion that stops the test, because the next line indexes the third entry.
  ASSERT_EQ(doc["diagnostics"].size(), 4u);
  EXPECT_EQ(doc["diagnostics"][2]["entity"]["id"], 4u);
}

TEST(AnalysisResultsDocument, RowsCarryIdsNamesAndFactorsInBothDetails) {
  core::Model model;
  model.load_cases[2] = load_case(2, "Live");
  core::LoadCombination uls;
  uls.id = 5;
  uls.name = "ULS";
  // Case 2 is listed before case 1 on purpose: the row must keep this order and not sort by id.
  // Case 1 is not in the model, yet its factor is still written.
  uls.factors = {{2, 1.5}, {1, 1.35}};
  model.load_combinations[5] = uls;
  analysis::AnalysisResults results;
  results.results[2] = CaseResult{};
  results.results[9] = CaseResult{};  // no such load case in the model
  results.combination_results[5] = CaseResult{};
  // The model has no combination 6 either; its row must still appear, with null for both name and
  // factors.
  results.combination_results[6] = CaseResult{};
  for (bool summary : {false, true}) {
    SCOPED_TRACE(summary);
    const nlohmann::json doc = analysis_results_document(model, core::AnalysisOrder::SecondOrder, results, summary);
    EXPECT_EQ(doc["detail"], summary ? "summary" : "full");
    EXPECT_EQ(doc["status"], "success");
    EXPECT_EQ(doc["analysis_type"], "second_order_static_2d");
    EXPECT_FALSE(doc.contains("error"));
    ASSERT_EQ(doc["results"].size(), 2u);
    EXPECT_EQ(doc["results"][0]["load_case_id"], 2u);
    EXPECT_EQ(doc["results"][0]["load_case_name"], "Live");
    EXPECT_TRUE(doc["results"][1]["load_case_name"].is_null());
    ASSERT_EQ(doc["combination_results"].size(), 2u);
    EXPECT_EQ(compact_json(doc["combination_results"][0]["factors"]),
              "[{\"factor\":1.5,\"load_case_id\":2},{\"factor\":1.35,\"load_case_id\":1}]");
    EXPECT_EQ(doc["combination_results"][0]["load_combination_name"], "ULS");
    EXPECT_TRUE(doc["combination_results"][1]["factors"].is_null());
    EXPECT_TRUE(doc["combination_results"][1]["load_combination_name"].is_null());
    // The two details exclude each other here: full rows carry the displacements, summary rows the
    // governing picks.
    EXPECT_EQ(doc["results"][0].contains("displacements"), !summary);
    EXPECT_EQ(doc["results"][0].contains("governing"), summary);
  }
  // Without combinations the key must stay and hold an empty array, so a reader can loop over it
  // without testing for null.
  results.combination_results.clear();
  const nlohmann::json cases_only = analysis_results_document(model, core::AnalysisOrder::FirstOrder, results, false);
  EXPECT_TRUE(cases_only["combination_results"].is_array());
  EXPECT_TRUE(cases_only["combination_results"].empty());
}

TEST(CaseResultJson, MissingComponentsSecondOrderAndNonFiniteValues) {
  CaseResult result = small_beam_result();
  // The member diagrams stay, so member 1 keeps its extrema row and just the deflection in it
  // turns null.
  result.member_results.clear();
  // JSON has no infinity or NaN, so the infinite residual here and the NaN below must both come
  // out as null.
  result.second_order = analysis::SecondOrderInfo{2e-9, std::numeric_limits<double>::infinity(), 7, 4};
  result.equilibrium.algebraic_relative = std::numeric_limits<double>::quiet_NaN();
  result.displacements.insert_or_assign(3, analysis::NodalDisplacement{0.001, -0.002, std::nullopt});  // a truss node
  const nlohmann::json body = case_result_json(result);
  EXPECT_EQ(compact_json(body["displacements"][2]), "{\"node\":3,\"rz\":null,\"ux\":0.001,\"uy\":-0.002}");
  EXPECT_EQ(compact_json(body["reactions"][0]), "{\"mz\":null,\"node\":1,\"rx\":-0.0,\"ry\":1000.0}");
  EXPECT_EQ(compact_json(body["second_order"]),
            "{\"displacement_change\":2e-9,\"iterations\":7,\"member_subdivisions\":4,\"residual\":null}");
  EXPECT_TRUE(body["equilibrium"]["algebraic_relative"].is_null());
  // The fixture sets this divisor to 4000, so its absence shows that it is left out of the
  // document and not merely unset.
  EXPECT_FALSE(body["equilibrium"].contains("moment_divisor"));
  EXPECT_TRUE(body["member_extrema"][0]["deflection"].is_null());
  // A first-order result keeps the key with a null value.
  EXPECT_TRUE(case_result_json(small_beam_result())["second_order"].is_null());
}

}  // namespace
}  // namespace corvalith::documents
