// Members, materials and sections.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "validation/checks.hpp"
#include "validation_fixtures.hpp"

namespace corvalith::core {
namespace {

using ::testing::ElementsAre;
using testing::frame;
using ::testing::IsEmpty;
using testing::messages;
using validation::material_problems;
using validation::section_problems;
using validation::shape_geometry_problem;

// Checks the findings about members, materials and sections, mostly by altering a small two-node
// beam and reading the messages of one diagnostic code from validate_model. Others call the
// material, section and shape rules directly; these return text fragments that the validator wraps
// into a sentence such as "Material 1 has ...". Because messages are filtered by code, a model may
// hold faults of another kind that the test does not look at. Many rows sit exactly on a limit and
// so define whether the limit itself is allowed.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two nodes 10 m apart with a steel rectangle, nothing else.
Model beam_model() {
  Model model;
  model.nodes[1] = Node{1, 0.0, 0.0, std::nullopt, {}};
  model.nodes[2] = Node{2, 10.0, 0.0, std::nullopt, {}};
  model.materials[1] = testing::steel();
  // With r = 0.5/√12 = 0.144 m the 10 m beam has L/r of about 69, far below 300, so the
  // slenderness finding stays silent until a test changes the section or the length.
  model.sections[1] = testing::rectangle(1, 0.3, 0.5);
  model.members[1] = frame(1, 1, 2);
  return model;
}

TEST(MemberChecks, MissingReferencesInRowOrder) {
  // The model starts empty, so all four references of the single member are missing.
  Model model;
  model.members[4] = frame(4, 9, 3);
  model.members[4].material_id = 5;
  model.members[4].section_id = 6;
  // The order is start node, end node, material, section. Node 9 comes before node 3, so the
  // findings are not sorted by the missing id.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem003),
              ElementsAre("Member 4 references node 9, which does not exist.",
                          "Member 4 references node 3, which does not exist.",
                          "Member 4 references material 5, which does not exist.",
                          "Member 4 references section 6, which does not exist."));
}

TEST(MemberChecks, SameStartAndEndNode) {
  Model model = beam_model();
  model.members[2] = frame(2, 3, 3);  // node 3 does not exist either
  // Has the same pair of nodes as member 2, so it would count as a duplicate if closed members
  // took part in that test.
  model.members[3] = frame(3, 3, 3);
  EXPECT_THAT(messages(model, DiagnosticCode::Fem006), ElementsAre("Member 2 starts and ends at the same node 3.",
                                                                   "Member 3 starts and ends at the same node 3."));
  // Both ends name the missing node 3, but each member reports it once.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem003),
              ElementsAre("Member 2 references node 3, which does not exist.",
                          "Member 3 references node 3, which does not exist."));
  // A closed member takes no part in the duplicate-pair test.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem104), IsEmpty());
}

TEST(MemberChecks, LengthFindings) {
  struct Case {
    double x1, y1, x2, y2;
    DiagnosticCode code;
    const char* message;
  };
  // The tolerance itself still counts as zero length, as the row with 1e-9 shows. In the last row
  // each coordinate is finite, but their difference of 2e308 exceeds the largest double of about
  // 1.8e308, so the length becomes infinite and gets the non-finite text.
  const std::vector<Case> cases = {
      {2.0, 3.0, 2.0, 3.0, DiagnosticCode::Fem001,
       "Member 1 has length 0 m, at or below the zero-length tolerance of 1e-9 m."},
      {0.0, 0.0, 1e-9, 0.0, DiagnosticCode::Fem001,
       "Member 1 has length 0.000000001 m, at or below the zero-length tolerance of 1e-9 m."},
      {-1e308, 0.0, 1e308, 0.0, DiagnosticCode::Fem005,
       "Member 1 has non-finite length (end-node coordinates are too far apart)."},
  };
  for (const Case& c : cases) {
    Model model = beam_model();
    model.nodes[1].x = c.x1;
    model.nodes[1].y = c.y1;
    model.nodes[2].x = c.x2;
    model.nodes[2].y = c.y2;
    EXPECT_THAT(messages(model, c.code), ElementsAre(c.message)) << c.message;
    // A member without a usable length must not be judged for slenderness; an infinite length
    // would otherwise lie above any limit.
    EXPECT_THAT(messages(model, DiagnosticCode::Fem102), IsEmpty());
  }
  // A non-finite coordinate is the node's finding, not the member's.
  Model model = beam_model();
  model.nodes[2].x = kInf;
  // The list must hold this one entry, so the member adds no finding of its own about a non-finite
  // length.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem005),
              ElementsAre("Node 2 has a non-finite coordinate (x = inf, y = 0)."));
}

