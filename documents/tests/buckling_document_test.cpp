// The buckling documents: exact layouts, modes against closed forms, counts that prove a list complete.

#include "corvalith/documents/buckling_document.hpp"
#include "buckling_document_internal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis_testing/rounding_kept_buckling.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/fem/linearised_buckling.hpp"
#include "corvalith/io/project_loader.hpp"
#include "corvalith/testing/model_builder.hpp"
#include "json_text_internal.hpp"

namespace corvalith::documents {
namespace {

const std::string kData = CORVALITH_SOURCE_DIR "/documents/tests/data/";

TEST(BucklingErrorDocument, LayoutByteForByte) {
  const CommandOutput output = buckling_error_document(std::nullopt, {}, "cannot read x.json: gone", 2);
  EXPECT_EQ(output.status, 2);
  EXPECT_EQ(output.messages, std::vector<std::string>{"error: cannot read x.json: gone"});
  EXPECT_EQ(pretty_json(output.document),
            "{\n"
            "  \"analysis_type\": \"elastic_buckling_2d\",\n"
            "  \"diagnostics\": [],\n"
            "  \"error\": \"cannot read x.json: gone\",\n"
            "  \"model_revision\": null,\n"
            "  \"modes\": [],\n"
            "  \"note\": \"Mode displacements are normalized (largest nodal translation 1) and dimensionless; the "
            "modes belong to the perfect structure.\",\n"
            "  \"schema_version\": 1,\n"
            "  \"sign_conventions\": \"global_right_handed_xy_ccw_positive\",\n"
            "  \"status\": \"failed\",\n"
            "  \"units\": {\n"
            "    \"angle\": \"rad\",\n"
            "    \"force\": \"N\",\n"
            "    \"length\": \"m\",\n"
            "    \"moment\": \"N*m\"\n"
            "  }\n"
            "}");
}

TEST(BucklingResultDocument, ModesAreNumberedAndNonFiniteValuesAreNull) {
  core::Model model;
  model.revision = 2;
  analysis::BucklingResult result;
  result.source = analysis::ResultSource{analysis::ResultSourceKind::LoadCombination, 4};  // not in the model
  result.member_subdivisions = 0;
  result.reference_axial_forces = {{1, -1000.0}, {3, 250.5}};
  analysis::BucklingMode first;
  first.load_factor = 12.5;
  first.residual = 1e-12;
  first.displacements.insert_or_assign(1, analysis::NodalDisplacement{1.0, -0.0, std::nullopt});
  analysis::BucklingMode second;
  second.load_factor = std::numeric_limits<double>::infinity();
  second.residual = std::numeric_limits<double>::quiet_NaN();
  result.modes = {first, second};
  const nlohmann::json doc = buckling_result_document(model, result);
  EXPECT_EQ(compact_json(doc["modes"]),
            "[{\"displacements\":[{\"node\":1,\"rz\":null,\"ux\":1.0,\"uy\":-0.0}],\"load_factor\":12.5,\"mode\":1,"
            "\"residual\":1e-12},{\"displacements\":[],\"load_factor\":null,\"mode\":2,\"residual\":null}]");
  EXPECT_EQ(compact_json(doc["reference_axial_forces"]), "[{\"member\":1,\"n\":-1000.0},{\"member\":3,\"n\":250.5}]");
  EXPECT_EQ(compact_json(doc["source"]), "{\"load_combination_id\":4,\"load_combination_name\":null}");
  EXPECT_EQ(doc["member_subdivisions"], 0u);
  EXPECT_EQ(doc["model_revision"], 2u);
  EXPECT_EQ(doc["status"], "success");
}

// Pinned column of 5 m, EI = 2e7 N·m², 100 kN of compression in load case 1.
const double kEulerFactor = std::numbers::pi * std::numbers::pi * 2e7 / 25.0 / 100000.0;

TEST(RunBuckling, PinnedColumnMatchesTheEulerLoad) {
  const CommandOutput output = run_buckling(kData + "pinned_column.json", CaseArgs{}, 3);
  ASSERT_EQ(output.status, 0) << output.document.dump();
  EXPECT_TRUE(output.messages.empty());
  const nlohmann::json& doc = output.document;
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"analysis_type", "diagnostics", "member_subdivisions", "model_revision",
                                            "modes", "note", "reference_axial_forces", "schema_version",
                                            "sign_conventions", "source", "status", "units"}));
  EXPECT_EQ(compact_json(doc["source"]), "{\"load_case_id\":1,\"load_case_name\":\"Axial\"}");
  EXPECT_EQ(doc["member_subdivisions"], 8u);
  // Loading counts one change per entity (12) and one for the analysis settings.
  EXPECT_EQ(doc["model_revision"], 13u);
  ASSERT_EQ(doc["reference_axial_forces"].size(), 1u);
  EXPECT_NEAR(doc["reference_axial_forces"][0]["n"].get<double>(), -100000.0, 1e-6);

  const nlohmann::json& modes = doc["modes"];
  ASSERT_EQ(modes.size(), 3u);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    EXPECT_EQ(modes[i]["mode"], i + 1);
    const double k = static_cast<double>(i + 1);
    // The n-th mode of a pinned column needs n² times the Euler load.
    EXPECT_NEAR(modes[i]["load_factor"].get<double>() / (k * k * kEulerFactor), 1.0, 1e-2);
    if (i > 0) {
      EXPECT_GT(modes[i]["load_factor"].get<double>(), modes[i - 1]["load_factor"].get<double>());
    }
    // Only the model's own two nodes, each with all three components.
    ASSERT_EQ(modes[i]["displacements"].size(), 2u);
    EXPECT_EQ(modes[i]["displacements"][1]["node"], 2u);
    EXPECT_TRUE(modes[i]["displacements"][0]["rz"].is_number());
  }
  EXPECT_NEAR(modes[0]["load_factor"].get<double>() / kEulerFactor, 1.0, 1e-4);
}

