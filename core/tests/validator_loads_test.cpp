// Loads, load cases, combinations, analysis settings, imperfections and profiles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "validation/checks.hpp"
#include "validation_fixtures.hpp"

namespace corvalith::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::messages;
using testing::portal_frame;
using validation::member_load_fits;

// Feeds models with one or a few deliberate faults to validate_model and compares the exact text
// and order of the findings about loads, load cases, combinations, second-order settings,
// imperfections and member profiles. Most tests start from portal_frame, whose unchanged model
// yields no findings, so what appears comes from the change made in the test. The messages helper
// keeps a single diagnostic code, so findings under other codes go unnoticed there; the settings
// and sway tests collect the whole list instead. The rules for positions and for value texts are
// also called directly, without a model.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Member 2 of the portal frame is 6 m long; its one load is member load 1.
Model with_member_load(MemberLoadKind load) {
  Model model = portal_frame();
  // Entry 1 already exists, so only the load itself is swapped. Its id, its load case 1, its
  // member 2 and its coordinate system stay as portal_frame set them.
  model.member_loads[1].load = load;
  return model;
}

// Calls the fit rule alone with a plain length, which shows where its tolerance lies without going
// through message texts.
TEST(MemberLoadFits, PositionsAndSpans) {
  struct Case {
    // Any of the load kinds can stand here; the rule must pick the position or span out of the one
    // it holds.
    MemberLoadKind load;
    bool fits;
  };
  const double L = 5.0;
  // Point positions may overshoot either end slightly: 5 + 5e-10 passes and 5 + 2e-9 fails, and
  // likewise -5e-10 and -2e-9 at the start. Spans get the same allowance at their ends but must
  // also have length. The span from 5 - 5e-10 to 5 + 5e-10 has both ends within the tolerance, yet
  // it is only about 1e-9 long and fails. Uniform and thermal loads have no position, so they fit.
  const std::vector<Case> cases = {
      {UniformLoad{1.0, 1.0}, true},
      {ThermalLoad{10.0, 5.0}, true},
      {ConcentratedForceLoad{L + 5e-10, 0.0, 1.0}, true},
      {ConcentratedForceLoad{L + 2e-9, 0.0, 1.0}, false},
      {ConcentratedMomentLoad{-5e-10, 1.0}, true},
      {ConcentratedMomentLoad{-2e-9, 1.0}, false},
      {PartialUniformLoad{0.0, L, 0.0, 1.0}, true},
      {PartialUniformLoad{2.0, 2.0, 0.0, 1.0}, false},
      {PartialUniformLoad{L - 5e-10, L + 5e-10, 0.0, 1.0}, false},
      {PartialUniformLoad{-1.0, 2.0, 0.0, 1.0}, false},
      {LinearlyVaryingLoad{-5e-10, 1.0, 0.0, 1.0, 0.0, 2.0}, true},
      {LinearlyVaryingLoad{3.0, 1.0, 0.0, 1.0, 0.0, 2.0}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The cases have no names, so the index is what identifies a failing row.
    EXPECT_EQ(member_load_fits(cases[i].load, L), cases[i].fits) << "case " << i;
  }
}

// A misfit has three different texts: outside the member, end not beyond start, and loaded length
// too short. Each row must produce exactly one of them.
TEST(MemberLoadChecks, MisfitTexts) {
  struct Case {
    MemberLoadKind load;
    const char* text;
  };
  // Positions are printed with enough digits to show the fault: 6.000000002 is not shortened to 6,
  // which would read as a position on the 6 m member. The spans 2 to 2 and 3 to 1 lie on the
  // member, so they get the text about the order of the ends. The last span runs forward and stays
  // within the end tolerance, so it is the length text that applies.
  const std::vector<Case> cases = {
      {ConcentratedForceLoad{6.000000002, 0.0, 1.0},
       "Member load 1 acts at 6.000000002 m, outside member 2 (length 6 m)."},
      {ConcentratedMomentLoad{-1.0, 1.0}, "Member load 1 acts at -1 m, outside member 2 (length 6 m)."},
      {PartialUniformLoad{-1.0, 2.0, 0.0, 1.0}, "Member load 1 covers -1 m to 2 m, outside member 2 (length 6 m)."},
      {LinearlyVaryingLoad{1.0, 7.0, 0.0, 1.0, 0.0, 1.0},
       "Member load 1 covers 1 m to 7 m, outside member 2 (length 6 m)."},
      {PartialUniformLoad{2.0, 2.0, 0.0, 1.0}, "Member load 1 covers 2 m to 2 m: the end must lie beyond the start."},
      {LinearlyVaryingLoad{3.0, 1.0, 0.0, 1.0, 0.0, 1.0},
       "Member load 1 covers 3 m to 1 m: the end must lie beyond the start."},
      {PartialUniformLoad{6.0 - 5e-10, 6.0 + 5e-10, 0.0, 1.0},
       "Member load 1 covers 5.9999999995 m to 6.0000000005 m: the loaded length on member 2 is "
       "too short (must exceed 0.000000001 m)."},
  };
  for (const Case& c : cases) {
    // ElementsAre with a single text also demands that there is no second finding, so a load that
    // breaks a rule is reported once under this code.
    EXPECT_THAT(messages(with_member_load(c.load), DiagnosticCode::Fem010), ElementsAre(c.text));
  }
}

TEST(MemberLoadChecks, NonFiniteValuesSkipTheOtherRules) {
  // Both values of the load are non-finite, and together they must give one finding that lists
  // them in order, not one finding each.
  Model model = with_member_load(UniformLoad{kNan, kInf});
  // Member 9 is absent from the portal frame. The missing reference must still be reported next to
  // the non-finite values; what drops out for such a load is the fit test, shown further down.
  model.member_loads[1].member_id = 9;
  // One run serves both expectations below through the overload of messages that takes a finished
  // list.
  const std::vector<Diagnostic> list = validate_model(model);
  EXPECT_THAT(messages(list, DiagnosticCode::Fem003),
              ElementsAre("Member load 1 acts on member 9, which does not exist."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem005),
              ElementsAre("Member load 1 has a non-finite value (qx = NaN, qy = inf)."));
  // A point load beyond the member with a non-finite force: no fit test.
  model = with_member_load(ConcentratedForceLoad{99.0, -kInf, 0.0});
  // Just the offending component is named: the finite position 99 and the zero force do not appear
  // in the text.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem005),
              ElementsAre("Member load 1 has a non-finite value (fx = -inf)."));
  // At 99 m on a 6 m member this load would normally be a misfit, so an empty list shows that the
  // non-finite force suppresses the fit test.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem010), IsEmpty());
  // The helper returns one text per non-finite value in input order and drops finite ones, which
  // is why "end" with 2.0 is absent from the result.
  EXPECT_THAT(validation::member_load_values_text({{"start", kNan}, {"end", 2.0}, {"qy_end", -kInf}}),
              ElementsAre("start = NaN", "qy_end = -inf"));
}