TEST(MemberChecks, Slenderness) {
  Model model = beam_model();
  // A square section makes the result independent of the bending axis: r = 0.1/√12.
  model.sections[1] = testing::rectangle(1, 0.1, 0.1);  // r = 0.0289 m, L/r = 346.4
  // The ratio 346.4 is rounded for the message.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem102), ElementsAre("Member 1 has slenderness L/r = 346, above 300."));
  // A generic section with r = 1 m: exactly 300 is not above the limit.
  model.sections[1] = Section{1, "G", GenericShape{1.0, 1.0}, false};
  // Moves the end node to make L/r = 300/1, which lies on the limit and raises nothing.
  model.nodes[2].x = 300.0;
  EXPECT_THAT(messages(model, DiagnosticCode::Fem102), IsEmpty());
  model.nodes[2].x = 300.5;
  // The ratio is 300.5 but prints as 300. The comparison therefore uses the unrounded value, and
  // the text can look as if it contradicts itself.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem102), ElementsAre("Member 1 has slenderness L/r = 300, above 300."));
}

TEST(MemberChecks, RepeatedPairsNameTheFirstMember) {
  Model model = beam_model();
  // Removes member 1, which also joins nodes 1 and 2 and would otherwise be the one named as
  // first.
  model.members.clear();
  model.members[2] = frame(2, 1, 2);
  // Runs in the opposite direction to member 2 and must still count as the same pair.
  model.members[5] = frame(5, 2, 1);
  model.members[7] = frame(7, 1, 2);
  model.members[8] = frame(8, 9, 8);  // missing nodes still form a pair
  model.members[9] = frame(9, 8, 9);
  // Member 7 names member 2, the first of the pair, and not member 5. The nodes are printed with
  // the smaller id first, (8, 9), although member 8 runs from 9 to 8.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem104),
              ElementsAre("Member 5 connects the same nodes (1, 2) as member 2.",
                          "Member 7 connects the same nodes (1, 2) as member 2.",
                          "Member 9 connects the same nodes (8, 9) as member 8."));
}

TEST(MaterialChecks, EachValueRaisesItsOwnText) {
  // Four values are spoiled at once, so the test shows that one bad value does not hide the next
  // and that the texts come in a set order.
  Material m = testing::steel();
  m.young_modulus = 0.0;
  m.poisson_ratio = 0.5;
  m.density = -1.0;
  m.thermal_expansion = kNan;
  // These are fragments without subject or full stop; the validator adds "Material 1 has" and the
  // full stop, as the second half of the test shows.
  EXPECT_THAT(material_problems(m), ElementsAre("Young's modulus E = 0 Pa; it must be finite and positive",
                                                "Poisson's ratio ν = 0.5; it must lie in (-1, 0.5)",
                                                "density ρ = -1 kg/m³; it must be finite and not negative",
                                                "thermal expansion α = NaN 1/K; it must be finite and not negative"));
  Model model = beam_model();
  model.materials[1] = m;
  // The NaN expansion is reported under the same code as the other three values, not under the
  // code used for non-finite coordinates and loads.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004),
              ElementsAre("Material 1 has Young's modulus E = 0 Pa; it must be finite and positive.",
                          "Material 1 has Poisson's ratio ν = 0.5; it must lie in (-1, 0.5).",
                          "Material 1 has density ρ = -1 kg/m³; it must be finite and not negative.",
                          "Material 1 has thermal expansion α = NaN 1/K; it must be finite and not negative."));
}

TEST(MaterialChecks, PoissonRatioAndDensityBounds) {
  struct Case {
    double poisson, density;
    std::size_t problems;
  };
  // Poisson's ratio excludes both -1 and 0.5, while -0.99 and 0.49 pass. A density of zero is
  // allowed, -0.0 included, but infinity and NaN are not.
  const std::vector<Case> cases = {
      {-1.0, 0.0, 1}, {0.49, 0.0, 0}, {-0.99, -0.0, 0}, {kInf, 0.0, 1}, {0.3, kInf, 1}, {0.3, kNan, 1},
  };
  for (const Case& c : cases) {
    Material m = testing::steel();
    m.poisson_ratio = c.poisson;
    m.density = c.density;
    // Counting is enough here because each row has at most one bad value and the texts are covered
    // by the test above.
    EXPECT_EQ(material_problems(m).size(), c.problems) << c.poisson << " " << c.density;
  }
}

