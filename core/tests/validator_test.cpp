// The whole validator: a clean frame, every code with its text, sorted findings and missing requests.

#include "corvalith/core/validator.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "validation_fixtures.hpp"

namespace corvalith::core {
namespace {

using ::testing::ElementsAre;
using testing::portal_frame;

// Takes a portal frame that validates without findings as the baseline, so whatever appears after
// a change is due to that change. The tests alter a fresh copy, run validate_model and look at the
// full finding, the order of the list or its severity. validate_for_analysis is checked on top of
// this: it returns the model's findings plus those for requested load cases and combinations that
// do not exist, in one sorted list. If the fixture stops being clean, the exact list comparisons
// below fail along with this test.
TEST(ValidateModel, ProppedPortalFrameIsClean) {
  EXPECT_THAT(validate_model(portal_frame()), ::testing::IsEmpty());
}

TEST(ValidateModel, EmptyModelHasNoStructure) {
  const std::vector<Diagnostic> list = validate_model(Model{});
  // No entity is at fault, so the single finding has no subject.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (Diagnostic{std::nullopt, "The model has no members, so there is no structure to analyse.",
                                 Severity::Error, DiagnosticCode::Fem007}));
}

// One change to a clean frame and the complete finding it must raise. The change gets its own
// model, so cases do not build on each other and their order is free.
struct CodeCase {
  const char* name;
  std::function<void(Model&)> change;
  Diagnostic expected;
};

EntityRef ref(EntityKind kind, Id id) {
  return {kind, id};
}

// Each code the validator raises, from the smallest change to a clean model.
TEST(ValidateModel, RaisesEveryValidatorCodeWithItsText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<CodeCase> cases = {
      {"zero length",
       [](Model& m) { m.nodes[4].y = 4.0; },
       {ref(EntityKind::Member, 3), "Member 3 has length 0 m, at or below the zero-length tolerance of 1e-9 m.",
        Severity::Error, DiagnosticCode::Fem001}},
      {"missing section",
       [](Model& m) { m.members[2].section_id = 9; },
       {ref(EntityKind::Member, 2), "Member 2 references section 9, which does not exist.", Severity::Error,
        DiagnosticCode::Fem003}},
      {"bad modulus",
       [](Model& m) { m.materials[1].young_modulus = 0.0; },
       {ref(EntityKind::Material, 1), "Material 1 has Young's modulus E = 0 Pa; it must be finite and positive.",
        Severity::Error, DiagnosticCode::Fem004}},
      {"non-finite node",
       [nan](Model& m) { m.nodes[2].x = nan; },
       {ref(EntityKind::Node, 2), "Node 2 has a non-finite coordinate (x = NaN, y = 4).", Severity::Error,
        DiagnosticCode::Fem005}},
      {"closed member",
       [](Model& m) { m.members[2].end_node = 2; },
       {ref(EntityKind::Member, 2), "Member 2 starts and ends at the same node 2.", Severity::Error,
        DiagnosticCode::Fem006}},
      {"no supports",
       [](Model& m) { m.supports.clear(); },
       {ref(EntityKind::Node, 1),
        "The structure containing node 1 (4 nodes) has no restrained degree of freedom and can "
        "move freely.",
        Severity::Error, DiagnosticCode::Fem007}},
      {"load beyond the member",
       [](Model& m) {
         // The first value is the position along the member: 7 m lies past the 6 m length of
         // member 2.
         m.member_loads[1].load = ConcentratedForceLoad{7.0, 0.0, -1e3};
       },
       {ref(EntityKind::MemberLoad, 1), "Member load 1 acts at 7 m, outside member 2 (length 6 m).", Severity::Error,
        DiagnosticCode::Fem010}},
      {"free node",
       [](Model& m) {
         m.nodes[5] = Node{5, 1.0, 1.0, std::nullopt, {}};
       },
       {ref(EntityKind::Node, 5), "Node 5 is not connected to any member.", Severity::Warning, DiagnosticCode::Fem101}},
      {"slender beam",
       [](Model& m) {
         // Nodes 3 and 4 move together, which keeps the column between them upright and stretches
         // the beam to 10 m. The 0.1 m square section has r = 0.1/√12 ≈ 0.0289 m, so L/r ≈ 346,
         // above the limit of 300.
         m.nodes[3].x = 10.0;
         m.nodes[4].x = 10.0;
         m.sections[2] = testing::rectangle(2, 0.1, 0.1);
         m.members[2].section_id = 2;
       },
       {ref(EntityKind::Member, 2), "Member 2 has slenderness L/r = 346, above 300.", Severity::Warning,
        DiagnosticCode::Fem102}},
      {"inactive case",
       [](Model& m) { m.load_cases[1].active = false; },
       {ref(EntityKind::LoadCase, 1), "Load case 1 (Dead) is inactive.", Severity::Warning, DiagnosticCode::Fem103}},
      {"repeated pair",
       [](Model& m) { m.members[4] = testing::frame(4, 3, 2); },
       {ref(EntityKind::Member, 4), "Member 4 connects the same nodes (2, 3) as member 2.", Severity::Warning,
        DiagnosticCode::Fem104}},
      {"large bow",
       [](Model& m) { m.members[1].bow_imperfection = 0.1; },
       {ref(EntityKind::Member, 1), "Member 1 has a bow imperfection of 0.1 m, more than L/50 of its 4 m.",
        Severity::Warning, DiagnosticCode::Fem106}},
      {"ignored theory",
       [](Model& m) {
         // Both settings are needed: the warning is about a beam theory chosen for a bar that
         // carries axial force only.
         m.members[3].member_type = MemberKind::Truss2d;
         m.members[3].theory = BeamTheory::Timoshenko;
       },
       {ref(EntityKind::Member, 3), "Member 3 is a pinned–pinned axial bar; its Timoshenko beam theory is ignored.",
        Severity::Warning, DiagnosticCode::Fem107}},
  };
  for (const CodeCase& c : cases) {
    Model model = portal_frame();
    c.change(model);
    // Contains allows a change to raise further findings, but the expected one must match in
    // subject, text, severity and code.
    EXPECT_THAT(validate_model(model), ::testing::Contains(c.expected)) << c.name;
  }
}