TEST(MemberLoadChecks, MissingLoadCaseAndLengthUnknown) {
  // 50 m is far outside the 6 m member, so the load would raise a misfit if the length were known.
  Model model = with_member_load(ConcentratedForceLoad{50.0, 0.0, 1.0});
  model.member_loads[1].load_case_id = 4;
  model.nodes.erase(3);  // no length for member 2
  // Member 3 also ends at node 3. Left in place, it would add its own missing-node finding to the
  // list expected below.
  model.members.erase(3);
  // The member's finding comes before the load's, so the order of the list follows the validator's
  // passes and not the order of the edits above.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem003),
              ElementsAre("Member 2 references node 3, which does not exist.",
                          "Member load 1 belongs to load case 4, which does not exist."));
  // Without node 3 there is no length to compare 50 m with, so the fit test is left out instead of
  // reporting a second fault with the same cause.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem010), IsEmpty());
}

TEST(NodalLoadChecks, AllRowsApply) {
  Model model = portal_frame();
  // The second and third values are the load case and the node, both absent from the model; then
  // come Fx, Fy and Mz, of which Fy is finite.
  model.nodal_loads[1] = NodalLoad{1, 3, 8, kNan, 2.5, -kInf};
  EXPECT_THAT(messages(model, DiagnosticCode::Fem003),
              ElementsAre("Nodal load 1 acts on node 8, which does not exist.",
                          "Nodal load 1 belongs to load case 3, which does not exist."));
  // Unlike a member load, a nodal load prints all three components once one of them is non-finite,
  // so the finite 2.5 N appears too. Missing references do not suppress this finding.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem005),
              ElementsAre("Nodal load 1 has a non-finite value (Fx = NaN N, Fy = 2.5 N, Mz = -inf N·m)."));
}

