// Stiffness and mass of one-material, composite and built-up sections, and the gaps they report.

#include "corvalith/core/cross_section_stiffness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corvalith/core/section_properties.hpp"
#include "cross_section_stiffness_internal.hpp"

namespace corvalith::core {
namespace {

Material steel(Id id = 1) {
  return Material{id, "S235", 210e9, 0.3, 7850.0, 1.2e-5, std::nullopt};
}
// With a Poisson ratio of 0.35 the divisor 2(1 + ν) is 2.7, against 2.6 for steel. The composite
// test relies on the two differing.
Material timber(Id id = 2) {
  return Material{id, "C24", 11e9, 0.35, 420.0, 5e-6, std::nullopt};
}

// Offsets locate the centre of the part. Without a material id the part takes the default material
// handed to the stiffness call.
SectionPart part(SectionShape shape, double x, double y, std::optional<Id> material = std::nullopt) {
  SectionPart p;
  p.shape = std::move(shape);
  p.offset_x = x;
  p.offset_y = y;
  p.material_id = material;
  return p;
}

TEST(CrossSectionStiffness, RectangleOfOneMaterial) {
  struct Case {
    bool rotated;
    double inertia, depth;
  };
  const double e = 210e9;
  // Inertia is width × depth³ / 12, so turning swaps the roles: 0.1 × 0.2³ becomes 0.2 × 0.1³. The
  // depth used for temperature gradients turns with it, while area, shear and mass stay the same.
  for (const Case c : {Case{false, 0.1 * 0.008 / 12, 0.2}, Case{true, 0.2 * 0.001 / 12, 0.1}}) {
    const Section section{1, "R", RectangularShape{0.1, 0.2}, c.rotated};
    // An empty model is enough here, since a section that is not built up takes its material from
    // the argument.
    const auto s = section_stiffness(section, steel(), Model{});
    ASSERT_TRUE(s);
    const std::string what = c.rotated ? "turned" : "upright";
    EXPECT_DOUBLE_EQ(0.02 * e, s->axial_stiffness) << what;
    EXPECT_DOUBLE_EQ(e * c.inertia, s->bending_stiffness) << what;
    ASSERT_TRUE(s->shear_stiffness) << what;
    // The shear modulus is E / 2(1 + 0.3) = E / 2.6, and a rectangle counts 5/6 of its area in
    // shear.
    EXPECT_DOUBLE_EQ(e / 2.6 * 5.0 / 6.0 * 0.02, *s->shear_stiffness) << what;
    EXPECT_DOUBLE_EQ(157.0, s->mass_per_length) << what;
    const auto* thermal = std::get_if<SingleMaterialThermal>(&s->thermal);
    ASSERT_NE(nullptr, thermal) << what;
    EXPECT_EQ(1.2e-5, thermal->thermal_expansion) << what;
    EXPECT_EQ(c.depth, thermal->depth) << what;
  }
}

TEST(CrossSectionStiffness, ShearModulusUsesTheStatedOperationOrder) {
  const Section section{1, "R", RectangularShape{0.1, 0.2}, false};
  const Material m = steel();
  const CrossSectionStiffness s = homogeneous_section_stiffness(section, m);
  // Compared bit for bit: the modulus is divided first and multiplied by the shear area
  // afterwards. Multiplying first may round differently and fail.
  EXPECT_EQ((m.young_modulus / ((m.poisson_ratio + 1.0) + (m.poisson_ratio + 1.0))) * *section_shear_area(section),
            *s.shear_stiffness);
}

TEST(CrossSectionStiffness, GenericSectionHasNoShearStiffnessAndNoDepth) {
  Section section{1, "G", GenericShape{0.01, 2e-5}, false};
  const CrossSectionStiffness s = homogeneous_section_stiffness(section, steel());
  // A generic shape states area and inertia but no outline, so shear stiffness and depth stay
  // empty instead of becoming zero.
  EXPECT_FALSE(s.shear_stiffness);
  EXPECT_FALSE(std::get<SingleMaterialThermal>(s.thermal).depth);
  EXPECT_EQ(2e-5 * 210e9, s.bending_stiffness);
  section.rotated_90 = true;
  // The one inertia given applies to the upright position. For the turned section it is unknown,
  // and NaN reports that instead of reusing the wrong value.
  EXPECT_TRUE(std::isnan(homogeneous_section_stiffness(section, steel()).bending_stiffness));
}

TEST(CrossSectionStiffness, BuiltUpOfOneMaterialEqualsTheWholeSection) {
  Model model;
  model.materials[1] = steel();
  // Two halves centred at ±0.1 fill the 0.1 × 0.4 rectangle: 2 × (0.1 × 0.008 / 12 + 0.02 × 0.1²)
  // equals 0.1 × 0.064 / 12. One half uses the default material and the other names it, so both
  // routes must agree.
  const Section built{
      1, "two",
      BuiltUpShape{{part(RectangularShape{0.1, 0.2}, 0.0, 0.1), part(RectangularShape{0.1, 0.2}, 0.0, -0.1, Id{1})}},
      false};
  const Section whole{2, "whole", RectangularShape{0.1, 0.4}, false};
  const auto b = section_stiffness(built, steel(), model);
  ASSERT_TRUE(b);
  const CrossSectionStiffness w = homogeneous_section_stiffness(whole, steel());
  EXPECT_DOUBLE_EQ(w.axial_stiffness, b->axial_stiffness);
  EXPECT_DOUBLE_EQ(w.bending_stiffness, b->bending_stiffness);
  EXPECT_DOUBLE_EQ(w.mass_per_length, b->mass_per_length);
  EXPECT_DOUBLE_EQ(*w.shear_stiffness, *b->shear_stiffness);
  const auto* thermal = std::get_if<CompositeThermal>(&b->thermal);
  ASSERT_NE(nullptr, thermal);
  EXPECT_FALSE(thermal->part_without_expansion);
  EXPECT_DOUBLE_EQ(1.2e-5, thermal->mean_expansion);
  // With one material the coupling between stretching and bending cancels about the centre.
  // Rounding may leave a trace, hence a tolerance instead of equality.
  EXPECT_NEAR(0.0, thermal->axial_strain_per_gradient, 1e-20);
  EXPECT_NEAR(0.0, thermal->curvature_per_uniform, 1e-20);
  EXPECT_DOUBLE_EQ(-1.2e-5 / 0.4, thermal->curvature_per_gradient);
}

TEST(CrossSectionStiffness, SteelOnTimberComposite) {
  Model model;
  model.materials[1] = steel();
  model.materials[2] = timber();
  // A timber beam 0.1 × 0.3 with a 0.1 × 0.01 steel plate on top; the timber takes the default material.
  const Section section{1, "composite",
                        BuiltUpShape{{part(RectangularShape{0.1, 0.3}, 0.05, 0.15),
                                      part(RectangularShape{0.1, 0.01}, 0.05, 0.305, Id{1})}},
                        false};
  const Material default_material = timber();
  const auto parts = composite_parts(section, default_material, model);
  // Parts come back in the order listed, with materials already resolved: the first had no id and
  // got the default.
  ASSERT_TRUE(parts);
  ASSERT_EQ(2u, parts->size());
  EXPECT_EQ("C24", (*parts)[0].material.name);
  EXPECT_EQ("S235", (*parts)[1].material.name);
  EXPECT_DOUBLE_EQ(0.15, (*parts)[0].y);
  EXPECT_DOUBLE_EQ(0.305, (*parts)[1].y);

  const auto s = section_stiffness(section, timber(), model);
  ASSERT_TRUE(s);

  // The same quantities by transformed-section reasoning.
  const double et = 11e9, es = 210e9, at = 0.03, as = 0.001, yt = 0.15, ys = 0.305;
  const double it = 0.1 * 0.027 / 12, is = 0.1 * 1e-6 / 12;
  const double ea = et * at + es * as;
  // Centre weighted by EA, not by area: (3.3e8 × 0.15 + 2.1e8 × 0.305) / 5.4e8 is about 0.210,
  // while the plain area centroid lies at 0.155.
  const double centre = (et * at * yt + es * as * ys) / ea;
  const double ei = et * (it + at * std::pow(yt - centre, 2)) + es * (is + as * std::pow(ys - centre, 2));
  const double at_t = 5e-6, at_s = 1.2e-5, depth = 0.31;
  // First moment of E·α·A about that centre. With equal expansions it would be zero by the
  // definition of the centre; here the steel expands more and leaves it positive.
  const double s1 = et * at_t * at * (yt - centre) + es * at_s * as * (ys - centre);
  const double s2 = et * at_t * (it + at * std::pow(yt - centre, 2)) + es * at_s * (is + as * std::pow(ys - centre, 2));
  EXPECT_DOUBLE_EQ(ea, s->axial_stiffness);
  EXPECT_DOUBLE_EQ(ei, s->bending_stiffness);
  EXPECT_DOUBLE_EQ(420.0 * at + 7850.0 * as, s->mass_per_length);
  // Shear stiffnesses of the parts simply add up, each with its own modulus and the rectangle
  // factor 5/6.
  EXPECT_DOUBLE_EQ(et / 2.7 * at * 5 / 6 + es / 2.6 * as * 5 / 6, *s->shear_stiffness);

  // The elastic centre sits nearer the steel than the area centroid does.
  const double area_centroid = (at * yt + as * ys) / (at + as);
  EXPECT_GT(centre, area_centroid);

  const auto& thermal = std::get<CompositeThermal>(s->thermal);
  EXPECT_DOUBLE_EQ((et * at_t * at + es * at_s * as) / ea, thermal.mean_expansion);
  EXPECT_DOUBLE_EQ(s1 / depth / ea, thermal.axial_strain_per_gradient);
  // The minus sign is part of the convention: a warmer or more expansive upper side gives negative
  // curvature.
  EXPECT_DOUBLE_EQ(-s1 / ei, thermal.curvature_per_uniform);
  EXPECT_DOUBLE_EQ(-s2 / depth / ei, thermal.curvature_per_gradient);
  EXPECT_NE(0.0, thermal.axial_strain_per_gradient);
  EXPECT_NE(0.0, thermal.curvature_per_uniform);
}

TEST(CrossSectionStiffness, TurnedBuiltUpBendsAboutThePartsVerticalAxes) {
  Model model;
  const Section section{
      1, "side by side",
      BuiltUpShape{{part(RectangularShape{0.1, 0.2}, -0.05, 0.0), part(RectangularShape{0.1, 0.2}, 0.05, 0.0)}}, true};
  const auto s = section_stiffness(section, steel(), model);
  ASSERT_TRUE(s);
  // Side by side the parts span 0.2 across. Once turned, that span is the depth, giving 0.2 × 0.2³
  // / 12 for the pair.
  EXPECT_DOUBLE_EQ(210e9 * 0.2 * 0.008 / 12, s->bending_stiffness);
  EXPECT_DOUBLE_EQ(-1.2e-5 / 0.2, std::get<CompositeThermal>(s->thermal).curvature_per_gradient);
  const Material default_material = steel();
  const auto parts = composite_parts(section, default_material, model);
  ASSERT_TRUE(parts);
  // In a turned section the y of a part is its horizontal offset, with the sign kept.
  EXPECT_DOUBLE_EQ(-0.05, (*parts)[0].y);
  EXPECT_DOUBLE_EQ(0.05, (*parts)[1].y);
}

TEST(CrossSectionStiffness, MissingPartMaterialIsReported) {
  Model model;
  model.materials[1] = steel();
  const Section section{1, "bad",
                        BuiltUpShape{{part(RectangularShape{0.1, 0.2}, 0.0, 0.0, Id{1}),
                                      part(RectangularShape{0.1, 0.2}, 0.0, 0.2, Id{9}),
                                      part(RectangularShape{0.1, 0.2}, 0.0, 0.4, Id{8})}},
                        false};
  const auto s = section_stiffness(section, steel(), model);
  ASSERT_FALSE(s);
  // The error carries the first missing id in part order. Both 9 and 8 are absent, and 9 is listed
  // earlier.
  EXPECT_EQ(9u, s.error());
}

TEST(CrossSectionStiffness, PartWithoutExpansionIsFlagged) {
  Model model;
  Material inert = steel(3);
  inert.thermal_expansion = 0.0;
  model.materials[3] = inert;
  Material unknown = steel(4);
  unknown.thermal_expansion = std::nan("");
  model.materials[4] = unknown;
  struct Case {
    std::string name;
    Id second_material;
    bool flagged;
  };
  // The flag means an expansion of exactly zero. NaN does not raise it, so an unknown value is not
  // mistaken for a part that does not expand.
  for (const Case& c : {Case{"zero", 3, true}, Case{"not a number", 4, false}}) {
    const Section section{1, "s",
                          BuiltUpShape{{part(RectangularShape{0.1, 0.2}, 0.0, 0.0),
                                        part(RectangularShape{0.1, 0.2}, 0.0, 0.2, c.second_material)}},
                          false};
    const auto s = section_stiffness(section, steel(), model);
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(c.flagged, std::get<CompositeThermal>(s->thermal).part_without_expansion) << c.name;
  }
}

TEST(CrossSectionStiffness, BuiltUpWithoutPartsGivesEmptySums) {
  const Section section{1, "empty", BuiltUpShape{}, false};
  const auto s = section_stiffness(section, steel(), Model{});
  ASSERT_TRUE(s);
  for (double v : {s->axial_stiffness, s->bending_stiffness, s->mass_per_length, *s->shear_stiffness}) {
    EXPECT_EQ(0.0, v);
    // The sums over no parts are negative zero. Since 0.0 == -0.0, the comparison above cannot see
    // the sign, and signbit pins it down.
    EXPECT_TRUE(std::signbit(v));
  }
  const auto& thermal = std::get<CompositeThermal>(s->thermal);
  // Dividing by the zero axial or bending stiffness leaves 0/0, so the thermal terms are NaN and
  // not zero.
  EXPECT_TRUE(std::isnan(thermal.mean_expansion));
  EXPECT_TRUE(std::isnan(thermal.curvature_per_gradient));
}

TEST(CrossSectionStiffness, PartWithoutShearAreaMakesTheShearStiffnessNaN) {
  const Section section{
      1, "g", BuiltUpShape{{part(GenericShape{0.01, 1e-5}, 0.0, 0.0), part(RectangularShape{0.1, 0.2}, 0.0, 0.2)}},
      false};
  const auto s = section_stiffness(section, steel(), Model{});
  ASSERT_TRUE(s);
  // The optional is filled but holds NaN, unlike a lone generic section, whose shear stiffness is
  // empty. Callers have to test for both.
  ASSERT_TRUE(s->shear_stiffness);
  EXPECT_TRUE(std::isnan(*s->shear_stiffness));
}

}  // namespace
}  // namespace corvalith::core
