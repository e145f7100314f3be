// Nodes, supports, connectivity and prescribed support displacements.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "validation/checks.hpp"
#include "validation_fixtures.hpp"

namespace corvalith::core {
namespace {

using corvalith::testing::node;
using ::testing::ElementsAre;
using testing::frame;
using ::testing::IsEmpty;
using testing::messages;

// Feeds small hand-built models to the validator and compares the findings with exact texts. A
// model goes either through validate_model, whose list comes back sorted, or straight into a
// single check that appends to a Diagnostics list in its own order. Results are then filtered by
// code or turned into strings, so wording, number format and order are all under test. NaN serves
// as the non-finite input; it equals nothing, itself included, so expectations look at the printed
// message.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One frame member from node 1 to node 2, without supports.
Model single_member() {
  // Lacks only a support: validated as it stands it gives one finding, FEM007. A test that adds no
  // holding support has to expect that finding beside its own.
  Model model;
  model.nodes[1] = node(1, 0.0, 0.0);
  model.nodes[2] = node(2, 3.0, 0.0);
  model.materials[1] = testing::steel();
  model.sections[1] = testing::rectangle(1, 0.2, 0.4);
  model.members[1] = frame(1, 1, 2);
  return model;
}

Support restraining(bool ux, bool uy, bool rz) {
  return corvalith::testing::support(ux, uy, rz);
}

TEST(NodeChecks, NodesWithoutMembers) {
  Model model;
  model.nodes[1] = node(1, 0.0, 0.0);
  model.nodes[3] = node(3, 1.0, kNan);
  // Node 3 breaks two rules and gets a finding for each; being unconnected does not hide its bad y
  // coordinate.
  const std::vector<Diagnostic> list = validate_model(model);
  EXPECT_THAT(messages(list, DiagnosticCode::Fem101),
              ElementsAre("Node 1 is not connected to any member.", "Node 3 is not connected to any member."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem005),
              ElementsAre("Node 3 has a non-finite coordinate (x = 1, y = NaN)."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem007),
              ElementsAre("The model has no members, so there is no structure to analyse."));
  // Two FEM101, one FEM005 and one FEM007 make four, so the loose nodes are not reported as free
  // structures as well.
  EXPECT_EQ(list.size(), 4u);
}

TEST(NodeChecks, FreeStructureNamesItsSmallestNode) {
  Model model = single_member();
  const std::vector<Diagnostic> list = validate_model(model);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (Diagnostic{EntityRef{EntityKind::Node, 1},
                                 "The structure containing node 1 (2 nodes) has no restrained degree "
                                 "of freedom and can move freely.",
                                 Severity::Error, DiagnosticCode::Fem007}));
}

TEST(NodeChecks, SpringsHoldOnlyWhenPositive) {
  struct Case {
    double kx;
    std::vector<std::string> fem004;
    std::size_t fem007;
  };
  const std::vector<Case> cases = {
      {1000.0, {}, 0},
      {-5.0, {"The spring kx = -5 of the support at node 2 is negative."}, 1},
      {0.0, {}, 1},
      {-0.0, {}, 1},
  };
  for (const Case& c : cases) {
    Model model = single_member();
    // A default support restrains nothing, so kx alone decides. At 1000 the structure counts as
    // held although only x is resisted; -5 is reported and gives no hold either; 0 and -0.0 mean
    // no spring, which is no FEM004 but leaves the structure free.
    Support s;
    s.springs.kx = c.kx;
    model.supports[2] = s;
    EXPECT_EQ(messages(model, DiagnosticCode::Fem004), c.fem004) << c.kx;
    EXPECT_EQ(messages(model, DiagnosticCode::Fem007).size(), c.fem007) << c.kx;
  }
  Model model = single_member();
  Support s;
  // NaN raises FEM005 instead of FEM004, and since it is not a positive stiffness the structure
  // still counts as free.
  s.springs.kx = kNan;
  model.supports[2] = s;
  EXPECT_THAT(messages(model, DiagnosticCode::Fem005),
              ElementsAre("The spring kx = NaN of the support at node 2 is not finite."));
  EXPECT_EQ(messages(model, DiagnosticCode::Fem007).size(), 1u);
}

TEST(SupportChecks, AngleAndSpringFindingsInOrder) {
  Model model = single_member();
  Support s = restraining(true, false, true);
  s.angle = kNan;
  // In the order kx, ky, krz each value meets a different rule: NaN is reported as non-finite
  // only, although ux is restrained; -1 is negative on a free uy; 5 is a valid stiffness but
  // clashes with the restrained rz.
  s.springs = {kNan, -1.0, 5.0};
  model.supports[1] = s;
  Support stiff = restraining(true, false, false);
  stiff.springs.kx = 1000.0;
  model.supports[2] = stiff;
  Support quiet = restraining(true, false, false);  // kx = 0 beside a restraint is fine
  model.supports[9] = quiet;
  validation::Diagnostics out;
  // Called directly to see the order of appending: the support on the nonexistent node 9 comes
  // before the value findings of nodes 1 and 2, and within a support the angle comes before the
  // springs. Sorting by code, as validate_model does, would move the FEM004 entries ahead of
  // FEM005.
  validation::check_nodes_and_supports(model, out);
  std::vector<std::string> texts;
  for (const Diagnostic& d : out) texts.push_back(std::string(diagnostic_code_text(d.code)) + " " + d.message);
  EXPECT_THAT(texts, ElementsAre("FEM003 A support is attached to node 9, which does not exist.",
                                 "FEM005 The support at node 1 has a non-finite rotation angle (NaN).",
                                 "FEM005 The spring kx = NaN of the support at node 1 is not finite.",
                                 "FEM004 The spring ky = -1 of the support at node 1 is negative.",
                                 "FEM004 The spring krz = 5 of the support at node 1 acts on a rigidly "
                                 "restrained DOF; use either the restraint or the spring.",
                                 "FEM004 The spring kx = 1000 of the support at node 2 acts on a rigidly "
                                 "restrained DOF; use either the restraint or the spring."));
  EXPECT_EQ(out[0].subject, (EntityRef{EntityKind::Support, 9}));
}

TEST(NodeChecks, EachFreePartIsReportedOnce) {
  Model model = single_member();
  model.supports[1] = restraining(true, true, true);
  // A second frame 4-5-6 without support, with a closed member at node 6.
  model.nodes[4] = node(4, 10.0, 0.0);
  model.nodes[5] = node(5, 10.0, 3.0);
  model.nodes[6] = node(6, 13.0, 3.0);
  // Runs from 5 to 4, so the smallest node of this part is not the first one met; the finding must
  // still name node 4.
  model.members[2] = frame(2, 5, 4);
  model.members[3] = frame(3, 5, 6);
  model.members[4] = frame(4, 6, 6);
  // A node used only by a member whose other node is missing.
  model.nodes[7] = node(7, 20.0, 0.0);
  // Node 7 counts as connected, so it gets no FEM101, and its part is not reported as free
  // although nothing supports it.
  model.members[5] = frame(5, 7, 99);
  const std::vector<Diagnostic> list = validate_model(model);
  EXPECT_THAT(messages(list, DiagnosticCode::Fem007),
              ElementsAre("The structure containing node 4 (3 nodes) has no restrained degree of "
                          "freedom and can move freely."));
  EXPECT_THAT(messages(list, DiagnosticCode::Fem101), IsEmpty());
  EXPECT_EQ(validation::connected_node_ids(model), (std::set<Id>{1, 2, 4, 5, 6, 7, 99}));
  // Start then end of each member in id order, repeats kept: member 2 gives 5, 4 and the closed
  // member 4 gives 6, 6. The set above holds the same ids once, the nonexistent 99 included.
  EXPECT_THAT(validation::member_end_node_ids(model), ElementsAre(1, 2, 5, 4, 5, 6, 6, 6, 7, 99));
}

// A non-zero component is accepted only where the support rigidly restrains it and a connected
// member provides it. Zero components, -0.0 included, pass even without a restraint. A nonexistent
// node yields FEM003 alone, its NaN going unreported.
TEST(SupportDisplacementChecks, Findings) {
  struct Case {
    const char* name;
    Support support;
    MemberKind kind;
    bool release_end_moment;
    Id node;
    SupportDisplacement displacement;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"all zero", restraining(false, false, false), MemberKind::Frame2d, false, 2, {0.0, -0.0, 0.0}, {}},
      {"missing node",
       restraining(true, true, true),
       MemberKind::Frame2d,
       false,
       9,
       {kNan, 0.0, 0.0},
       {"FEM003 Load case 1 prescribes a displacement of node 9, which does not exist."}},
      {"non-finite",
       restraining(true, true, true),
       MemberKind::Frame2d,
       false,
       2,
       {kNan, 0.0, 0.00001},
       {"FEM005 Load case 1 prescribes a non-finite displacement of node 2 ([NaN, 0.0, 1e-5])."}},
      {"not restrained",
       restraining(false, true, false),
       MemberKind::Frame2d,
       false,
       2,
       {0.01, -0.02, 0.0},
       {"FEM010 Load case 1 prescribes Δx = 0.01 at node 2, but that degree of freedom is not "
        "rigidly restrained there."}},
      {"spring does not count",
       [] {
         Support s;
         // A spring gives way under load however stiff it is, so 1e6 does not make ux a rigid
         // restraint that could impose 0.01.
         s.springs.kx = 1e6;
         return s;
       }(),
       MemberKind::Frame2d,
       false,
       2,
       {0.01, 0.0, 0.0},
       {"FEM010 Load case 1 prescribes Δx = 0.01 at node 2, but that degree of freedom is not "
        "rigidly restrained there."}},
      {"truss gives no rotation",
       restraining(true, true, true),
       MemberKind::Truss2d,
       false,
       2,
       {0.0, 0.0, 0.001},
       {"FEM010 Load case 1 prescribes Δθ = 0.001 at node 2, but no connected member provides that "
        "degree of freedom there."}},
      {"released end gives no rotation",
       restraining(true, true, true),
       MemberKind::Frame2d,
       true,
       2,
       {0.0, 0.0, 0.001},
       {"FEM010 Load case 1 prescribes Δθ = 0.001 at node 2, but no connected member provides that "
        "degree of freedom there."}},
      {"truss gives translations",
       restraining(true, true, false),
       MemberKind::Truss2d,
       false,
       2,
       {0.01, 0.02, 0.0},
       {}},
      {"frame gives rotation",
       restraining(false, false, true),
       MemberKind::Frame2d,
       false,
       2,
       {0.01, 0.0, 0.001},
       {"FEM010 Load case 1 prescribes Δx = 0.01 at node 2, but that degree of freedom is not "
        "rigidly restrained there."}},
  };
  for (const Case& c : cases) {
    Model model = single_member();
    model.members[1].member_type = c.kind;
    // Node 2 is the end of the only member, so releasing the end moment leaves nothing there that
    // provides a rotation.
    model.members[1].releases.end_moment = c.release_end_moment;
    model.supports[2] = c.support;
    LoadCase lc;
    lc.id = 1;
    lc.name = "Settlement";
    lc.support_displacements[c.node] = c.displacement;
    model.load_cases[1] = lc;
    validation::Diagnostics out;
    // Run alone, so the unsupported structure of the "all zero" case, a FEM007 in validate_model,
    // does not reach this list.
    validation::check_support_displacements(model, out);
    std::vector<std::string> texts;
    for (const Diagnostic& d : out) {
      EXPECT_EQ(d.subject, (EntityRef{EntityKind::LoadCase, 1}));
      texts.push_back(std::string(diagnostic_code_text(d.code)) + " " + d.message);
    }
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace corvalith::core
