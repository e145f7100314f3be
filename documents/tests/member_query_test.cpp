// The member query: station positions and refusals, a simply supported beam, and its failures.

#include "corvalith/documents/member_query.hpp"
#include "member_query_internal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corvalith/documents/json_text.hpp"

namespace corvalith::documents {
namespace {

// Checks the query that analyses a project file and reports one member at chosen stations. The
// station tests call the position function directly, for sampling, tolerance and refusal texts.
// The others run the whole query on small project files in this folder and read the document, the
// status and the messages: a beam checked against closed formulas, the choice of theory and
// combination, and the ways a run can fail. Changing one of those project files changes the
// numbers expected here.
const std::string kData = CORVALITH_SOURCE_DIR "/documents/tests/data/";

TEST(StationPositions, SamplesAndPositionsInRequestOrder) {
  struct Case {
    std::string name;
    StationRequest request;
    double length;
    std::vector<double> expected;
  };
  // Samples spread evenly and include both ends, so fewer than two are raised to two. The flag on
  // positions marks them as fractions of the length: 0.5 of 6 gives 3. A position 1e-9 outside is
  // moved onto the end itself, and repeated or unordered positions are kept as asked.
  const std::vector<Case> cases = {
      {"two samples", StationSamples{2}, 6.0, {0.0, 6.0}},
      {"samples raised to two", StationSamples{0}, 6.0, {0.0, 6.0}},
      {"three samples", StationSamples{3}, 7.0, {0.0, 3.5, 7.0}},
      {"normalized", StationPositions{{0.5}, true}, 6.0, {3.0}},
      {"just beyond the end", StationPositions{{6.0 + 1e-9}, false}, 6.0, {6.0}},
      {"just before the start", StationPositions{{-1e-9}, false}, 6.0, {0.0}},
      {"repeated and unordered", StationPositions{{4.0, 1.0, 4.0}, false}, 6.0, {4.0, 1.0, 4.0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto stations = station_positions(test.request, test.length);
    ASSERT_TRUE(stations.has_value()) << stations.error();
    EXPECT_EQ(*stations, test.expected);
  }
}

TEST(StationPositions, ElevenSamplesEndExactlyAtTheLength) {
  const auto stations = station_positions(StationSamples{11}, 6.0);
  ASSERT_TRUE(stations.has_value());
  ASSERT_EQ(stations->size(), 11u);
  // The index is multiplied by the length before dividing, and the comparison is exact. For i = 3
  // that is 18 / 10 = 1.8, while 3 times 0.6 would give a slightly smaller double.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ((*stations)[i], (static_cast<double>(i) * 6.0) / 10.0);
  EXPECT_EQ(stations->back(), 6.0);
  // Too many samples are cut to 1000, whereas a list of more than 1000 positions is refused.
  EXPECT_EQ(station_positions(StationSamples{5000}, 1.0)->size(), 1000u);
}

TEST(StationPositions, RefusalTexts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    StationRequest request;
    double length;
    std::string text;
  };
  // One bad position refuses the whole request, and the text names that one: 1.2, not the valid
  // 1.0 before it. Fractions are reported against 0 to 1 without a unit. -1e-7 is already too far
  // out, though -1e-9 is accepted above. NaN compares false with any bound, so a range check has
  // to be written to refuse it.
  const std::vector<Case> cases = {
      {StationPositions{{}, false}, 6.0, "give 1 to 1000 positions"},
      {StationPositions{std::vector<double>(1001, 1.0), false}, 6.0, "give 1 to 1000 positions"},
      {StationPositions{{6.1}, false}, 6.0, "position 6.1 is outside the member (0 to 6 m)"},
      {StationPositions{{1.0, 1.2}, true}, 6.0, "position 1.2 is outside the member (0 to 1)"},
      {StationPositions{{-1e-7}, false}, 7.25, "position -0.0000001 is outside the member (0 to 7.25 m)"},
      {StationPositions{{nan}, true}, 6.0, "position NaN is outside the member (0 to 1)"},
      {StationPositions{{0.0}, false}, nan, "position 0 is outside the member (0 to NaN m)"},
  };
  for (const Case& test : cases) {
    const auto stations = station_positions(test.request, test.length);
    ASSERT_FALSE(stations.has_value());
    EXPECT_EQ(stations.error(), test.text);
  }
}

// Leaves case, combination and theory unset, so the query falls back on the first active case and
// the project's own theory. The default samples give the eleven stations expected below.
MemberQueryArgs query(core::Id member, StationRequest stations = StationSamples{}) {
  MemberQueryArgs args;
  args.member = member;
  args.stations = std::move(stations);
  return args;
}

TEST(RunQueryMember, SimplySupportedBeamStationsAndExtremes) {
  // 4 m span, EI = 2e7 N·m², 10 kN/m downward.
  const double q = 10000.0, length = 4.0, ei = 2e7;
  // Nothing is named in the query, so the case reported below, number 1, is the default choice.
  const CommandOutput output = run_query_member(kData + "simply_supported_beam.json", query(1));
  ASSERT_EQ(output.status, 0) << output.document.dump();
  EXPECT_TRUE(output.messages.empty());
  const nlohmann::json& doc = output.document;
  EXPECT_EQ(doc["status"], "success");
  EXPECT_EQ(doc["analysis_type"], "linear_static_2d");
  EXPECT_EQ(doc["model_revision"], 9u);  // one change per loaded entity
  EXPECT_EQ(doc["load_case_id"], 1u);
  EXPECT_EQ(doc["load_case_name"], "Dead");
  EXPECT_FALSE(doc.contains("source"));
  EXPECT_FALSE(doc.contains("load_combination_id"));
  EXPECT_EQ(doc["member"], 1u);
  EXPECT_EQ(doc["start_node"], 1u);
  EXPECT_EQ(doc["end_node"], 2u);
  EXPECT_EQ(doc["length"], 4.0);
  EXPECT_EQ(doc["internal_force_convention"], "N_tension_positive; M_positive_compresses_local_+y; V_equals_dM_dx");

  const nlohmann::json& stations = doc["stations"];
  ASSERT_EQ(stations.size(), 11u);
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const nlohmann::json& s = stations[i];
    const double x = s["x"].get<double>();
    SCOPED_TRACE(x);
    EXPECT_DOUBLE_EQ(s["x_normalized"].get<double>(), x / length);
    // Closed form for uniform load on simple supports, negative because the beam sags. At x = 2 it
    // gives -10000 · 2 · 40 / 4.8e8, about -0.00167 m, the same as the 5qL⁴/384EI used for the
    // extreme further down.
    const double w = -q * x * (length * length * length - 2.0 * length * x * x + x * x * x) / (24.0 * ei);
    // Sagging moment is positive: 20000 N·m at midspan. The shear on the next line is its
    // derivative, as the convention string says, and runs from 20000 N to -20000 N.
    EXPECT_NEAR(s["m"].get<double>(), q * x * (length - x) / 2.0, 1e-7);
    EXPECT_NEAR(s["v"].get<double>(), q * (length / 2.0 - x), 1e-7);
    EXPECT_NEAR(s["n"].get<double>(), 0.0, 1e-7);
    EXPECT_NEAR(s["local"]["v"].get<double>(), w, 1e-12);
    EXPECT_NEAR(s["local"]["u"].get<double>(), 0.0, 1e-12);
    // The beam lies along the global x axis, so local and global displacements must agree.
    EXPECT_NEAR(s["global"]["uy"].get<double>(), w, 1e-12);
    EXPECT_NEAR(s["global"]["ux"].get<double>(), 0.0, 1e-12);
    EXPECT_EQ(s["position"][0].get<double>(), x);
    EXPECT_EQ(s["position"][1].get<double>(), 0.0);
  }
  EXPECT_EQ(stations[10]["x"], 4.0);

  const nlohmann::json& extrema = doc["extrema"];
  EXPECT_NEAR(extrema["m"]["max"]["value"].get<double>(), q * length * length / 8.0, 1e-7);
  EXPECT_NEAR(extrema["m"]["max"]["x"].get<double>(), 2.0, 1e-9);
  EXPECT_NEAR(extrema["deflection"]["max"]["value"].get<double>(), -5.0 * q * std::pow(length, 4) / (384.0 * ei),
              1e-12);
  EXPECT_NEAR(extrema["deflection"]["max_from_chord"]["x"].get<double>(), 2.0, 1e-6);
  // Shear changes sign once, at midspan, where the moment peaks.
  ASSERT_EQ(doc["zero_crossings"]["v"].size(), 1u);
  EXPECT_NEAR(doc["zero_crossings"]["v"][0].get<double>(), 2.0, 1e-9);
  // An axial force of zero along the whole beam is not a crossing, so the list stays empty.
  EXPECT_TRUE(doc["zero_crossings"]["n"].empty());
}

TEST(RunQueryMember, PositionsAndTheoryFromTheRequestOrTheProject) {
  const CommandOutput midspan =
      run_query_member(kData + "simply_supported_beam.json", query(1, StationPositions{{0.5}, true}));
  ASSERT_EQ(midspan.status, 0);
  ASSERT_EQ(midspan.document["stations"].size(), 1u);
  EXPECT_EQ(midspan.document["stations"][0]["x"], 2.0);
  EXPECT_EQ(midspan.document["stations"][0]["x_normalized"], 0.5);

  // The request names no theory, so the setting in the project file decides; the next query shows
  // that a theory in the request wins over it.
  const CommandOutput project_order = run_query_member(kData + "second_order_beam.json", query(1));
  EXPECT_EQ(project_order.document["analysis_type"], "second_order_static_2d") << project_order.document.dump();
  MemberQueryArgs first = query(1);
  first.cases.theory = core::AnalysisOrder::FirstOrder;
  EXPECT_EQ(run_query_member(kData + "second_order_beam.json", first).document["analysis_type"], "linear_static_2d");
}

TEST(RunQueryMember, CombinationKeysStandAtTheTopLevel) {
  MemberQueryArgs args = query(1, StationSamples{2});
  // The stored name is `Twice axial`; names are matched here without regard to letter case too.
  args.cases.combination = "twice axial";
  const CommandOutput output = run_query_member(kData + "pinned_column.json", args);
  ASSERT_EQ(output.status, 0) << output.document.dump();
  EXPECT_EQ(output.document["load_combination_id"], 1u);
  EXPECT_EQ(output.document["load_combination_name"], "Twice axial");
  EXPECT_FALSE(output.document.contains("load_case_id"));
  // Tension is positive, so the compressed column shows a negative force.
  EXPECT_NEAR(output.document["stations"][0]["n"].get<double>(), -200000.0, 1e-6);
}

TEST(RunQueryMember, FailureRoads) {
  // `analysis_known` tells whether the project could be loaded: without it the analysis type and
  // the revision are null. Status 1 stands for a model that fails validation, 2 for an unreadable
  // file or a request that cannot be met.
  struct Case {
    std::string name;
    std::string file;
    MemberQueryArgs args;
    int status;
    bool analysis_known;
    std::string error_prefix;
  };
  MemberQueryArgs both = query(1);
  both.cases.case_name = "Axial";
  both.cases.combination = "1";
  const std::vector<Case> cases = {
      {"missing file", "does_not_exist.json", query(1), 2, false, "cannot read "},
      {"missing member", "simply_supported_beam.json", query(99), 2, true, "no member has ID 99"},
      {"no active case", "no_active_case.json", query(1), 2, true, "the project has no active load case"},
      {"both named", "pinned_column.json", both, 2, true, "name either --case or --combination, not both"},
      {"validation", "invalid_member.json", query(1), 1, true, "model validation failed with "},
      {"outside", "simply_supported_beam.json", query(1, StationPositions{{4.1}, false}), 2, true,
       "position 4.1 is outside the member (0 to 4 m)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const CommandOutput output = run_query_member(kData + test.file, test.args);
    EXPECT_EQ(output.status, test.status);
    const nlohmann::json& doc = output.document;
    EXPECT_EQ(doc["status"], "failed");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and leaves the rest of the text, such as a path or a count, open.
    EXPECT_EQ(doc["error"].get<std::string>().rfind(test.error_prefix, 0), 0u) << doc["error"];
    EXPECT_EQ(doc["analysis_type"].is_null(), !test.analysis_known);
    EXPECT_EQ(doc["model_revision"].is_null(), !test.analysis_known);
    // A failed document still has its station list, empty, but leaves out the member, its extremes
    // and its zero crossings.
    EXPECT_TRUE(doc["stations"].is_array() && doc["stations"].empty());
    EXPECT_FALSE(doc.contains("member") || doc.contains("extrema") || doc.contains("zero_crossings"));
    // Messages follow the same rule as error_lines: the error text stands alone when there are no
    // diagnostics, otherwise there is one message per diagnostic.
    if (doc["diagnostics"].empty()) {
      EXPECT_EQ(output.messages, std::vector<std::string>{"error: " + doc["error"].get<std::string>()});
    } else {
      EXPECT_EQ(output.messages.size(), doc["diagnostics"].size());
    }
  }
}

}  // namespace
}  // namespace corvalith::documents