// Covers the outline rules alone. Area and inertia are not judged here, which is why a generic
// shape with two negative values passes: it has no outline.
TEST(SectionChecks, ShapeGeometryTexts) {
  struct Case {
    SectionShape shape;
    const char* text;  // empty for a shape that fits
  };
  const std::vector<Case> cases = {
      {RectangularShape{0.2, 0.4}, ""},
      {RectangularShape{0.0, 0.4}, "width 0 m and height 0.4 m; both must be finite and positive"},
      {CircularShape{kNan}, "diameter NaN m; it must be finite and positive"},
      {GenericShape{-1.0, -1.0}, ""},
      {IProfileShape{0.3, 0.15, 0.0071, 0.0107, 0.015}, ""},
      {IProfileShape{0.1, 0.1, 0.01, 0.025, 0.025},
       "profile h = 0.1 m, b = 0.1 m, t_w = 0.01 m, t_f = 0.025 m, r = 0.025 m; the flanges, web "
       "and fillets do not fit in the outline"},
      {IProfileShape{0.3, 0.15, 0.0071, 0.0107, -0.001},
       "profile h = 0.3 m, b = 0.15 m, t_w = 0.0071 m, t_f = 0.0107 m, r = -0.001 m; dimensions "
       "must be finite and positive, r finite and not negative"},
      // b = t_w + r fits a channel (one fillet) but not an I (two fillets).
      {ChannelShape{0.2, 0.03, 0.01, 0.01, 0.02}, ""},
      {IProfileShape{0.2, 0.03, 0.01, 0.01, 0.02},
       "profile h = 0.2 m, b = 0.03 m, t_w = 0.01 m, t_f = 0.01 m, r = 0.02 m; the flanges, web and "
       "fillets do not fit in the outline"},
      {TaperedIShape{0.2, 0.09, 0.0075, 0.0113, 0.0075, 0.0045, 0.14}, ""},
      {TaperedIShape{0.2, 0.09, 0.0075, 0.0113, 0.0075, 0.0045, 1.0},
       "tapered I h = 0.2 m, b = 0.09 m, t_w = 0.0075 m, t_f = 0.0113 m, r1 = 0.0075 m, r2 = "
       "0.0045 m, slope = 1; the flanges, web and fillets do not fit in the outline (the slope must "
       "stay below 1)"},
      {TaperedIShape{0.2, 0.09, 0.0075, 0.0113, 0.0075, 0.0045, -0.1},
       "tapered I h = 0.2 m, b = 0.09 m, t_w = 0.0075 m, t_f = 0.0113 m, r1 = 0.0075 m, r2 = "
       "0.0045 m, slope = -0.1; dimensions must be finite and positive, radii and slope finite and "
       "not negative"},
      {AsymmetricIShape{0.5, 0.2, 0.02, 0.3, 0.03, 0.01}, ""},
      {AsymmetricIShape{0.05, 0.2, 0.02, 0.3, 0.03, 0.01},
       "plate girder h = 0.05 m, top flange 0.2 × 0.02 m, bottom flange 0.3 × 0.03 m, t_w = 0.01 "
       "m; dimensions must be positive, the flanges thinner than h together and the web no wider "
       "than either flange"},
      {TSectionShape{0.2, 0.2, 0.01, 0.02}, ""},
      {TSectionShape{0.2, 0.2, 0.01, 0.2},
       "T section h = 0.2 m, b = 0.2 m, t_w = 0.01 m, t_f = 0.2 m; dimensions must be positive "
       "with t_f < h and t_w ≤ b"},
      {AngleShape{0.1, 0.1, 0.01, 0.012}, ""},
      {AngleShape{0.1, 0.05, 0.03, 0.02},
       "angle h = 0.1 m, b = 0.05 m, t = 0.03 m, r = 0.02 m; dimensions must be positive (r not "
       "negative) with t + r below both legs"},
      {HollowRectangularShape{0.05, 0.1, 0.005}, ""},
      {HollowRectangularShape{0.05, 0.1, 0.025},
       "hollow section b = 0.05 m, h = 0.1 m, t = 0.025 m; dimensions must be positive with 2t "
       "below both sides"},
      {HollowCircularShape{0.1, 0.005}, ""},
      {HollowCircularShape{0.1, 0.05}, "tube D = 0.1 m, t = 0.05 m; dimensions must be positive with 2t < D"},
      {BuiltUpShape{}, "a built-up section with no parts"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = shape_geometry_problem(c.shape);
    // No problem comes back as nullopt, which value_or turns into the empty text used in the
    // table. The variant index tells which shape failed.
    EXPECT_EQ(problem.value_or(""), c.text) << "shape kind " << c.shape.index();
  }
}

TEST(SectionChecks, BuiltUpPartsReportTheFirstBadPart) {
  // Has neither name nor material; in the texts such a part is known by its position alone.
  SectionPart flange{std::nullopt, RectangularShape{0.2, 0.02}, 0.0, 0.11, false, false, false, std::nullopt};
  // The width of zero is the fault. The name appears in brackets after the position.
  SectionPart web{"web", RectangularShape{0.0, 0.2}, 0.0, 0.0, false, false, false, std::nullopt};
  // The shape is valid and the x offset is not, so this part reaches the offset text and not a
  // shape text.
  SectionPart moved{std::nullopt, RectangularShape{0.2, 0.02}, kNan, 1.0, false, false, false, std::nullopt};
  EXPECT_EQ(validation::built_up_parts_problem({flange, web, moved}),
            "part 2 (web): width 0 m and height 0.2 m; both must be finite and positive");
  // With the two bad parts swapped the answer changes from the web to the moved part: list order
  // decides, not the kind of fault. A part without a name gets no brackets.
  EXPECT_EQ(validation::built_up_parts_problem({flange, moved, web}),
            "part 2 with offset (NaN, 1) m; offsets must be finite");
  EXPECT_EQ(validation::built_up_parts_problem({flange, flange}), std::nullopt);

  Model model = beam_model();
  // The same fragment must come through validate_model with the section as its subject.
  model.sections[1] = Section{1, "B", BuiltUpShape{{flange, web}}, false};
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004),
              ElementsAre("Section 1 has part 2 (web): width 0 m and height 0.2 m; both must be "
                          "finite and positive."));
}