// Stiffnesses ten orders apart (a soft spring beside a stocky section): asked for 12 modes, a
// whole-space search can meet a pair at 5.61e6 whose residual drowns in rounding, which must not
// vouch for it. The reference is a 60-digit dense solve of the same pencil.
// A pencil whose rounding breaks a whole-space search's basis (its one positive value gets a
// negative quotient): asked for one mode, the answer must not be "success" with no mode; the
// lowest is 5.87e6.
struct RoundedPencil {
  const char* file;
  double lowest;  // from a 60-digit dense solve of the same pencil
};

constexpr RoundedPencil kRoundedPencils[] = {{"rounding_residual.json", 4878636.38368},
                                             {"broken_basis.json", 5868081.52631}};

// The critical factors of combination 1 about its reference state with every axial force taken
// as computed, rounding or not: the pencil in which these files set their traps.
std::vector<double> pencil_factors(const std::string& path, std::size_t modes) {
  auto project = io::load_project(path);
  if (!project) return {};
  std::vector<double> found;
  for (const fem::BucklingEigenpair& pair : analysis_testing::rounding_kept_eigenpairs(project->model, 1, modes))
    found.push_back(pair.critical_factor);
  return found;
}

TEST(RunBuckling, ResidualsLostInRoundingDoNotVouchForAFactor) {
  for (const RoundedPencil pencil : kRoundedPencils) {
    for (const std::size_t modes : {1u, 3u, 12u, 100u}) {
      const std::vector<double> found = pencil_factors(kData + pencil.file, modes);
      ASSERT_FALSE(found.empty()) << pencil.file << ", " << modes;
      EXPECT_NEAR(found[0] / pencil.lowest, 1.0, 1e-5) << pencil.file << ", " << modes;
      for (std::size_t i = 1; i < found.size(); ++i) EXPECT_GT(found[i], found[i - 1]) << modes;
    }
  }
}