TEST(ThermalLoadChecks, Findings) {
  struct Case {
    const char* name;
    // Runs after the thermal load is in place, and changes the member, material or section that
    // the load depends on.
    std::function<void(Model&)> change;
    // The first value is the uniform temperature change and the second the gradient across the
    // depth; the truss rows show that an axial bar accepts the first and rejects the second.
    ThermalLoad load;
    std::vector<std::string> expected;
  };
  // Builds a rectangular part for the built-up rows. Passing nullopt as material makes the part
  // take the material of the member, which the last row relies on.
  const auto part = [](std::optional<Id> material, double offset_y) {
    return SectionPart{std::nullopt, RectangularShape{0.2, 0.1}, 0.0, offset_y, false, false, false, material};
  };
  // A zero expansion coefficient is reported even for a load of {0, 0}, and -0.0 counts as zero.
  // In the overflow rows 1e300 times 1e10 would be 1e310, beyond the largest double of about
  // 1.8e308. The strain row does this with the uniform part and the curvature row with the
  // gradient, so each reaches its own text.
  const std::vector<Case> cases = {
      {"steel frame", [](Model&) {}, {30.0, 10.0}, {}},
      {"gradient on a truss",
       [](Model& m) { m.members[2].member_type = MemberKind::Truss2d; },
       {0.0, 10.0},
       {"Thermal load 1: a temperature gradient cannot act on axial bar 2, which has no bending "
        "stiffness."}},
      {"uniform on a truss", [](Model& m) { m.members[2].member_type = MemberKind::Truss2d; }, {30.0, 0.0}, {}},
      {"no expansion",
       [](Model& m) { m.materials[1].thermal_expansion = 0.0; },
       {0.0, 0.0},
       {"Thermal load 1: material 1 of member 2 has no thermal expansion coefficient α."}},
      {"no expansion, negative zero",
       [](Model& m) { m.materials[1].thermal_expansion = -0.0; },
       {10.0, 0.0},
       {"Thermal load 1: material 1 of member 2 has no thermal expansion coefficient α."}},
      {"gradient without depth",
       [](Model& m) {
         // A generic section holds an area and an inertia but no outline, so the curvature
         // α·ΔT_g/h has no h to divide by.
         m.sections[1] = Section{1, "G", GenericShape{0.01, 1e-4}, false};
       },
       {0.0, 10.0},
       {"Thermal load 1: a temperature gradient needs the depth of section 1, which a generic "
        "section does not have."}},
      {"overflowing strain",
       [](Model& m) { m.materials[1].thermal_expansion = 1e300; },
       {1e10, 0.0},
       {"Thermal load 1: imposed axial strain α·ΔT on member 2 overflows."}},
      {"overflowing curvature",
       [](Model& m) { m.materials[1].thermal_expansion = 1e300; },
       {0.0, 1e10},
       {"Thermal load 1: imposed thermal curvature α·ΔT_g/h on member 2 overflows."}},
      {"part without expansion",
       [part](Model& m) {
         // The sixth value, 0.0, is the expansion coefficient; it is the one thing about this
         // material that the check objects to.
         Material timber{2, "C24", 11e9, 0.3, 420.0, 0.0, std::nullopt};
         m.materials[2] = timber;
         // The first part falls back to the member's steel, which expands, so the finding must
         // name the second part alone. Parts are numbered from 1 in the message.
         m.sections[1] = Section{1, "B", BuiltUpShape{{part(std::nullopt, 0.0), part(2, 0.1)}}, false};
       },
       {20.0, 0.0},
       {"Thermal load 1: material 2 of part 2 of section 1 (member 2) has no thermal expansion "
        "coefficient α."}},
      {"parts with their own materials hide the member's",
       [part](Model& m) {
         // The member's own material now lacks expansion. That must not matter while both parts
         // name material 2, so this row expects no finding.
         m.materials[1].thermal_expansion = 0.0;
         Material steel2 = testing::steel();
         // steel() returns id 1; the id is changed to agree with the key it is stored under.
         steel2.id = 2;
         m.materials[2] = steel2;
         m.sections[1] = Section{1, "B", BuiltUpShape{{part(2, 0.0), part(2, 0.1)}}, false};
       },
       {20.0, 5.0},
       {}},
      {"a part using the member's material",
       [part](Model& m) {
         m.materials[1].thermal_expansion = 0.0;
         Material steel2 = testing::steel();
         steel2.id = 2;
         m.materials[2] = steel2;
         // The second part has no material of its own and so brings the member's material back
         // into use. The text then speaks of the member's material and not of a part, in contrast
         // to the timber row.
         m.sections[1] = Section{1, "B", BuiltUpShape{{part(2, 0.0), part(std::nullopt, 0.1)}}, false};
       },
       {20.0, 5.0},
       {"Thermal load 1: material 1 of member 2 has no thermal expansion coefficient α."}},
  };
  for (const Case& c : cases) {
    // A fresh model for each row keeps one row's changes to materials and sections out of the
    // next.
    Model model = with_member_load(c.load);
    c.change(model);
    EXPECT_EQ(messages(model, DiagnosticCode::Fem010), c.expected) << c.name;
  }
}