// A section yields one problem at most, so the order of the rules decides what the user reads.
TEST(SectionChecks, FirstProblemOfASection) {
  struct Case {
    Section section;
    const char* text;
  };
  // The first row breaks two rules, zero area and rotation, and the area wins. Zero inertia passes
  // here because whether it matters depends on the members. The last two rectangles have finite,
  // positive sides, but their areas leave the range of a double: 1e-400 becomes 0 and 1e400
  // becomes infinity. That is caught by the check on the computed area.
  const std::vector<Case> cases = {
      {Section{1, "G", GenericShape{0.0, 1e-6}, true}, "area A = 0 m²; it must be finite and positive"},
      {Section{1, "G", GenericShape{0.01, kNan}, false}, "inertia I = NaN m⁴; it must be finite and not negative"},
      {Section{1, "G", GenericShape{0.01, 1e-6}, true}, "a generic section has no geometry to rotate"},
      {Section{1, "G", GenericShape{0.01, 0.0}, false}, ""},
      {Section{1, "R", RectangularShape{1e-200, 1e-200}, false},
       "computed area A = 0 m²; it must be finite and positive"},
      {Section{1, "R", RectangularShape{1e200, 1e200}, false},
       "computed area A = inf m²; it must be finite and positive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(section_problems(c.section).value_or(""), c.text) << c.text;
  }
}

TEST(SectionChecks, ZeroInertiaNamesTheFirstFrameMemberNeedingIt) {
  Model model = beam_model();
  // Zero inertia is no fault of the section by itself, so any finding must come from a member that
  // uses it.
  model.sections[1] = Section{1, "G", GenericShape{0.01, 0.0}, false};
  model.nodes[3] = Node{3, 0.0, 5.0, std::nullopt, {}};
  model.members.clear();
  model.members[2] = frame(2, 1, 2);
  // An axial bar carries no bending, so it can do without inertia.
  model.members[2].member_type = MemberKind::Truss2d;
  model.members[3] = frame(3, 2, 3);
  // A frame member pinned at both ends is the other case that needs no bending stiffness.
  model.members[3].releases.start_moment = model.members[3].releases.end_moment = true;
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004), IsEmpty());
  model.members[8] = frame(8, 1, 3);
  // Added after member 8 but with a lower id. The finding names member 4, so "first" means the
  // lowest id and not the order of insertion, and member 8 gets no finding of its own.
  model.members[4] = frame(4, 3, 1);
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004),
              ElementsAre("Section 1 has zero inertia but frame member 4 needs bending stiffness "
                          "(only a member pinned at both ends can do without)."));
}