// Those pencils are made of compression at the rounding level of the loads: the document has
// no mode for any number asked, and its note says why.
TEST(RunBuckling, CompressionAtTheRoundingLevelGivesNoMode) {
  CaseArgs combination;
  combination.combination = "1";
  for (const RoundedPencil pencil : kRoundedPencils) {
    for (const std::size_t modes : {1u, 3u, 12u, 100u}) {
      const CommandOutput output = run_buckling(kData + pencil.file, combination, modes);
      ASSERT_EQ(output.status, 0) << output.document.dump();
      EXPECT_TRUE(output.document["modes"].empty()) << pencil.file << ", " << modes;
      const std::string note = output.document["note"].get<std::string>();
      EXPECT_NE(note.find("lie at the rounding level of the reference state's forces"), std::string::npos) << note;
    }
  }
}

// A brace in compression beside a column under a tension of 2.8e19 N: the brace's 9500 N are
// 3.4e-16 of the loads, below the last digit the solve carries (its true force is 9375 N).
// Every count of modes gives the same answer, no mode, and says why.
TEST(RunBuckling, CompressionBelowThePrecisionOfTheLoadsGivesNoModeForAnyCount) {
  CaseArgs combination;
  combination.combination = "1";
  const std::string path = kData + "tension_beside_brace.json";
  auto project = io::load_project(path);
  ASSERT_TRUE(project.has_value());
  for (const std::uint32_t modes : {1u, 2u, 3u, 6u, 12u, 100u}) {
    SCOPED_TRACE(modes);
    const CommandOutput output = run_buckling(path, combination, modes);
    ASSERT_EQ(output.status, 0) << output.document.dump();
    EXPECT_TRUE(output.document["modes"].empty());
    EXPECT_EQ(output.document["note"],
              "Mode displacements are normalized (largest nodal translation 1) and dimensionless; the modes belong to "
              "the perfect structure. Compressive axial forces up to 9.500e3 N lie at the rounding level of the "
              "reference state's forces (2.767e19 N) and count as zero: no member is in compression.");
    auto result = analysis::analyze_buckling(project->model, analysis::ResultSourceKind::LoadCombination, 1, modes);
    ASSERT_TRUE(result.has_value());
    // No compression: K_g is a sum of tension terms, so not one positive factor exists.
    EXPECT_EQ(result->factor_count.count, 0u);
    EXPECT_FALSE(result->factor_count.below.has_value());
    ASSERT_TRUE(result->rounded_compression.has_value());
    EXPECT_NEAR(result->rounded_compression->largest, 9500.476, 1e-3);
  }
}

// Load case 1 of that project only settles a support of a structure that is statically
// determinate for it: its axial forces of 1e-8 N are the rounding of forces of 3e7 N, whatever
// the subdivision, and yield no mode (taken as compression they would give factors of 1e9 to 1e16,
// or a singular K_e).
TEST(RunBuckling, ASettlementOfADeterminateStructureGivesNoModeForAnySubdivision) {
  auto project = io::load_project(kData + "tension_beside_brace.json");
  ASSERT_TRUE(project.has_value());
  core::Model model = project->model;
  for (const std::uint32_t parts : {2u, 4u, 6u, 7u, 8u, 12u, 14u}) {
    SCOPED_TRACE(parts);
    model.analysis.second_order.member_subdivisions = parts;
    for (const std::uint32_t modes : {1u, 12u}) {
      auto result = analysis::analyze_buckling(model, analysis::ResultSourceKind::LoadCase, 1, modes);
      ASSERT_TRUE(result.has_value()) << analysis::fmt_analysis_error(result.error());
      EXPECT_TRUE(result->modes.empty());
      EXPECT_EQ(result->factor_count.count, 0u);
      EXPECT_FALSE(result->factor_count.below.has_value());
      for (const auto& [member, n] : result->reference_axial_forces) EXPECT_LT(std::fabs(n), 1e-6) << member;
    }
  }
}

