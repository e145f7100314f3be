// The edit tool as a transaction: all or nothing on the file, dry runs, new
// projects, and the operations' results and refusals.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "corvalith/core/model_edit.hpp"
#include "corvalith/io/project_loader.hpp"
#include "edit_tool.hpp"
#include "mcp_fixture.hpp"

namespace corvalith::mcp {
namespace {

using nlohmann::json;
using testing::McpFixture;

// Runs batches of operations through the edit tool against project files in a scratch directory,
// then checks both the report that comes back and the bytes or the model left on disk. The helpers
// build the call, parse the report and give the revision that a freshly loaded file starts at,
// which is the base for the revision checks. The fixture copies the sample projects anew for each
// test, so a test may change beam.json without affecting the next one. Some tests skip the tool
// and call the naming and saving functions directly, for cases that are easier to set up that way.
class McpEdit : public McpFixture {
 protected:
  // Builds the arguments from `extra`, which carries the top-level flags such as `dry_run`. The
  // path and the operations are set last, so they win over the same keys in `extra`. The file name
  // is taken relative to the scratch directory. Unless `extra` asks for a dry run, a successful
  // call may write the file.
  json edit(const std::string& file, json operations, json extra = json::object()) {
    json arguments = std::move(extra);
    arguments["path"] = path(file);
    arguments["operations"] = std::move(operations);
    return call("edit_model", arguments);
  }
  // Works for calls whose text is a JSON report, which includes a batch that fails at one of its
  // operations. A call refused earlier answers with plain text starting "error: ", on which the
  // parser would throw, so those tests compare text_of() instead.
  json document(const json& result) { return json::parse(text_of(result)); }
  // The loader counts the records it inserts, so a loaded model starts at that revision.
  std::uint64_t loaded_revision(const std::string& file) const { return io::load_project(path(file))->model.revision; }
};

// The batch has a good operation, a bad one and another good one, so a tool that saved after each
// step would leave the new node in the file.
TEST_F(McpEdit, ABatchFailingHalfWayLeavesTheFileByteIdentical) {
  const std::string before = read("beam.json");
  const auto result = edit("beam.json", {{{"op", "add_nodes"}, {"nodes", {{{"x", 1}, {"y", 2}}}}},
                                         {{"op", "remove_nodes"}, {"nodes", {1}}},
                                         {{"op", "add_load_case"}, {"name", "Live"}}});
  EXPECT_TRUE(is_error(result));
  // `failed_operation` counts from zero, so 1 is the second entry, remove_nodes. Comparing the
  // dumped text fixes the whole report: an extra field, or a number written as 1.0 in place of 1,
  // would fail.
  EXPECT_EQ(document(result).dump(), json({{"error", "node 1 cannot be removed: it is used by member 1"},
                                           {"failed_operation", 1},
                                           {"note", "Nothing was written: the batch is all or nothing."},
                                           {"op", "remove_nodes"},
                                           {"status", "failed"},
                                           {"written", false}})
                                         .dump());
  // The first operation was acceptable by itself, so equal bytes show that its node was dropped
  // along with the rest of the batch.
  EXPECT_EQ(read("beam.json"), before);
}

// A dry run has to report the same IDs, revision and change flag as a real edit would, while the
// file keeps its bytes.
TEST_F(McpEdit, DryRunReportsTheEditAndWritesNothing) {
  const std::string before = read("beam.json");
  const auto result =
      edit("beam.json", {{{"op", "add_nodes"}, {"nodes", {{{"x", 8}, {"y", 0}}, {{"x", 9}, {"y", 0}}}}}},
           {{"dry_run", true}});
  ASSERT_FALSE(is_error(result)) << text_of(result);
  const auto doc = document(result);
  EXPECT_EQ(doc["status"], "dry_run");
  EXPECT_EQ(doc["written"], false);
  // The beam already has nodes 1 and 2, so the two new ones are numbered 3 and 4, in the order
  // given.
  EXPECT_EQ(doc["operations"][0].dump(), R"({"ids":[3,4],"op":"add_nodes"})");
  // Revisions count inserted records and not operations: one add_nodes with two nodes moves the
  // revision by 2.
  EXPECT_EQ(doc["model_revision"], loaded_revision("beam.json") + 2);
  // `changed` speaks of the model in memory, so it is true here although `written` is false.
  EXPECT_EQ(doc["changed"], true);
  EXPECT_EQ(read("beam.json"), before);

  // A dry run that would create a project creates nothing.
  const auto created = edit("fresh.json", json::array(), {{"dry_run", true}, {"create_if_missing", true}});
  // `created` tells what the call would do, so it is true even though the next check finds no
  // file.
  EXPECT_EQ(document(created)["created"], true);
  EXPECT_FALSE(std::filesystem::exists(path("fresh.json")));
}

TEST_F(McpEdit, AppliedEditsReachTheFileAndLaterCalls) {
  // This has to be read before the edit. Once the file is rewritten, loading it counts the added
  // records too, and the base for the check below would be lost.
  const std::uint64_t revision_before = loaded_revision("beam.json");
  // Operations run in order on one model, so later ones can use what earlier ones made: the file
  // has load case 1, the first operation adds case 2, and the second puts its load there.
  const auto result = edit("beam.json", {{{"op", "add_load_case"}, {"name", "  Live  "}, {"category", "live"}},
                                         {{"op", "add_nodal_load"}, {"load_case", 2}, {"node", 2}, {"fy", -5000}},
                                         {{"op", "set_support"}, {"node", 2}, {"ux", true}, {"uy", true}},
                                         {{"op", "set_analysis_settings"}, {"order", "second-order"}}});
  ASSERT_FALSE(is_error(result)) << text_of(result);
  const auto doc = document(result);
  EXPECT_EQ(doc["status"], "applied");
  EXPECT_EQ(doc["written"], true);
  EXPECT_EQ(doc["valid"], true);
  // Each of the four operations touches one record or setting, so the revision rises by 4.
  EXPECT_EQ(doc["model_revision"], revision_before + 4);
  // Loading the file again checks what was saved, independently of what the report claims.
  const auto project = io::load_project(path("beam.json"));
  ASSERT_TRUE(project);
  // The name was sent as "  Live  ", and the blanks around it are trimmed before it is stored.
  EXPECT_EQ(project->model.load_cases.at(2).name, "Live");
  // The nodal load gets ID 1 because the beam had none. at() throws on a missing ID, which the
  // test framework reports as a failure of this test.
  EXPECT_EQ(project->model.nodal_loads.at(1).fy, -5000.0);
  EXPECT_TRUE(project->model.supports.at(2).ux);
  EXPECT_EQ(project->model.analysis.order, core::AnalysisOrder::SecondOrder);
  // A different tool given the same path has to see the edit, so no call may answer from an older
  // copy of the model.
  const auto inspected = json::parse(text_of(call("inspect_model", {{"path", path("beam.json")}})));
  EXPECT_EQ(inspected["counts"]["nodal_loads"], 1);
}

TEST_F(McpEdit, SavingKeepsThePermissionsOfTheReplacedFile) {
  // Mode 0600 differs from what a newly created file usually gets, so a save that replaced the
  // file without copying its mode would show.
  ASSERT_EQ(::chmod(path("beam.json").c_str(), 0600), 0);
  ASSERT_FALSE(is_error(edit("beam.json", json::array())));
  struct stat status {};
  ASSERT_EQ(::stat(path("beam.json").c_str(), &status), 0);
  // st_mode also holds the file type, so the mask keeps just the permission bits: a regular file
  // with mode 0600 reads as 0100600 and becomes 0600.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(McpEdit, OnlyAPathThatIsNotThereCountsAsMissing) {
  // A symbolic link that points at itself cannot be looked at, but it is there: never replace it.
  std::filesystem::create_symlink("loop.json", dir_ / "loop.json");
  const auto looped = edit("loop.json", json::array(), {{"create_if_missing", true}});
  EXPECT_TRUE(is_error(looped));
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message is the system's own reason, whose wording varies between platforms.
  EXPECT_EQ(text_of(looped).rfind("error: cannot read " + path("loop.json") + ": ", 0), 0u) << text_of(looped);
  // is_symlink looks at the link itself without following it, so it works on a loop where exists()
  // would report an error.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "loop.json"));

  // An existing file that is not a project is refused, not overwritten.
  write("notes.json", "not a project");
  // `create_if_missing` allows creation only where nothing exists. It does not turn an unreadable
  // project into an empty one.
  EXPECT_TRUE(is_error(edit("notes.json", json::array(), {{"create_if_missing", true}})));
  EXPECT_EQ(read("notes.json"), "not a project");

  // Without the flag a missing path is an error, so a mistyped file name does not quietly start a
  // new project.
  const auto missing = edit("none.json", json::array());
  EXPECT_EQ(text_of(missing),
            "error: " + path("none.json") + " does not exist; pass `create_if_missing: true` to create it");

  // An empty batch is enough to create a project, and the name then comes from the file name.
  const auto created = edit("portal.final.json", json::array(), {{"create_if_missing", true}});
  ASSERT_FALSE(is_error(created)) << text_of(created);
  EXPECT_EQ(document(created)["created"], true);
  const auto project = io::load_project(path("portal.final.json"));
  ASSERT_TRUE(project);
  // Only the last extension is removed, so "portal.final.json" gives "portal.final" and not
  // "portal".
  EXPECT_EQ(project->project.name, "portal.final");
}

// The name is the last path component without its final extension. A leading dot does not start an
// extension, so ".hidden" stays whole. Paths that give no usable name fall back to "New project":
// "dir/.." names a directory, and "dir/" has an empty last component.
TEST_F(McpEdit, NewProjectNamesComeFromTheFileStem) {
  EXPECT_EQ(new_project_name("dir/portal.final.json"), "portal.final");
  EXPECT_EQ(new_project_name(".hidden"), ".hidden");
  EXPECT_EQ(new_project_name("frame"), "frame");
  EXPECT_EQ(new_project_name("dir/.."), "New project");
  EXPECT_EQ(new_project_name("dir/"), "New project");
  // The byte 0xFF cannot occur in UTF-8, and JSON text must be UTF-8, so such a name could not be
  // stored in the project file.
  EXPECT_EQ(new_project_name("bad\xFF.json"), "New project");
}

// Saving checks that the result can be read again before it touches the target. This guards
// against a model that the editing functions accept but the loader refuses.
TEST_F(McpEdit, AProjectThatWouldNotLoadBackIsNotSaved) {
  write("target.json", "old bytes");
  io::Project project = new_project("P");
  // The support is put at ID 0 through the core function, because IDs in tool arguments must be
  // positive integers and the tool would refuse this one before saving.
  core::put_support(project.model, 0, core::Support{true, true, false, {}, 0.0});
  const auto saved = save_checked_project(path("target.json"), project);
  // The assertion must stop the test on an unexpected success, since error() below may be read
  // only when the save failed.
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().rfind("the edited project was not saved because it would not load back: ", 0), 0u)
      << saved.error();
  // The old content survives because the check comes before the file is replaced.
  EXPECT_EQ(read("target.json"), "old bytes");
}

// Builds a complete model from nothing and then analyses it, which shows that the operations
// together are enough to make a project that can be solved.
TEST_F(McpEdit, BuildingAFrameFromTheCatalogue) {
  // The order matters, since each operation refers to IDs made by earlier ones: the profile needs
  // section 1 and material 1, the member needs the profile and both nodes, and the member load
  // needs the case and the member. In a new project each kind of record starts at ID 1. The untidy
  // names and the repeated "moment" are there on purpose, to show that they are accepted.
  const auto result = edit(
      "new.json",
      {{{"op", "add_material_from_catalog"}, {"name", " s355 "}},
       {{"op", "add_section_from_catalog"}, {"name", "ipe300"}},
       {{"op", "add_member_profile"}, {"section_id", 1}, {"material_id", 1}, {"theory", "timoshenko"}},
       {{"op", "add_nodes"}, {"nodes", {{{"x", 0}, {"y", 0}}, {{"x", 6}, {"y", 0}, {"label", " end "}}}}},
       {{"op", "add_members"},
        {"members", {{{"start", 1}, {"end", 2}, {"profile_id", 1}, {"releases", {{"end", {"moment", "moment"}}}}}}}},
       {{"op", "set_support"}, {"node", 1}, {"ux", true}, {"uy", true}, {"rz", true}},
       {{"op", "add_load_case"}, {"name", "Dead"}, {"self_weight", true}},
       {{"op", "add_member_load"},
        {"load_case", 1},
        {"member", 1},
        {"load", {{"type", "partial_uniform"}, {"start", 1}, {"end", 2}, {"qy", -1000}}}},
       {{"op", "add_load_combination"}, {"name", "ULS"}, {"factors", {{{"load_case", 1}, {"factor", 1.35}}}}}},
      {{"create_if_missing", true}});
  ASSERT_FALSE(is_error(result)) << text_of(result);
  const auto doc = document(result);
  // The report gives the catalogue's own spelling: " s355 " matches S355 despite the blanks and
  // the case, and "ipe300" below matches "IPE 300" without its space.
  EXPECT_EQ(doc["operations"][0].dump(), R"({"id":1,"name":"S355","op":"add_material_from_catalog"})");
  EXPECT_EQ(doc["operations"][1].dump(), R"({"id":1,"name":"IPE 300","op":"add_section_from_catalog"})");
  // No name was given for the profile, so one is made from the section's and the material's names.
  EXPECT_EQ(doc["operations"][2].dump(), R"({"id":1,"name":"IPE 300 · S355","op":"add_member_profile"})");
  const auto project = io::load_project(path("new.json"));
  ASSERT_TRUE(project);
  const auto& member = project->model.members.at(1);
  EXPECT_EQ(member.theory, core::BeamTheory::Timoshenko);
  // Listing "moment" twice gives the same result as listing it once, and the start, which was not
  // mentioned, keeps its moment connection.
  EXPECT_TRUE(member.releases.end_moment);
  EXPECT_FALSE(member.releases.start_moment);
  EXPECT_EQ(project->model.nodes.at(2).label, "end");
  // The load operation left out `coordinate_system`, so this checks the default.
  EXPECT_EQ(project->model.member_loads.at(1).coordinate_system, core::CoordinateSystem::Global);
  // The member is fixed at node 1. Its moment release at node 2 leaves that node's rotation
  // without stiffness from the member, and the analysis still has to succeed.
  const auto analysis = json::parse(text_of(call("analyze", {{"path", path("new.json")}})));
  EXPECT_EQ(analysis["status"], "success");
}

// Clients see these messages word for word, so each one is compared in full. A changed wording, a
// reordered list of names or a new operation needs an update here.
TEST_F(McpEdit, OperationRefusalsCarryTheirPrefixesAndTexts) {
  struct Case {
    json operation;
    std::string error;
    // The report repeats the operation's `op` as it was sent, so this is JSON and not a string:
    // null when the operation is not an object, and the number 5 when `op` was 5.
    json op;
  };
  // The unknown-op message lists the names in this order, so the order is checked too.
  const std::string ops =
      "add_material_from_catalog, add_section_from_catalog, add_member_profile, add_nodes, add_members, "
      "set_member_profile, set_member_releases, remove_members, remove_nodes, set_support, add_load_case, "
      "add_nodal_load, add_member_load, add_load_combination, set_analysis_settings";
  // Each row breaks one rule, or two where the order of checks matters: with load case 9 and node
  // 99 both missing, the load case is reported. Prefixes lead to the faulty item and count from
  // zero, so nodes[1] is the second node, and they nest, as in "members[0]: releases:". Limits are
  // tried just outside the range, 10001 for 1..=10000 and 101 for 1..=100, and a tolerance of
  // exactly 1 is refused because the interval is open. A `load` of null counts as absent, while 5
  // is treated as a load without a `type`.
  const std::vector<Case> cases = {
      {5, "every operation is an object with an `op` name", nullptr},
      {{{"op", 5}}, "every operation is an object with an `op` name", 5},
      {{{"op", "add_node"}}, "unknown op `add_node`; expected one of: " + ops, "add_node"},
      {{{"op", "remove_nodes"}, {"with_loads", true}},
       "unknown argument `with_loads`; expected one of: op, nodes",
       "remove_nodes"},
      {{{"op", "remove_nodes"}, {"nodes", json::array()}}, "`nodes` must be a non-empty array of IDs", "remove_nodes"},
      {{{"op", "add_nodes"}, {"nodes", {{{"x", 0}, {"y", 0}}, {{"x", 4}}}}},
       "nodes[1]: `y` (a number) is required",
       "add_nodes"},
      {{{"op", "add_nodes"}, {"nodes", {{{"x", 0}, {"y", 0}, {"id", 2}}}}},
       "nodes[0]: node 2 already exists",
       "add_nodes"},
      {{{"op", "add_nodes"}, {"nodes", {{{"x", 0}, {"y", 0}, {"z", 0}}}}},
       "nodes[0]: unknown argument `z`; expected one of: id, x, y, label",
       "add_nodes"},
      {{{"op", "add_nodes"}, {"nodes", {3}}}, "nodes[0]: `arguments` must be a JSON object", "add_nodes"},
      {{{"op", "add_members"}, {"members", {{{"start", 1}, {"end", 2}, {"profile_id", 1}, {"material_id", 1}}}}},
       "members[0]: give `profile_id` or `material_id` + `section_id`, not both",
       "add_members"},
      {{{"op", "add_members"}, {"members", {{{"start", 1}, {"end", 2}, {"material_id", 1}}}}},
       "members[0]: give `profile_id`, or both `material_id` and `section_id`",
       "add_members"},
      {{{"op", "add_members"}, {"members", {{{"start", 9}, {"end", 2}}}}},
       "members[0]: node 9 does not exist",
       "add_members"},
      {{{"op", "add_members"}, {"members", {{{"start", 1}, {"end", 2}, {"type", "beam"}}}}},
       "members[0]: `type` `beam` must be frame2d or truss2d",
       "add_members"},
      {{{"op", "add_members"},
        {"members",
         {{{"start", 1}, {"end", 2}, {"material_id", 1}, {"section_id", 1}, {"releases", {{"start", {"Moment"}}}}}}}},
       "members[0]: `start` lists axial, shear or moment, not \"Moment\"",
       "add_members"},
      {{{"op", "add_members"},
        {"members",
         {{{"start", 1}, {"end", 2}, {"material_id", 1}, {"section_id", 1}, {"releases", {{"middle", {}}}}}}}},
       "members[0]: releases: unknown argument `middle`; expected one of: start, end",
       "add_members"},
      {{{"op", "add_member_profile"}, {"section_id", 1}, {"material_id", 1}, {"theory", "Timoshenko"}},
       "`theory` `Timoshenko` must be euler_bernoulli or timoshenko",
       "add_member_profile"},
      {{{"op", "add_material_from_catalog"}, {"name", "  "}},
       "no catalog material is named `  `; see list_catalog",
       "add_material_from_catalog"},
      {{{"op", "add_material_from_catalog"}},
       "`name` (a catalog grade, e.g. S355) is required",
       "add_material_from_catalog"},
      {{{"op", "remove_members"}, {"members", {1}}},
       "member 1 cannot be removed: it is used by member load 1",
       "remove_members"},
      {{{"op", "set_support"}, {"node", 1}, {"springs", {0, 1}}},
       "`springs` is [kx, ky, krz] (N/m, N/m, N*m/rad)",
       "set_support"},
      {{{"op", "set_support"}, {"node", 1}, {"springs", "1, 2"}},
       "`springs` must be an array of numbers",
       "set_support"},
      {{{"op", "set_support"}}, "`node` (an ID) is required", "set_support"},
      {{{"op", "add_load_case"}, {"name", " "}}, "`name` is required", "add_load_case"},
      {{{"op", "add_load_case"}, {"name", "L"}, {"category", "Dead"}},
       "`category` `Dead` must be dead, live, snow, wind or custom",
       "add_load_case"},
      {{{"op", "add_nodal_load"}, {"load_case", "Dead"}, {"node", 1}},
       "`load_case` must be an ID (a positive integer)",
       "add_nodal_load"},
      {{{"op", "add_nodal_load"}, {"load_case", 9}, {"node", 99}}, "load case 9 does not exist", "add_nodal_load"},
      {{{"op", "add_member_load"},
        {"load_case", 1},
        {"member", 1},
        {"coordinate_system", "Global"},
        {"load", {{"type", "uniform"}}}},
       "`coordinate_system` `Global` must be global, local or global_projected",
       "add_member_load"},
      {{{"op", "add_member_load"}, {"load_case", 1}, {"member", 1}, {"load", nullptr}},
       "`load` (an object with a `type`) is required",
       "add_member_load"},
      {{{"op", "add_member_load"}, {"load_case", 1}, {"member", 1}, {"load", 5}},
       "load: `type` is required",
       "add_member_load"},
      {{{"op", "add_member_load"}, {"load_case", 1}, {"member", 1}, {"load", {{"type", "uniform"}, {"start", 0}}}},
       "load: unknown argument `start`; expected one of: type, qx, qy",
       "add_member_load"},
      {{{"op", "add_member_load"},
        {"load_case", 1},
        {"member", 1},
        {"load", {{"type", "partial_uniform"}, {"start", 0}}}},
       "load: `end` (a number) is required",
       "add_member_load"},
      {{{"op", "add_member_load"}, {"load_case", 1}, {"member", 1}, {"load", {{"type", "wind"}}}},
       "load: `type` `wind` must be uniform, partial_uniform, linearly_varying, concentrated_force, "
       "concentrated_moment or thermal",
       "add_member_load"},
      {{{"op", "add_load_combination"}, {"name", "C"}, {"factors", json::array()}},
       "`factors` (a non-empty array of {load_case, factor}) is required",
       "add_load_combination"},
      {{{"op", "add_load_combination"},
        {"name", "C"},
        {"factors", {{{"load_case", 1}, {"factor", 1}}, {{"load_case", 5}, {"factor", 1}}}}},
       "factors[1]: load case 5 does not exist",
       "add_load_combination"},
      {{{"op", "add_load_combination"}, {"name", "C"}, {"factors", {{{"load_case", 1}}}}},
       "factors[0]: `factor` (a number) is required",
       "add_load_combination"},
      {{{"op", "set_analysis_settings"}, {"order", "second_order"}},
       "`order` `second_order` must be first-order or second-order",
       "set_analysis_settings"},
      {{{"op", "set_analysis_settings"}, {"max_iterations", 10001}},
       "`max_iterations` must be an integer in 1..=10000",
       "set_analysis_settings"},
      {{{"op", "set_analysis_settings"}, {"member_subdivisions", 101}},
       "`member_subdivisions` must be an integer in 1..=100",
       "set_analysis_settings"},
      {{{"op", "set_analysis_settings"}, {"displacement_tolerance", 1}},
       "`displacement_tolerance` must be in (0, 1)",
       "set_analysis_settings"},
      {{{"op", "set_analysis_settings"}, {"order", "second-order"}, {"residual_tolerance", -1e-9}},
       "`residual_tolerance` must be in (0, 1)",
       "set_analysis_settings"},
  };
  const std::string before = read("beam.json");
  // All rows run against the same beam.json, which works because a refused batch leaves it
  // untouched.
  for (const auto& c : cases) {
    // A valid load case goes first, so the row under test has index 1 and there is an accepted
    // change that must be thrown away.
    const auto result = edit("beam.json", {{{"op", "add_load_case"}, {"name", "First"}}, c.operation});
    // These checks do not stop the test, so one run shows every row that fails, each labelled with
    // its operation.
    EXPECT_TRUE(is_error(result)) << c.operation;
    const auto doc = document(result);
    EXPECT_EQ(doc["error"], c.error) << c.operation;
    EXPECT_EQ(doc["failed_operation"], 1) << c.operation;
    EXPECT_EQ(doc["op"], c.op) << c.operation;
  }
  // One comparison after the loop is enough: had any batch saved its "First" load case, the bytes
  // would differ.
  EXPECT_EQ(read("beam.json"), before);
}

TEST_F(McpEdit, RevisionsAndChangesFollowTheModelsEdits) {
  struct Case {
    json operations;
    // Counted from the revision of the freshly loaded file, so the rows do not depend on how many
    // records the beam has.
    std::uint64_t added_revisions;
    bool changed;
  };
  // A second set_support that finds nothing to remove adds no revision, so the third row stays at
  // 1, and an `angle` alone does not make a support. set_analysis_settings counts as a change even
  // when it names no setting. Removing the member with its loads adds 2: one for the load and one
  // for the member.
  const std::vector<Case> cases = {
      {json::array(), 0, false},
      {{{{"op", "set_support"}, {"node", 2}}}, 1, true},  // removes the roller at node 2
      {{{{"op", "set_support"}, {"node", 2}}, {{"op", "set_support"}, {"node", 2}, {"angle", 1}}}, 1, true},
      {{{{"op", "set_analysis_settings"}}}, 1, true},
      {{{{"op", "remove_members"}, {"members", {1}}, {"with_loads", true}}}, 2, true},
  };
  for (const auto& c : cases) {
    // The dry run keeps the file as it was, so each row starts from the same model and revision.
    const auto doc = document(edit("beam.json", c.operations, {{"dry_run", true}}));
    EXPECT_EQ(doc["model_revision"], loaded_revision("beam.json") + c.added_revisions) << c.operations;
    EXPECT_EQ(doc["changed"], c.changed) << c.operations;
  }
  // Removing a support that is already gone is no error: the second operation succeeds and reports
  // `removed` as false.
  const auto removed = document(edit(
      "beam.json", {{{"op", "set_support"}, {"node", 2}}, {{"op", "set_support"}, {"node", 2}}}, {{"dry_run", true}}));
  EXPECT_EQ(removed["operations"].dump(),
            R"([{"node":2,"op":"set_support","removed":true},{"node":2,"op":"set_support","removed":false}])");
  // Without `with_loads` this removal is refused, because member load 1 uses the member. With it,
  // the load goes too and its ID is reported.
  const auto with_loads = document(
      edit("beam.json", {{{"op", "remove_members"}, {"members", {1}}, {"with_loads", true}}}, {{"dry_run", true}}));
  EXPECT_EQ(with_loads["operations"][0].dump(), R"({"members":[1],"op":"remove_members","removed_member_loads":[1]})");
  // A zero-length member is accepted and reported by the validation, and still written.
  const auto invalid = document(edit(
      "beam.json",
      {{{"op", "add_members"}, {"members", {{{"start", 1}, {"end", 1}, {"material_id", 1}, {"section_id", 1}}}}}}));
  // Validation findings are reported but do not block the save, so a model can be stored while it
  // is still unfinished. Only a project that would not load back is held back.
  EXPECT_EQ(invalid["valid"], false);
  // A lower bound is enough, since one bad member may break several validation rules.
  EXPECT_GE(invalid["errors"].get<int>(), 1);
  EXPECT_EQ(invalid["written"], true);
}

TEST_F(McpEdit, TopLevelArguments) {
  // These refusals come before any operation runs, so they are plain text and not a JSON report.
  EXPECT_EQ(text_of(call("edit_model", {{"path", path("beam.json")}})),
            "error: `operations` (an array of operations) is required");
  // Unknown arguments are refused, not ignored, so a misspelt `dry_run` cannot turn into a real
  // edit.
  EXPECT_EQ(text_of(call("edit_model", {{"path", path("beam.json")}, {"operations", json::array()}, {"force", true}})),
            "error: unknown argument `force`; expected one of: path, operations, create_if_missing, dry_run");
}

}  // namespace
}  // namespace corvalith::mcp