TEST(LoadCaseChecks, InactiveEmptyAndGravity) {
  Model model = portal_frame();
  LoadCase lc;
  lc.name = "Wind";
  lc.id = 2;
  model.load_cases[2] = lc;  // empty
  lc.id = 3;
  // All components are zero, yet the entry is enough for case 3 to count as loaded: it is missing
  // from the list of empty cases below.
  lc.support_displacements[1] = {0.0, 0.0, 0.0};
  model.load_cases[3] = lc;  // only a prescribed displacement
  // Clears the prescribed displacement of case 3, which would otherwise be carried over into case
  // 4.
  lc = LoadCase{};
  lc.id = 4;
  lc.name = "Self";
  // Self-weight alone also makes a case loaded, so case 4 is not reported as empty although no
  // load names it.
  lc.include_self_weight = true;
  lc.gravity = {kNan, -kInf};
  model.load_cases[4] = lc;
  // Case 1 does carry loads; it is listed for being switched off, with a different text from the
  // empty case.
  model.load_cases[1].active = false;
  EXPECT_THAT(messages(model, DiagnosticCode::Fem103),
              ElementsAre("Load case 1 (Dead) is inactive.", "Load case 2 (Wind) has no loads."));
  EXPECT_THAT(messages(model, DiagnosticCode::Fem005),
              ElementsAre("Load case 4 (Self) includes self-weight with a non-finite gravity (gx = NaN "
                          "m/s², gy = -inf m/s²)."));
  // A load that names the case makes it loaded, valid or not.
  model.nodal_loads[7] = NodalLoad{7, 2, 99, 0.0, 0.0, 0.0};
  // The new load has zero components and acts on a missing node, but it names case 2, and that
  // removes the finding about case 2.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem103), ElementsAre("Load case 1 (Dead) is inactive."));
}