TEST(ValidateModel, SortsFindingsOfEveryFamily) {
  Model model = portal_frame();
  model.analysis.second_order.member_subdivisions = 0;   // FEM004 without subject
  model.materials[1].poisson_ratio = 0.5;                // FEM004 on material 1
  model.members[2].material_id = 7;                      // FEM003 on member 2
  model.nodal_loads[1].node_id = 8;                      // FEM003 on nodal load 1
  model.nodes[5] = Node{5, 1.0, 1.0, std::nullopt, {}};  // FEM101 on node 5
  // Five changes give five findings, sorted by code, then by subject. A finding without subject
  // precedes those with one, and the kind of entity outranks its id: member 2 comes before nodal
  // load 1.
  const std::vector<Diagnostic> list = validate_model(model);
  std::vector<std::string> keys;
  keys.reserve(list.size());
  for (const Diagnostic& d : list) {
    keys.push_back(std::string(diagnostic_code_text(d.code)) + " " + (d.subject ? entity_ref_text(*d.subject) : "-"));
  }
  EXPECT_THAT(keys,
              ElementsAre("FEM003 member 2", "FEM003 nodal load 1", "FEM004 -", "FEM004 material 1", "FEM101 node 5"));
}

TEST(ValidateForAnalysis, AddsOneFindingPerMissingRequest) {
  const Model model = portal_frame();
  // Requests that exist add nothing, so the result equals plain validation.
  EXPECT_EQ(validate_for_analysis(model, {1}, {1}), validate_model(model));
  // Case 7 is asked for twice and reported twice, since repeats are not merged; case 1 exists and
  // adds nothing. Case findings come before combination findings.
  const std::vector<Diagnostic> list = validate_for_analysis(model, {7, 1, 7}, {3});
  const Diagnostic missing_case{ref(EntityKind::LoadCase, 7),
                                "Load case 7 was requested for analysis but does not exist.", Severity::Error,
                                DiagnosticCode::Fem006};
  const Diagnostic missing_combination{ref(EntityKind::LoadCombination, 3),
                                       "Load combination 3 was requested for analysis but does not exist.",
                                       Severity::Error, DiagnosticCode::Fem006};
  EXPECT_THAT(list, ElementsAre(missing_case, missing_case, missing_combination));
  EXPECT_TRUE(has_errors(list));
}

TEST(ValidateForAnalysis, SortsRequestsAmongTheModelFindings) {
  Model model = portal_frame();
  model.members[2].end_node = 2;                           // FEM006 on member 2
  // The combination already lists load case 1, so a second factor for it makes a duplicate,
  // whatever its value.
  model.load_combinations[1].factors.push_back({1, 1.5});  // FEM006 on combination 1
  // The request for case 4 must land between the two model findings. Appending it after the sorted
  // list would put it last.
  const std::vector<Diagnostic> list = validate_for_analysis(model, {4}, {});
  EXPECT_THAT(testing::messages(list, DiagnosticCode::Fem006),
              ElementsAre("Member 2 starts and ends at the same node 2.",
                          "Load case 4 was requested for analysis but does not exist.",
                          "Load combination 1 (ULS) lists load case 1 more than once."));
}

TEST(ValidateModel, WarningsAloneAreNoErrors) {
  Model model = portal_frame();
  model.load_cases[1].active = false;
  const std::vector<Diagnostic> list = validate_model(model);
  // An empty list would also have no errors, so the test first makes sure that the inactive case
  // did raise its warning.
  ASSERT_FALSE(list.empty());
  EXPECT_FALSE(has_errors(list));
}

}  // namespace
}  // namespace corvalith::core
