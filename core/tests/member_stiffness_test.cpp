// Which members are axial bars, and a member's section stiffness from its material and section.

#include "corvalith/core/member_stiffness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corvalith/core/model_error.hpp"

namespace corvalith::core {
namespace {

// The records go straight into the maps, which leaves the revision at 0 for the check further
// down. Each key must repeat the id inside its record, because look-ups go by key.
Model model_with_sections() {
  Model model;
  model.materials[1] = Material{1, "S235", 210e9, 0.3, 7850.0, 1.2e-5, std::nullopt};
  model.sections[1] = Section{1, "zero inertia", GenericShape{0.01, 0.0}, false};
  model.sections[2] = Section{2, "turned generic", GenericShape{0.01, 0.0}, true};
  model.sections[3] = Section{3, "rectangle", RectangularShape{0.1, 0.2}, false};
  model.sections[4] = Section{4, "negative zero", GenericShape{0.01, -0.0}, false};
  return model;
}

// Nodes 1 and 2 are not in the model above, so the functions tested here must work without looking
// up the member's ends.
Member member(MemberKind kind, Id section, EndReleases releases) {
  Member m;
  m.id = 1;
  m.member_type = kind;
  m.start_node = 1;
  m.end_node = 2;
  m.material_id = 1;
  m.section_id = section;
  m.releases = releases;
  return m;
}

EndReleases releases(bool start_moment, bool end_moment, bool start_shear = false, bool end_axial = false) {
  EndReleases r;
  r.start_moment = start_moment;
  r.end_moment = end_moment;
  r.start_shear = start_shear;
  r.end_axial = end_axial;
  return r;
}

TEST(IsAxialBar, Cases) {
  struct Case {
    std::string name;
    Member member;
    bool expected;
  };
  // A truss counts whatever its section, even a missing one. A frame member counts when both end
  // moments and no other releases are set and its section is an unturned generic one with zero
  // inertia. Negative zero passes because it compares equal to zero. A missing section makes a
  // frame member no bar instead of raising an error.
  const std::vector<Case> cases = {
      {"truss with any section", member(MemberKind::Truss2d, 3, {}), true},
      {"truss with a missing section", member(MemberKind::Truss2d, 99, {}), true},
      {"pinned frame with zero inertia", member(MemberKind::Frame2d, 1, releases(true, true)), true},
      {"pinned frame with negative zero inertia", member(MemberKind::Frame2d, 4, releases(true, true)), true},
      {"start shear released as well", member(MemberKind::Frame2d, 1, releases(true, true, true)), false},
      {"end axial released as well", member(MemberKind::Frame2d, 1, releases(true, true, false, true)), false},
      {"only the start moment released", member(MemberKind::Frame2d, 1, releases(true, false)), false},
      {"no releases", member(MemberKind::Frame2d, 1, {}), false},
      {"pinned frame with a missing section", member(MemberKind::Frame2d, 99, releases(true, true)), false},
      {"pinned frame with a turned generic section", member(MemberKind::Frame2d, 2, releases(true, true)), false},
      {"pinned frame with a bending section", member(MemberKind::Frame2d, 3, releases(true, true)), false},
  };
  const Model model = model_with_sections();
  for (const Case& c : cases) EXPECT_EQ(c.expected, is_axial_bar(model, c.member)) << c.name;
}

TEST(MemberSectionStiffness, UsesTheMembersMaterialAndSection) {
  const Model model = model_with_sections();
  const auto s = member_section_stiffness(model, member(MemberKind::Frame2d, 3, {}));
  ASSERT_TRUE(s);
  // The rectangle has an area of 0.1 · 0.2 = 0.02. Times the modulus 210e9 this gives the axial
  // stiffness, and times the density 7850 it gives 157 per length.
  EXPECT_DOUBLE_EQ(0.02 * 210e9, s->axial_stiffness);
  EXPECT_DOUBLE_EQ(157.0, s->mass_per_length);
  EXPECT_EQ(0u, model.revision);
}

TEST(MemberSectionStiffness, MissingReferences) {
  struct Case {
    std::string name;
    Id material, section;
    ModelError error;
    std::string text;
  };
  Model model = model_with_sections();
  SectionPart bad;
  bad.shape = RectangularShape{0.1, 0.2};
  bad.material_id = 9;
  // The part names its own material, 9, so section 5 exists while something it refers to does not.
  model.sections[5] = Section{5, "built-up", BuiltUpShape{{bad}}, false};
  // The order of look-ups decides which reference is named: the member's material before its
  // section, and the materials of the section's parts once both are found. In the first case both
  // 5 and 77 are absent, and material 5 is reported.
  const std::vector<Case> cases = {
      {"neither exists", 5, 77, {ModelErrorKind::DoesNotExist, {EntityKind::Material, 5}}, "material 5 does not exist"},
      {"section missing",
       1,
       77,
       {ModelErrorKind::DoesNotExist, {EntityKind::Section, 77}},
       "section 77 does not exist"},
      {"part material missing",
       1,
       5,
       {ModelErrorKind::DoesNotExist, {EntityKind::Material, 9}},
       "material 9 does not exist"},
  };
  for (const Case& c : cases) {
    Member m = member(MemberKind::Frame2d, c.section, {});
    m.material_id = c.material;
    const auto s = member_section_stiffness(model, m);
    ASSERT_FALSE(s) << c.name;
    EXPECT_EQ(c.error, s.error()) << c.name;
    EXPECT_EQ(c.text, model_error_text(s.error())) << c.name;
  }
}

}  // namespace
}  // namespace corvalith::core