// The note adds what the count proves of a short list and which factors the conditioning leaves
// uncertain, with their figures; a full, well-resolved list has the base note alone.
TEST(BucklingResultDocument, NoteStatesTheBoundAndTheUncertainFactors) {
  core::Model model;
  model.load_cases.emplace(1, testing::load_case(1, "dead"));
  const std::string base =
      "Mode displacements are normalized (largest nodal translation 1) and dimensionless; the modes belong to "
      "the perfect structure.";
  const auto note_of = [&](const analysis::BucklingResult& result) {
    return buckling_result_document(model, result)["note"].get<std::string>();
  };
  analysis::BucklingResult result;
  result.source = {analysis::ResultSourceKind::LoadCase, 1};
  EXPECT_EQ(note_of(result), base);
  result.factor_count = {0, 8.8e5, true};
  EXPECT_EQ(note_of(result), base + " There is no positive critical load factor below 8.8e5.");
  result.modes.resize(3);
  result.factor_count = {3, 2e4, true};
  EXPECT_EQ(note_of(result), base + " There is no further critical load factor below 2e4.");
  result.factor_count = {3, 12.5, false};
  EXPECT_EQ(note_of(result), base);
  result.modes[1].uncertainty = 1.6e-5;
  EXPECT_EQ(note_of(result),
            base +
                " The load factor of mode 2 is resolved only to a relative 1.6e-5 by the conditioning of the "
                "stiffness.");
  result.modes[2].uncertainty = 2.04e-7;
  EXPECT_EQ(note_of(result), base +
                                 " The load factors of modes 2, 3 are resolved only to a relative 1.6e-5, 2.0e-7 "
                                 "in turn by the conditioning of the stiffness.");
}

// A soft spring on a stocky section: the forms of the lowest mode cancel by 1e11, so no search
// resolves its factor beyond about 1e-5. Every count states that, and the factors agree within it.
TEST(RunBuckling, FactorsTheConditioningLeavesUncertainAgreeWithinWhatTheNoteStates) {
  const std::string path = kData + "ill_conditioned_section.json";
  auto project = io::load_project(path);
  ASSERT_TRUE(project.has_value());
  double first = 0.0, first_uncertainty = 0.0;
  for (const std::uint32_t modes : {1u, 2u, 3u, 6u, 12u}) {
    SCOPED_TRACE(modes);
    auto result = analysis::analyze_buckling(project->model, analysis::ResultSourceKind::LoadCombination, 1, modes);
    ASSERT_TRUE(result.has_value()) << analysis::fmt_analysis_error(result.error());
    ASSERT_FALSE(result->modes.empty());
    const analysis::BucklingMode& lowest = result->modes.front();
    EXPECT_GT(lowest.uncertainty, 1e-9);
    if (modes == 1) {
      first = lowest.load_factor;
      first_uncertainty = lowest.uncertainty;
    }
    EXPECT_NEAR(lowest.load_factor, first, (2e-9 + first_uncertainty + lowest.uncertainty) * first);
    CaseArgs combination;
    combination.combination = "1";
    const std::string note = run_buckling(path, combination, modes).document["note"].get<std::string>();
    EXPECT_NE(note.find("resolved only to a relative 1.6e-5"), std::string::npos) << note;
  }
}

