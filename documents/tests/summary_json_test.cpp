// Summary rows: picks, ties, signs and missing components, and equilibrium and second-order figures.

#include "summary_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>

#include "corvalith/documents/json_text.hpp"
#include "json_text_internal.hpp"
#include "member_json.hpp"

namespace corvalith::documents {
namespace {

using analysis::CaseResult;
using analysis::NodalDisplacement;
using analysis::NodalReaction;

// Checks the summary of one case: which node or member is picked for each largest value, what
// happens on ties and missing components, and when equilibrium counts as passed. Most tests build
// a small CaseResult whose answer can be worked out by hand and compare the compact text. One test
// instead builds 300 nearly equal beams and compares the picks with a plain search over all of
// them. This helper sets just the moment and the length, so axial force and shear stay without
// pieces.
analysis::MemberDiagrams diagrams_with_moment(fem::PiecewisePolynomial m, double length) {
  analysis::MemberDiagrams d;
  d.m = std::move(m);
  d.length = length;
  return d;
}

TEST(CaseSummaryJson, EmptyResultHasNullPicksAndPassingEquilibrium) {
  // With nothing to pick from, each pick is null but its key remains. The equilibrium figures
  // default to zero, which is within the tolerance and so passes.
  EXPECT_EQ(compact_json(case_summary_json(CaseResult{})),
            "{\"equilibrium\":{\"passed\":true,\"relative_force\":0.0,\"relative_moment\":0.0,\"tolerance\":1e-8},"
            "\"governing\":{\"m\":null,\"n\":null,\"v\":null},\"max_displacement\":null,"
            "\"max_member_deflection\":null,\"max_reactions\":{\"mz\":null,\"rx\":null,\"ry\":null},"
            "\"max_rotation\":null,\"second_order\":null}");
}

TEST(CaseSummaryJson, DisplacementPicksLowestIdOnTieAndSkipsMissingRotation) {
  CaseResult result;
  result.displacements.insert_or_assign(1, NodalDisplacement{0.0, 0.0, std::nullopt});
  result.displacements.insert_or_assign(2, NodalDisplacement{0.003, -0.004, std::nullopt});  // magnitude 0.005
  // The missing uy counts as zero, so the magnitude is 0.005 again, equal to node 2, and the lower
  // id keeps the pick.
  result.displacements.insert_or_assign(3, NodalDisplacement{-0.005, std::nullopt, std::nullopt});
  const nlohmann::json body = case_summary_json(result);
  EXPECT_EQ(compact_json(body["max_displacement"]), "{\"magnitude\":0.005,\"node\":2,\"ux\":0.003,\"uy\":-0.004}");
  EXPECT_TRUE(body["max_rotation"].is_null());  // truss nodes only

  // Zero movement is still a pick, not null. Both nodes tie at zero, so node 4 wins, and its
  // rotation keeps the negative sign of its zero.
  CaseResult still;
  still.displacements.insert_or_assign(4, NodalDisplacement{0.0, 0.0, -0.0});
  still.displacements.insert_or_assign(9, NodalDisplacement{0.0, std::nullopt, 0.0});
  const nlohmann::json at_rest = case_summary_json(still);
  EXPECT_EQ(compact_json(at_rest["max_displacement"]), "{\"magnitude\":0.0,\"node\":4,\"ux\":0.0,\"uy\":0.0}");
  EXPECT_EQ(compact_json(at_rest["max_rotation"]), "{\"node\":4,\"value\":-0.0}");
}

TEST(CaseSummaryJson, ReactionsKeepTheirSignAndMissingComponentsAreNull) {
  CaseResult result;
  result.reactions[1] = NodalReaction{std::nullopt, 12000.0, std::nullopt};
  // Nodes 2 and 3 tie in magnitude with opposite signs in both ry and mz. The lower id wins, and
  // the signed value is reported: -30000 and not 30000.
  result.reactions[2] = NodalReaction{std::nullopt, -30000.0, 500.0};
  result.reactions[3] = NodalReaction{std::nullopt, 30000.0, -500.0};
  const nlohmann::json reactions = case_summary_json(result)["max_reactions"];
  EXPECT_TRUE(reactions["rx"].is_null());
  EXPECT_EQ(compact_json(reactions["ry"]), "{\"node\":2,\"value\":-30000.0}");
  EXPECT_EQ(compact_json(reactions["mz"]), "{\"node\":2,\"value\":500.0}");
}

TEST(CaseSummaryJson, GoverningForcesAndDeflectionFollowTheLargestMagnitude) {
  CaseResult result;
  // Member 1: hogging -3 at the start, sagging up to 1; member 2: sagging 4 beats it.
  result.member_diagrams.insert_or_assign(1, diagrams_with_moment(fem::polynomial_single_piece({-3.0, 4.0}, 1.0), 1.0));
  // The moment 4·x - x² peaks inside the span, at x 2 with 8 - 4 = 4, so looking at the member
  // ends alone would find 0.
  result.member_diagrams.insert_or_assign(
      2, diagrams_with_moment(fem::polynomial_single_piece({0.0, 4.0, -1.0}, 4.0), 4.0));
  // Member 3: equal magnitudes, the maximum is reported but does not beat member 2.
  result.member_diagrams.insert_or_assign(3, diagrams_with_moment(fem::polynomial_single_piece({-4.0, 2.0}, 4.0), 4.0));
  analysis::MemberResult sagging;
  sagging.deflection = fem::polynomial_single_piece({0.0, -0.01, 0.0025}, 4.0);  // -0.01 at x 2, ends at 0
  sagging.length = 4.0;
  result.member_results.insert_or_assign(2, sagging);
  analysis::MemberResult tilted;  // a straight tilt has no deflection from its chord
  // Taken raw, this line reaches 0.5 · 2 = 1, far above the 0.01 of member 2, so the pick would go
  // wrong if the chord were not subtracted.
  tilted.deflection = fem::polynomial_single_piece({0.0, 0.5}, 2.0);
  tilted.length = 2.0;
  result.member_results.insert_or_assign(1, tilted);

  const nlohmann::json body = case_summary_json(result);
  EXPECT_EQ(compact_json(body["governing"]["m"]), "{\"member\":2,\"value\":4.0,\"x\":2.0}");
  EXPECT_TRUE(body["governing"]["n"]["value"].is_null());  // no pieces: NaN picks stay with the first member
  EXPECT_EQ(body["governing"]["n"]["member"], 1u);
  const nlohmann::json& deflection = body["max_member_deflection"];
  EXPECT_EQ(deflection["member"], 2u);
  EXPECT_DOUBLE_EQ(deflection["value"].get<double>(), -0.01);
  EXPECT_DOUBLE_EQ(deflection["x"].get<double>(), 2.0);
}

// The pick the summary must make, each member's extreme searched in full.
struct FullPick {
  // Stays 0 until `found` is set; the flag, not the id, tells whether a member was offered.
  core::Id member = 0;
  fem::PolynomialPoint point;
  bool found = false;
};

// Values are compared exactly, not within a tolerance, because the beams differ by as little as
// parts in a billion. A failed ASSERT here leaves this helper, not the calling test.
void expect_pick(const nlohmann::json& governing, const FullPick& pick, const char* what) {
  ASSERT_TRUE(pick.found) << what;
  EXPECT_EQ(governing["member"], pick.member) << what;
  EXPECT_EQ(governing["value"].get<double>(), pick.point.value) << what;
  EXPECT_EQ(governing["x"].get<double>(), pick.point.x) << what;
}

TEST(CaseSummaryJson, PicksAmongManyCloseMembersEqualAFullSearch) {
  // Beams whose moments and deflections differ by parts in a billion or not at all, in
  // shuffled order: sparing the search of a member must never change the pick or its tie. The seed
  // is fixed: the generator only spreads this fixture, the same 300 beams in every run.
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> steps(0, 40);
  CaseResult result;
  for (core::Id member = 1; member <= 300; ++member) {
    // There are 41 possible scales for 300 beams, so exact ties are certain to occur, and the
    // largest spread is 4e-8.
    const double scale = 1.0 + 1e-9 * steps(random);
    // Every seventh beam is shorter and clearly weaker: its end moment q·L²/12 is about 9000
    // against 36000 for a 6 m beam.
    const double length = member % 7 == 0 ? 3.0 : 6.0;
    const double q = 12e3 * scale;
    // Both ends reach the same hogging moment, -36000 at scale 1 and 6 m, against 18000 at
    // midspan, so a tie also exists within each member and x must match too.
    analysis::MemberDiagrams d = diagrams_with_moment(
        fem::polynomial_single_piece({-q * length * length / 12.0, q * length / 2.0, -q / 2.0}, length), length);
    d.v = fem::polynomial_single_piece({q * length / 2.0, -q}, length);
    result.member_diagrams.insert_or_assign(member, d);
    analysis::MemberResult r;
    const double w = 1e-3 * scale;  // w·(t − 2t³/L² + t⁴/L³), tilted by a sway
    // The second random term changes just the linear coefficient, which is a straight tilt. It
    // shifts the raw values by far more than the beams differ, but drops out once the chord is
    // subtracted.
    r.deflection = fem::polynomial_single_piece(
        {0.0, w + 1e-4 * steps(random), 0.0, -2.0 * w / (length * length), w / (length * length * length)}, length);
    r.length = length;
    result.member_results.insert_or_assign(member, r);
  }
  FullPick m, v, deflection;
  // The strict comparison keeps the earlier member on a tie. Members are offered in ascending id,
  // so the lowest id wins, the rule the summary must follow.
  const auto offer = [](FullPick& pick, core::Id member, const fem::PolynomialPoint& point) {
    if (!pick.found || std::fabs(point.value) > std::fabs(pick.point.value)) pick = {member, point, true};
  };
  for (const auto& [member, d] : result.member_diagrams) {
    offer(m, member, largest_magnitude(d.m));
    offer(v, member, largest_magnitude(d.v));
  }
  for (const auto& [member, r] : result.member_results)
    offer(deflection, member, largest_magnitude(deflection_from_chord(r)));

  const nlohmann::json body = case_summary_json(result);
  expect_pick(body["governing"]["m"], m, "m");
  expect_pick(body["governing"]["v"], v, "v");
  expect_pick(body["max_member_deflection"], deflection, "deflection");
}

TEST(CaseSummaryJson, EquilibriumAndSecondOrderFigures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double relative_force, relative_moment, algebraic;
    bool passed;
  };
  // The limit itself passes, as 1e-8 against a tolerance of 1e-8 shows; 2e-8 fails, and so does
  // NaN. The last case fails on the algebraic figure alone.
  for (const Case& test : {Case{1e-9, 1e-8, 0.0, true}, Case{2e-8, 0.0, 0.0, false}, Case{0.0, nan, 0.0, false},
                           Case{0.0, 0.0, 1e-7, false}}) {
    CaseResult result;
    result.equilibrium.relative_force = test.relative_force;
    result.equilibrium.relative_moment = test.relative_moment;
    result.equilibrium.algebraic_relative = test.algebraic;
    const nlohmann::json equilibrium = case_summary_json(result)["equilibrium"];
    EXPECT_EQ(equilibrium["passed"], test.passed);
    // The four keys are passed, relative_force, relative_moment and tolerance: the algebraic
    // figure affects the verdict but has no key of its own.
    EXPECT_EQ(equilibrium.size(), 4u);
  }
  CaseResult second;
  // The residual 2e-9 and the 4 subdivisions are set so that the exact text below shows the
  // summary leaving them out.
  second.second_order = analysis::SecondOrderInfo{1.5e-10, 2e-9, 6, 4};
  EXPECT_EQ(compact_json(case_summary_json(second)["second_order"]),
            "{\"displacement_change\":1.5e-10,\"iterations\":6}");
}

}  // namespace
}  // namespace corvalith::documents