TEST(MemberChecks, TimoshenkoNeedsAShearArea) {
  Model model = beam_model();
  model.members[1].theory = BeamTheory::Timoshenko;
  // The rectangle has a geometry from which a shear area follows, so Timoshenko theory alone
  // raises nothing.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004), IsEmpty());
  // With area and inertia given directly there is no shear area, and the same member now fails.
  model.sections[1] = Section{1, "G", GenericShape{0.01, 1e-4}, false};
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004),
              ElementsAre("Member 1 uses Timoshenko beam theory, but section 1 has no shear area; "
                          "use a section with geometry or Euler–Bernoulli."));
  // The same member as a mechanism: its two FEM004 findings keep the pass order.
  model.members[1].releases.start_axial = model.members[1].releases.end_axial = true;
  // The first text was compared in full above, so its beginning is enough; what matters here is
  // that it comes before the mechanism.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004),
              ElementsAre(::testing::StartsWith("Member 1 uses Timoshenko"),
                          "Member 1 is a mechanism by itself: the axial force is released at both ends."));
}

// Decides from the six release flags alone whether a member can move without resisting, before any
// supports or neighbours are considered.
TEST(MemberChecks, MechanismReasons) {
  struct Case {
    EndReleases releases;
    const char* reason;  // empty when the member is no mechanism
  };
  // start axial, start shear, start moment, end axial, end shear, end moment
  const std::vector<Case> cases = {
      {{true, false, false, true, false, false}, "the axial force is released at both ends"},
      {{true, true, false, true, true, false}, "the axial force is released at both ends"},
      {{false, true, false, false, true, false}, "the shear force is released at both ends"},
      {{false, false, true, false, true, true}, "both moments and one shear force are released"},
      {{false, true, true, false, false, true}, "both moments and one shear force are released"},
      {{false, false, true, false, false, true}, ""},
      {{false, false, true, false, false, false}, ""},
      {{true, false, true, false, false, false}, ""},
  };
  for (const Case& c : cases) {
    Model model = beam_model();
    model.members[1].releases = c.releases;
    // The dereference looks at the first character of the reason, so an empty reason leads to an
    // empty expected text instead of a sentence with a gap.
    const std::string expected = *c.reason ? fmt::format("Member 1 is a mechanism by itself: {}.", c.reason) : "";
    const std::vector<std::string> found = messages(model, DiagnosticCode::Fem004);
    // Only the first finding is compared. In the row with axial and shear released at both ends,
    // this requires the axial reason to come first.
    EXPECT_EQ(found.empty() ? "" : found.front(), expected) << c.reason;
  }
}

TEST(MemberChecks, IgnoredSettingsOnAxialBars) {
  Model model = beam_model();
  model.members[1].member_type = MemberKind::Truss2d;
  model.members[1].theory = BeamTheory::Timoshenko;
  model.members[1].releases.start_moment = true;
  model.members[1].releases.start_shear = true;
  // With both shears released a frame member would be a mechanism, as the test above shows.
  model.members[1].releases.end_shear = true;
  // Three release flags are set, but they share one finding, which follows the one about the beam
  // theory.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem107),
              ElementsAre("Member 1 is a pinned–pinned axial bar; its Timoshenko beam theory is ignored.",
                          "Member 1 is a pinned–pinned axial bar; its end releases setting (a truss "
                          "member is always pinned at both ends) is ignored."));
  // The releases of an axial bar are ignored, so they must not be reported as a mechanism either.
  EXPECT_THAT(messages(model, DiagnosticCode::Fem004), IsEmpty());
}

}  // namespace
}  // namespace corvalith::core