TEST(CombinationChecks, FactorsInListOrder) {
  Model model = portal_frame();
  // The second entry is both a repeat of case 1 and non-finite, so it counts under two codes. The
  // fourth is a repeat with a valid factor.
  model.load_combinations[1].factors = {{1, 1.35}, {1, kNan}, {9, 1.5}, {1, 1.0}};
  model.load_combinations[2] = LoadCombination{2, "Empty", "", {}, 0.0};
  const std::vector<Diagnostic> list = validate_model(model);
  EXPECT_THAT(messages(list, DiagnosticCode::Fem003),
              ElementsAre("Load combination 1 (ULS) uses load case 9, which does not exist."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem005),
              ElementsAre("Load combination 1 (ULS) has a non-finite factor NaN for load case 1."));
  // Each repeat after the first entry gives its own finding. Case 1 is listed three times, so the
  // same text appears twice.
  EXPECT_THAT(messages(list, DiagnosticCode::Fem006),
              ElementsAre("Load combination 1 (ULS) lists load case 1 more than once.",
                          "Load combination 1 (ULS) lists load case 1 more than once."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem103), ElementsAre("Load combination 2 (Empty) has no load cases."));
}

TEST(AnalysisSettingsChecks, Limits) {
  struct Case {
    // Changes just the second-order settings; the rest of the model is a faultless portal frame,
    // so the expected list can cover all codes.
    std::function<void(SecondOrderSettings&)> change;
    std::vector<std::string> expected;  // "code message"
  };
  const std::vector<Case> cases = {
      {[](SecondOrderSettings&) {}, {}},
      {[](SecondOrderSettings& s) { s.member_subdivisions = 0; },
       {"FEM004 Second-order analysis is set to divide every member into 0 parts; use 1 to 100."}},
      {[](SecondOrderSettings& s) { s.member_subdivisions = 101; },
       {"FEM004 Second-order analysis is set to divide every member into 101 parts; use 1 to 100."}},
      {[](SecondOrderSettings& s) { s.member_subdivisions = 1; }, {}},
      {[](SecondOrderSettings& s) { s.member_subdivisions = 100; }, {}},
      {[](SecondOrderSettings& s) { s.max_iterations = 0; },
       {"FEM004 The second-order iteration limit is 0; at least 1 iteration is needed."}},
      {[](SecondOrderSettings& s) {
         // Both tolerances sit exactly on a limit, 0 and 1, which the range excludes. Two faults
         // in one row also pin the order, displacement before residual.
         s.displacement_tolerance = 0.0;
         s.residual_tolerance = 1.0;
       },
       {"FEM004 The second-order displacement tolerance is 0; it must lie between 0 and 1 (exclusive).",
        "FEM004 The second-order residual tolerance is 1; it must lie between 0 and 1 (exclusive)."}},
      {[](SecondOrderSettings& s) {
         // Non-finite tolerances get FEM005 and not the FEM004 range text, although NaN and -inf
         // are outside the range as well.
         s.displacement_tolerance = kNan;
         s.residual_tolerance = -kInf;
       },
       {"FEM005 The second-order displacement tolerance is NaN; it must be a finite number.",
        "FEM005 The second-order residual tolerance is -inf; it must be a finite number."}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Model model = portal_frame();
    model.analysis.order = AnalysisOrder::FirstOrder;  // checked whatever the order
    cases[i].change(model.analysis.second_order);
    std::vector<std::string> found;
    for (const Diagnostic& d : validate_model(model)) {
      // The settings belong to the model as a whole, so their findings carry no subject to point
      // at.
      EXPECT_FALSE(d.subject.has_value());
      found.push_back(std::string(diagnostic_code_text(d.code)) + " " + d.message);
    }
    EXPECT_EQ(found, cases[i].expected) << "case " << i;
  }
}

TEST(ImperfectionChecks, BowAndSway) {
  Model model = portal_frame();
  model.members[1].bow_imperfection = 0.08;   // 4 m: exactly L/50, nothing
  model.members[2].bow_imperfection = -0.13;  // 6 m: above L/50
  model.members[3].bow_imperfection = kInf;
  // Joins nodes 1 and 3, a pair no other member uses. The length is √(6² + 4²) = 7.2 m, so a bow
  // of 0.01 m is far below L/50 and the finding must come from the member being an axial bar.
  model.members[4] = testing::frame(4, 1, 3);
  model.members[4].member_type = MemberKind::Truss2d;
  model.members[4].bow_imperfection = 0.01;
  const std::vector<Diagnostic> list = validate_model(model);
  // The limit applies to the magnitude: 6 m / 50 = 0.12 m, and -0.13 m exceeds it. Member 3 is
  // absent because its infinite bow is reported as non-finite instead.
  EXPECT_THAT(messages(list, DiagnosticCode::Fem106),
              ElementsAre("Member 2 has a bow imperfection of -0.13 m, more than L/50 of its 6 m.",
                          "Member 4 is an axial bar; its bow imperfection of 0.01 m is ignored."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem005), ElementsAre("Member 3 has a non-finite bow imperfection (inf)."));

  struct Sway {
    double value;
    std::vector<std::string> expected;
  };
  // The limit itself is excluded on both sides: 0.499 passes, 0.5 and -0.5 do not. NaN gets the
  // non-finite text in place of the range text.
  const std::vector<Sway> sways = {
      {0.499, {}},
      {0.5,
       {"FEM004 load case 1 has a sway imperfection of 0.5 rad; it must be smaller than 0.5 rad in magnitude.",
        "FEM004 load combination 1 has a sway imperfection of 0.5 rad; it must be smaller than 0.5 rad in magnitude."}},
      {-0.5,
       {"FEM004 load case 1 has a sway imperfection of -0.5 rad; it must be smaller than 0.5 rad in magnitude.",
        "FEM004 load combination 1 has a sway imperfection of -0.5 rad; it must be smaller than 0.5 rad in "
        "magnitude."}},
      {kNan,
       {"FEM005 load case 1 has a non-finite sway imperfection (NaN).",
        "FEM005 load combination 1 has a non-finite sway imperfection (NaN)."}},
  };
  for (const Sway& s : sways) {
    Model sway_model = portal_frame();
    sway_model.load_cases[1].sway_imperfection = s.value;
    // Case and combination get the same value, so each faulty row expects two findings, the load
    // case first.
    sway_model.load_combinations[1].sway_imperfection = s.value;
    std::vector<std::string> found;
    for (const Diagnostic& d : validate_model(sway_model)) {
      found.push_back(std::string(diagnostic_code_text(d.code)) + " " + d.message);
    }
    EXPECT_EQ(found, s.expected) << s.value;
  }
}

TEST(ProfileChecks, ReferencesAndMismatches) {
  Model model = portal_frame();
  // Gives section 1 and material 1, the same as member 1 uses, so this member and its profile
  // raise nothing.
  model.member_profiles[1] = MemberProfile{1, "P", 1, 1, BeamTheory::EulerBernoulli};
  // Section 5 and material 6 exist nowhere in the model. That makes the profile wrong twice by
  // itself and also at odds with member 2.
  model.member_profiles[2] = MemberProfile{2, "Q", 5, 6, BeamTheory::EulerBernoulli};
  model.members[1].profile_id = 1;
  model.members[2].profile_id = 2;
  model.members[3].profile_id = 3;
  SectionPart part{std::nullopt, RectangularShape{0.2, 0.1}, 0.0, 0.0, false, false, false, 8};
  SectionPart plain_part = part;
  // A part without a material refers to nothing that could be missing. Placed in the middle, it
  // shows that the others keep their positions, 1 and 3, in the messages.
  plain_part.material_id.reset();
  model.sections[2] = Section{2, "B", BuiltUpShape{{part, plain_part, part}}, false};
  const std::vector<Diagnostic> list = validate_model(model);
  EXPECT_THAT(messages(list, DiagnosticCode::Fem003),
              ElementsAre("Member 3 refers to member profile 3, which does not exist.",
                          "Part 1 of section 2 refers to material 8, which does not exist.",
                          "Part 3 of section 2 refers to material 8, which does not exist.",
                          "Member profile 2 refers to section 5, which does not exist.",
                          "Member profile 2 refers to material 6, which does not exist."));
  // The mismatch is reported although the profile's section and material do not exist, and section
  // and material share one finding. Member 3 is not listed, since its profile is missing and there
  // is nothing to compare.
  EXPECT_THAT(messages(list, DiagnosticCode::Fem006),
              ElementsAre("Member 2 uses section 1 and material 1, but its member profile 2 gives "
                          "section 5 and material 6."));
}

}  // namespace
}  // namespace corvalith::core
