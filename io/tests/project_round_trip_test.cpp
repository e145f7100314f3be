// Loading and saving: a realistic project comes back byte for byte, and every
// form the reader accepts comes back in the writer's one canonical form.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "corvalith/io/project_loader.hpp"
#include "corvalith/io/project_saver.hpp"
#include "corvalith/testing/files.hpp"

namespace corvalith::io {
namespace {

using corvalith::testing::read_file;

const std::string kFixture = std::string(CORVALITH_SOURCE_DIR) + "/io/tests/data/portal_frame.json";

// The counts listed below add up to 28 entities, and the non-default settings add one more, which
// gives the revision of 29. Adding an entity to the fixture therefore means changing that number
// too.
TEST(PortalFrame, LoadsEveryEntityWithItsRevision) {
  auto loaded = load_project(kFixture);
  ASSERT_TRUE(loaded) << project_file_error_display(loaded.error());
  const Project& p = *loaded;
  const core::Model& m = p.model;
  // 2 materials, 3 sections, 1 profile, 4 nodes, 4 members, 2 supports, 3 cases,
  // 1 nodal load, 6 member loads, 2 combinations, and the non-default settings.
  EXPECT_EQ(m.revision, 29u);
  EXPECT_EQ(p.project.author, "A. Engineer");
  // The colours are kept beside the model, keyed by section id, and the file's hexadecimal text
  // has become three bytes. at() throws for a missing key, so a dropped entry fails the test
  // instead of comparing with a default.
  EXPECT_EQ(p.section_colors.at(1), (Rgb{0x1f, 0x77, 0xb4}));
  // Node 3 is the key and member 2 the value: the member that runs through the joint.
  EXPECT_EQ(p.joint_through.at(3), 2u);
  EXPECT_EQ(p.pinned_results, (std::set<PinnedResult>{PinnedResult::Moment, PinnedResult::Reaction}));
  EXPECT_EQ(p.units.area, core::AreaUnit::SquareMillimeter);
  EXPECT_EQ(p.units.inertia, core::InertiaUnit::MeterToFourth);
  EXPECT_EQ(p.units.moment, core::MomentUnit::KilonewtonMeter);

  // Kinds are matched by name: the file's order of kinds is not the model's.
  EXPECT_TRUE(std::holds_alternative<core::TaperedIShape>(m.sections.at(3).shape));
  // std::get throws when the variant holds another shape, so this line also checks the kind.
  const auto& built_up = std::get<core::BuiltUpShape>(m.sections.at(2).shape);
  // This has to be an ASSERT, since parts[2] is indexed right after it and a shorter list would be
  // read out of range.
  ASSERT_EQ(built_up.parts.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<core::AngleShape>(built_up.parts[2].shape));
  EXPECT_EQ(built_up.parts[2].material_id, 2u);
  EXPECT_TRUE(built_up.parts[2].flipped_x);
  EXPECT_TRUE(std::holds_alternative<core::ConcentratedMomentLoad>(m.member_loads.at(5).load));
  EXPECT_EQ(std::get<core::ThermalLoad>(m.member_loads.at(6).load).delta_t_gradient, -15.5);

  EXPECT_EQ(m.members.at(2).theory, core::BeamTheory::Timoshenko);
  EXPECT_EQ(m.members.at(1).theory, core::BeamTheory::EulerBernoulli);
  EXPECT_TRUE(m.members.at(2).releases.start_moment);
  EXPECT_TRUE(m.members.at(3).releases.end_axial);
  // signbit also tells -0.0 from 0.0, which an equality check would treat as the same number.
  EXPECT_TRUE(std::signbit(m.members.at(4).bow_imperfection));
  EXPECT_EQ(m.supports.at(4).springs.kx, 1e6);
  // EXPECT_EQ compares doubles exactly, so the reader must arrive at the very double the compiler
  // makes of this literal. The value is pi/6, or 30 degrees in radians.
  EXPECT_EQ(m.supports.at(4).angle, 0.5235987755982988);
  EXPECT_EQ(m.load_cases.at(1).gravity, core::kStandardGravity);
  // -9.81 is close to the standard -9.80665 but not equal to it, so this case must keep its own
  // value and not be taken for the default.
  EXPECT_EQ(m.load_cases.at(3).gravity, (std::array<double, 2>{0.0, -9.81}));
  EXPECT_EQ(m.load_cases.at(2).support_displacements.at(1).uy, -0.005);
  EXPECT_EQ(m.analysis.order, core::AnalysisOrder::SecondOrder);
  EXPECT_EQ(m.analysis.second_order.displacement_tolerance, 1e-10);
  EXPECT_EQ(m.analysis.second_order.member_subdivisions, 8u);
}

// This holds only while the fixture itself is in the writer's form. A hand edit that the reader
// accepts, such as 0 for 0.0 or another key order, still loads but fails here.
TEST(PortalFrame, SavesBackByteForByte) {
  const std::string original = read_file(kFixture);
  auto loaded = parse_project(original);
  ASSERT_TRUE(loaded) << project_file_error_display(loaded.error());
  auto bytes = serialize_project(*loaded);
  ASSERT_TRUE(bytes) << project_file_error_display(bytes.error());
  EXPECT_EQ(*bytes, original);
}

TEST(MinimalFile, LoadsWithDefaultsAndSavesInTheWriterLayout) {
  // The same text is both the input and the expected output, so it has to follow the writer's
  // layout: two blanks per level, one key per line, empty lists closed on their own line and a
  // newline at the end. Optional keys are left out, and none may appear on saving.
  const std::string text =
      "{\n"
      "  \"format_version\": 1,\n"
      "  \"project\": {\n"
      "    \"name\": \"New project\"\n"
      "  },\n"
      "  \"units\": {\n"
      "    \"length\": \"m\",\n"
      "    \"section_dimension\": \"mm\",\n"
      "    \"force\": \"kN\",\n"
      "    \"moment\": \"kN·m\",\n"
      "    \"distributed_load\": \"kN/m\",\n"
      "    \"stress\": \"MPa\",\n"
      "    \"displacement\": \"mm\",\n"
      "    \"rotation\": \"rad\"\n"
      "  },\n"
      "  \"materials\": [],\n"
      "  \"sections\": [],\n"
      "  \"nodes\": [],\n"
      "  \"members\": [],\n"
      "  \"supports\": [],\n"
      "  \"load_cases\": [],\n"
      "  \"nodal_loads\": []\n"
      "}\n";
  auto loaded = parse_project(text);
  ASSERT_TRUE(loaded) << project_file_error_display(loaded.error());
  EXPECT_EQ(loaded->model.revision, 0u);
  EXPECT_TRUE(core::analysis_settings_are_default(loaded->model.analysis));
  // The text names no area unit, so this is the reader's default, and the comparison below shows
  // that the writer leaves that default out again.
  EXPECT_EQ(loaded->units.area, core::AreaUnit::SquareCentimeter);
  EXPECT_EQ(loaded->units.rotation, core::RotationUnit::Radian);
  EXPECT_TRUE(loaded->pinned_results.empty());
  EXPECT_EQ(serialize_project(*loaded).value(), text);
}

// The closing brace is missing on purpose: file_with() appends its extra units first and then
// closes the object.
const std::string kUnits =
    R"({"length":"m","section_dimension":"mm","force":"kN","moment":"kN·m","distributed_load":"kN/m",)"
    R"("stress":"MPa","displacement":"mm","rotation":"rad")";

// Builds a one-line project file with a single variation. A key that the base text holds as an
// empty list gets its value there, another key is added at the end, and an empty key changes
// nothing, which leaves a case that varies only the units. extra_units has to begin with a comma,
// because it follows the last unit directly.
std::string file_with(const std::string& extra_units, const std::string& key, const std::string& value) {
  std::string text = R"({"format_version":1,"project":{"name":"P"},"units":)" + kUnits + extra_units +
                     R"(},"materials":[],"sections":[],"nodes":[],"members":[],"supports":[],"load_cases":[],)"
                     R"("nodal_loads":[]})";
  // The opening quote is part of the search, so a key cannot match the tail of a longer one, as
  // loads would in nodal_loads.
  const std::string list = "\"" + key + "\":[]";
  if (const auto at = text.find(list); at != std::string::npos) {
    text.replace(at, list.size(), "\"" + key + "\":" + value);
  } else if (!key.empty()) {
    // size() - 1 is the position of the final brace, so the new key lands inside the outer object:
    // key analysis with value [] turns the ending "nodal_loads":[]} into
    // "nodal_loads":[],"analysis":[]}.
    text.insert(text.size() - 1, ",\"" + key + "\":" + value);
  }
  return text;
}

// The saved text without its layout (no test text holds a blank).
std::string saved_compact(const std::string& text) {
  auto loaded = parse_project(text);
  // A failure is returned as text instead of being asserted, so the caller's search misses its
  // expected fragment and prints the reason.
  if (!loaded) return "load failed: " + project_file_error_display(loaded.error());
  auto bytes = serialize_project(*loaded);
  if (!bytes) return "save failed: " + project_file_error_display(bytes.error());
  std::string out;
  for (const char c : *bytes) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

// One accepted way of writing something, and the fragment it must turn into. The first three
// strings after the name are the arguments of file_with().
struct CanonicalCase {
  const char* what;
  std::string extra_units;
  std::string key;
  std::string value;
  // Searched for as a fragment, so it proves that a key is gone only where its ends do. In
  // {"id":1,"x":0.0,"y":0.0} the closing brace right after y shows that no further key was
  // written.
  std::string expected;     ///< must appear in the compact saved text
  std::string absent = "";  ///< must not appear
};

class Canonical : public ::testing::TestWithParam<CanonicalCase> {};

// Each case passes through file_with() to the reader and the writer, and the compact result is
// searched. The whole saved text goes into the failure message, as a missing fragment alone would
// not show what was written in its place.
TEST_P(Canonical, SavesTheWritersForm) {
  const CanonicalCase& c = GetParam();
  const std::string saved = saved_compact(file_with(c.extra_units, c.key, c.value));
  EXPECT_NE(saved.find(c.expected), std::string::npos) << c.what << "\n" << saved;
  // An empty text is found at position 0 of whatever is searched, so without this check each case
  // that sets no absent text would fail.
  if (!c.absent.empty()) {
    EXPECT_EQ(saved.find(c.absent), std::string::npos) << c.what << "\n" << saved;
  }
}

// Left open like kUnits, so that a case can add optional keys before it closes the object.
const std::string kMember = R"({"id":1,"type":"frame2d","start_node":1,"end_node":2,"material_id":1,"section_id":1)";

// Array forms give the fields by position and may stop early, as the part ["p",{...},1,2,true]
// does; what is left out takes its default. A variant may be named by text or by number, so
// [3,1,2,3,4,5] is an i_profile, and {"truss2d":null} means the same as "truss2d". Values equal to
// their default are mostly dropped on saving, but -0.0 does not count as 0: springs [0,0,0]
// vanish, while [0,0,-0.0] are written in full. Analysis settings go as a block, so one changed
// value writes out the others too.
INSTANTIATE_TEST_SUITE_P(
    ReadForms, Canonical,
    ::testing::Values(
        CanonicalCase{"lists by ascending id", "", "nodes", R"([[3,0,0],[1,0,0],[2,0,0]])",
                      R"("nodes":[{"id":1,"x":0.0,"y":0.0},{"id":2,"x":0.0,"y":0.0},{"id":3,"x":0.0,"y":0.0}])"},
        CanonicalCase{"node with every optional key empty", "", "nodes",
                      R"([{"id":1,"x":0,"y":2.5,"label":null,"metadata":{},"joint_through":null}])",
                      R"("nodes":[{"id":1,"x":0.0,"y":2.5}])"},
        CanonicalCase{"metadata in key order, last value kept", "", "nodes",
                      R"([{"id":1,"x":0,"y":0,"label":"","metadata":{"b":"2","a":"1","b":"3"}}])",
                      R"({"id":1,"x":0.0,"y":0.0,"label":"","metadata":{"a":"1","b":"3"}})"},
        CanonicalCase{"joint through a missing member is dropped", "", "nodes",
                      R"([{"id":1,"x":0,"y":0,"joint_through":7}])", R"({"id":1,"x":0.0,"y":0.0})", "joint_through"},
        CanonicalCase{
            "member in array form, one-key enumeration", "", "members",
            R"([[1,{"truss2d":null},1,2,1,1,"euler_bernoulli",{"start":[],"end":[]},0]])",
            R"("members":[{"id":1,"type":"truss2d","start_node":1,"end_node":2,"material_id":1,"section_id":1}])"},
        CanonicalCase{"releases in kind order, each once", "", "members",
                      "[" + kMember + R"(,"releases":{"start":["moment","axial","moment"]},"bow_imperfection":-0.0}])",
                      R"("releases":{"start":["axial","moment"]},"bow_imperfection":-0.0})"},
        CanonicalCase{"an empty releases array releases nothing", "", "members",
                      "[" + kMember + R"(,"releases":[],"theory":{"timoshenko":null}}])", R"("theory":"timoshenko"})",
                      "releases"},
        CanonicalCase{"springs all zero are dropped", "", "supports", R"([[3,true,true,false,[0,0,0],0]])",
                      R"("supports":[{"node_id":3,"ux":true,"uy":true,"rz":false}])"},
        CanonicalCase{"a negative-zero spring keeps all three", "", "supports", R"([[3,true,true,false,[0,0,-0.0]]])",
                      R"("springs":[0.0,0.0,-0.0]})"},
        CanonicalCase{"material without thermal expansion", "", "materials",
                      R"([{"id":1,"name":"M","young_modulus":2e11,"poisson_ratio":0.3,"density":7850}])",
                      R"({"id":1,"name":"M","young_modulus":200000000000.0,"poisson_ratio":0.3,"density":7850.0})",
                      "thermal_expansion"},
        CanonicalCase{"profile default theory euler_bernoulli is dropped", "", "member_profiles",
                      R"([{"id":1,"name":"P","section_id":1,"material_id":1,"default_theory":"euler_bernoulli"}])",
                      R"("member_profiles":[{"id":1,"name":"P","section_id":1,"material_id":1}])"},
        CanonicalCase{"colour in lower case", "", "sections",
                      R"([{"id":1,"name":"S","shape":{"diameter":1,"type":"circular"},"display_color":"#ABCDEF"}])",
                      R"({"id":1,"name":"S","shape":{"type":"circular","diameter":1.0},"display_color":"#abcdef"})"},
        CanonicalCase{"shape and parts from array forms", "", "sections",
                      R"([[1,"B",["built_up",[[null,[3,1,2,3,4,5],0,0,false,false,false,null],)"
                      R"(["p",{"type":"hollow_circular","thickness":1,"diameter":2},1,2,true]]],false,null]])",
                      R"("shape":{"type":"built_up","parts":[{"shape":{"type":"i_profile","height":1.0,)"
                      R"("flange_width":2.0,"web_thickness":3.0,"flange_thickness":4.0,"root_radius":5.0},)"
                      R"("offset_x":0.0,"offset_y":0.0},{"label":"p","shape":{"type":"hollow_circular",)"
                      R"("diameter":2.0,"thickness":1.0},"offset_x":1.0,"offset_y":2.0,"rotated_90":true}]}})"},
        CanonicalCase{"an empty parts list stays", "", "sections",
                      R"([{"id":1,"name":"","shape":{"type":"built_up","parts":[]}}])",
                      R"({"id":1,"name":"","shape":{"type":"built_up","parts":[]}})"},
        CanonicalCase{"load case with the standard gravity", "", "load_cases",
                      R"([[1,"L","",null,true,false,[0,-9.80665],[],0]])",
                      R"("load_cases":[{"id":1,"name":"L","active":true}])"},
        CanonicalCase{"load in array form, type written first", "", "member_loads",
                      R"([{"id":1,"load_case_id":1,"member_id":1,"coordinate_system":{"global":null},)"
                      R"("load":["concentrated_force",2.5,0,-1000]},)"
                      R"({"id":2,"load_case_id":1,"member_id":1,"coordinate_system":"local",)"
                      R"("load":{"qy":2,"qx":1,"type":"uniform"}}])",
                      R"("load":{"type":"concentrated_force","position":2.5,"fx":0.0,"fy":-1000.0}},)"
                      R"({"id":2,"load_case_id":1,"member_id":1,"coordinate_system":"local",)"
                      R"("load":{"type":"uniform","qx":1.0,"qy":2.0}})"},
        CanonicalCase{"combination with no factors", "", "load_combinations",
                      R"([{"id":4,"name":"C","description":"","factors":[],"sway_imperfection":0}])",
                      R"("load_combinations":[{"id":4,"name":"C","factors":[]}])"},
        CanonicalCase{"analysis with its defaults is dropped", "", "analysis",
                      R"({"order":"first_order","second_order":[50,1e-8,0.00000001,4]})", R"("nodal_loads":[]})",
                      "analysis"},
        CanonicalCase{"one setting off its default writes them all", "", "analysis",
                      R"({"second_order":{"max_iterations":100}})",
                      R"("analysis":{"order":"first_order","second_order":{"max_iterations":100,)"
                      R"("displacement_tolerance":1e-8,"residual_tolerance":1e-8,"member_subdivisions":4}})"},
        CanonicalCase{"an empty analysis array reads as the defaults", "", "analysis", "[]", R"("nodal_loads":[]})",
                      "analysis"},
        CanonicalCase{"pinned results as a set in kind order", "", "pinned_results",
                      R"(["shear","moment",{"shear":null}])", R"("pinned_results":["moment","shear"]})"},
        CanonicalCase{"area and inertia of cm² and cm⁴ are dropped", R"(,"area":"cm²","inertia":"cm⁴")", "", "",
                      R"("rotation":"rad"},)", "area"},
        CanonicalCase{"other area units are kept", R"(,"area":"mm²","inertia":null)", "", "",
                      R"("rotation":"rad","area":"mm²"},)"}));

TEST(ProjectInfo, NullDescriptionDropsAndEmptyStays) {
  // The text is written out here because file_with() has a fixed project object.
  const std::string null_description = saved_compact(
      R"({"format_version":1,"project":{"name":"P","description":null,"author":""},"units":)" + kUnits +
      R"(},"materials":[],"sections":[],"nodes":[],"members":[],"supports":[],"load_cases":[],"nodal_loads":[]})");
  // author directly after name shows that the null description was not written, while the empty
  // author was kept as a value of its own.
  EXPECT_NE(null_description.find(R"("project":{"name":"P","author":""})"), std::string::npos) << null_description;
}

TEST(ProjectInfo, EscapesAreDecodedInKeysAndWrittenBackInTheWritersForm) {
  auto loaded = parse_project(
      R"({"format_version":1,"project":{"n\u0061me":"q\"b\\t\t\u00e9\ud83d\ude00\/"},"units":)" + kUnits +
      R"(},"materials":[],"sections":[],"nodes":[],"members":[],"supports":[],"load_cases":[],"nodal_loads":[]})");
  ASSERT_TRUE(loaded) << project_file_error_display(loaded.error());
  EXPECT_EQ(loaded->project.name, "q\"b\\t\té😀/");
  // Only the quote, the backslash and the tab are escaped again; é, the emoji and the slash are
  // written as they are. The blank after the colon belongs to the layout, which is not stripped
  // here as it is in saved_compact().
  EXPECT_NE(serialize_project(*loaded)->find(R"("name": "q\"b\\t\té😀/")"), std::string::npos);
}

// Three files show what counts: two nodes give 2, settings that are present but equal to the
// defaults give 0, and a changed order gives 1.
TEST(Revision, CountsEntitiesAndNonDefaultSettingsOnly) {
  const std::string entities = file_with("", "nodes", R"([[1,0,0],[2,1,0]])");
  EXPECT_EQ(parse_project(entities)->model.revision, 2u);
  // Each setting is spelled out with its default value, so the revision must depend on the values
  // and not on whether the analysis key is present.
  const std::string defaults_in_full =
      file_with("", "analysis",
                R"({"order":"first_order","second_order":{"max_iterations":50,"displacement_tolerance":1e-8,)"
                R"("residual_tolerance":1e-8,"member_subdivisions":4}})");
  EXPECT_EQ(parse_project(defaults_in_full)->model.revision, 0u);
  EXPECT_EQ(parse_project(file_with("", "analysis", R"({"order":"second_order"})"))->model.revision, 1u);
}

}  // namespace
}  // namespace corvalith::io