// The example's frame is symmetric, so its modes have nodes whose translations tie to the last
// digits: the sign must not follow the rounding, which differs with the number of modes asked.
TEST(RunBuckling, ModeSignsDoNotDependOnHowManyModesAreAsked) {
  const std::string example = CORVALITH_SOURCE_DIR "/examples/portal-frame.json";
  const CommandOutput all = run_buckling(example, CaseArgs{}, 100);
  ASSERT_EQ(all.status, 0) << all.document.dump();
  for (const std::size_t count : {4u, 8u}) {
    const CommandOutput some = run_buckling(example, CaseArgs{}, count);
    ASSERT_EQ(some.status, 0) << some.document.dump();
    ASSERT_EQ(some.document["modes"].size(), count);
    for (std::size_t m = 0; m < count; ++m) {
      const nlohmann::json& a = some.document["modes"][m]["displacements"];
      const nlohmann::json& b = all.document["modes"][m]["displacements"];
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t n = 0; n < a.size(); ++n) {
        for (const char* key : {"ux", "uy", "rz"}) {
          EXPECT_NEAR(a[n][key].get<double>(), b[n][key].get<double>(), 1e-9)
              << count << " modes: mode " << m + 1 << ", " << key;
        }
      }
    }
  }
}

TEST(RunBuckling, CombinationByNameAndStateWithoutCompression) {
  CaseArgs combination;
  combination.combination = "TWICE AXIAL";
  const CommandOutput twice = run_buckling(kData + "pinned_column.json", combination, 1);
  ASSERT_EQ(twice.status, 0) << twice.document.dump();
  EXPECT_EQ(compact_json(twice.document["source"]),
            "{\"load_combination_id\":1,\"load_combination_name\":\"Twice axial\"}");
  EXPECT_NEAR(twice.document["modes"][0]["load_factor"].get<double>() / (kEulerFactor / 2.0), 1.0, 1e-4);

  CaseArgs tension;
  tension.case_name = "Tension";
  const CommandOutput pulled = run_buckling(kData + "pinned_column.json", tension, 1);
  ASSERT_EQ(pulled.status, 0) << pulled.document.dump();
  EXPECT_TRUE(pulled.document["modes"].is_array() && pulled.document["modes"].empty());
  ASSERT_EQ(pulled.document["reference_axial_forces"].size(), 1u);
  EXPECT_NEAR(pulled.document["reference_axial_forces"][0]["n"].get<double>(), 100000.0, 1e-6);
}

TEST(RunBuckling, FailureRoads) {
  struct Case {
    std::string name;
    std::string file;
    CaseArgs args;
    int status;
    bool revision;
    std::string error_prefix;
  };
  CaseArgs both;
  both.case_name = "1";
  both.combination = "1";
  CaseArgs unknown;
  unknown.case_name = "Snow";
  const std::vector<Case> cases = {
      {"missing file", "does_not_exist.json", {}, 2, false, "cannot read "},
      {"no active case", "no_active_case.json", {}, 2, true, "the project has no active load case"},
      {"both named", "pinned_column.json", both, 2, true, "name either --case or --combination, not both"},
      {"unknown case", "pinned_column.json", unknown, 2, true, "no load case matches `Snow`"},
      {"validation", "invalid_member.json", {}, 1, true, "model validation failed with "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const CommandOutput output = run_buckling(kData + test.file, test.args, 1);
    EXPECT_EQ(output.status, test.status);
    const nlohmann::json& doc = output.document;
    EXPECT_EQ(doc["status"], "failed");
    EXPECT_EQ(doc["model_revision"].is_null(), !test.revision);
    EXPECT_EQ(doc["error"].get<std::string>().rfind(test.error_prefix, 0), 0u) << doc["error"];
    EXPECT_TRUE(doc["modes"].empty());
    EXPECT_TRUE(doc.contains("note") && doc.contains("units") && doc.contains("sign_conventions"));
    EXPECT_FALSE(doc.contains("source") || doc.contains("reference_axial_forces") ||
                 doc.contains("member_subdivisions") || doc.contains("internal_force_convention"));
    if (test.status == 1) {
      ASSERT_FALSE(doc["diagnostics"].empty());
      EXPECT_EQ(output.messages.size(), doc["diagnostics"].size());
    } else {
      EXPECT_TRUE(doc["diagnostics"].empty());
      EXPECT_EQ(output.messages, std::vector<std::string>{"error: " + doc["error"].get<std::string>()});
    }
  }
}

}  // namespace
}  // namespace corvalith::documents
