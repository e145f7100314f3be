// Subdivision of a model into part members with their nodes, releases and loads.

#include "corvalith/analysis/refine.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "analysis_error_internal.hpp"
#include "analysis_models.hpp"
#include "corvalith/core/model_edit.hpp"

namespace corvalith::analysis {
namespace {

using namespace testing;

// Refines small models with refine_model and checks the ids, geometry, releases and loads that
// come out. A split member keeps its id on its first part, while further parts and inner nodes are
// numbered on from the largest ids in use; the returned part map lists the parts from start to
// end. Loads are then replaced by pieces on those parts. This model has more nodes than members,
// so the tests can tell the two numberings apart.
core::Model ten_nodes_two_members() {
  core::Model model = base_model();
  for (core::Id id = 1; id <= 10; ++id) add_node(model, id, static_cast<double>(id), 0.0);
  add_member(model, 1, 1, 2);
  add_member(model, 2, 3, 4);
  return model;
}

TEST(Refine, NewNodesAndPartsFollowTheLargestIds) {
  const core::Model model = ten_nodes_two_members();
  const auto refined = refine_model(model, 4);
  ASSERT_TRUE(refined.has_value());
  // Part ids are handed out member by member: member 1 takes 3 to 5 before member 2 takes 6 to 8.
  EXPECT_EQ(refined->parts, (PartMap{{1, {1, 3, 4, 5}}, {2, {2, 6, 7, 8}}}));
  const core::Model& m = refined->model;
  EXPECT_EQ(m.nodes.size(), 16u);
  EXPECT_EQ(m.members.at(1).start_node, 1u);
  // The three inner nodes of member 1 are 11 to 13 and those of member 2 are 14 to 16, so the
  // parts of member 2 run 3-14, 14-15, 15-16, 16-4.
  EXPECT_EQ(m.members.at(1).end_node, 11u);
  EXPECT_EQ(m.members.at(4).start_node, 12u);
  EXPECT_EQ(m.members.at(5).end_node, 2u);
  EXPECT_EQ(m.members.at(6).start_node, 14u);
  EXPECT_EQ(m.members.at(8).end_node, 4u);
  // Node 12 is the middle one of member 1, which runs from x = 1 to x = 2.
  EXPECT_DOUBLE_EQ(m.nodes.at(12).x, 1.5);
  // Two nodes and three part members per subdivided member, three edits each at least.
  EXPECT_GT(m.revision, model.revision);
  EXPECT_EQ(model.members.size(), 2u) << "the given model is never changed";
}

TEST(Refine, InternalNodesLieEvenlyOnTheMember) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 3.0, 4.0);
  add_member(model, 1, 1, 2);
  const auto refined = refine_model(model, 4);
  ASSERT_TRUE(refined.has_value());
  const std::vector<std::pair<double, double>> expected{{0.75, 1.0}, {1.5, 2.0}, {2.25, 3.0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The model has nodes 1 and 2, so the inner ones are 3, 4 and 5 in order from the start.
    // Quarters of 3 and 4 are exact in binary, which allows an exact comparison.
    const core::Node& node = refined->model.nodes.at(3 + i);
    EXPECT_EQ(node.x, expected[i].first);
    EXPECT_EQ(node.y, expected[i].second);
    // Inner nodes are bare points. A support copied from an end node would hold the member where
    // it should be free to move.
    EXPECT_FALSE(node.label.has_value());
    EXPECT_TRUE(node.metadata.empty());
    EXPECT_EQ(refined->model.supports.count(node.id), 0u);
  }
}

TEST(Refine, FewerThanTwoPartsOrAnAxialBarKeepsTheMember) {
  core::Model model = ten_nodes_two_members();
  add_member_load(model, 1, 1, 1, core::UniformLoad{0.0, -1.0});
  for (const std::uint32_t n : {0u, 1u}) {
    const auto refined = refine_model(model, n);
    ASSERT_TRUE(refined.has_value());
    EXPECT_EQ(refined->parts, (PartMap{{1, {1}}, {2, {2}}}));
    // With nothing to split no edit is made at all, so even the revision stays the same.
    EXPECT_EQ(refined->model.revision, model.revision);
    EXPECT_EQ(refined->model.nodes.size(), model.nodes.size());
    EXPECT_EQ(refined->model.member_loads.count(1), 1u);
  }
  // Member 2 becomes an axial bar while member 1 stays a frame member, so one call has to split
  // the one and leave the other whole.
  core::Member truss = model.members.at(2);
  truss.member_type = core::MemberKind::Truss2d;
  ASSERT_TRUE(core::replace_member(model, truss).has_value());
  add_member_load(model, 2, 1, 2, core::UniformLoad{0.0, -1.0});
  const auto refined = refine_model(model, 3);
  ASSERT_TRUE(refined.has_value());
  EXPECT_EQ(refined->parts.at(2), (std::vector<core::Id>{2}));
  EXPECT_EQ(refined->model.member_loads.at(2).member_id, 2u) << "an axial bar keeps its loads and their ids";
}

TEST(Refine, ReleasesStayAtTheOuterEnds) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 6.0, 0.0);
  add_member(model, 1, 1, 2);
  core::Member member = model.members.at(1);
  member.releases.start_moment = true;
  member.releases.end_moment = true;
  member.bow_imperfection = 0.01;
  ASSERT_TRUE(core::replace_member(model, member).has_value());
  const auto refined = refine_model(model, 3);
  ASSERT_TRUE(refined.has_value());
  const auto& parts = refined->parts.at(1);
  ASSERT_EQ(parts.size(), 3u);
  const auto& m = refined->model.members;
  // The flags are three for the start followed by three for the end, with the moment last in each
  // group. The first part keeps just the start hinge and the last part just the end hinge; a hinge
  // repeated at an inner node would break the continuity of the member.
  EXPECT_EQ(m.at(parts[0]).releases, (core::EndReleases{false, false, true, false, false, false}));
  EXPECT_EQ(m.at(parts[1]).releases, core::EndReleases{});
  EXPECT_EQ(m.at(parts[2]).releases, (core::EndReleases{false, false, false, false, false, true}));
  // The bow value is passed on to every part unchanged, not divided by three.
  for (const core::Id part : parts) EXPECT_EQ(m.at(part).bow_imperfection, 0.01);
}

TEST(Refine, LoadsMoveOntoThePartsWithNewIds) {
  struct Row {
    std::vector<core::Id> loads;
    std::vector<core::Id> expected_ids;
  };
  // A removed load that held the largest id gives that id to its first piece again.
  for (const Row& row : std::vector<Row>{{{1, 2}, {3, 4, 5, 6}}, {{1}, {1, 2}}}) {
    core::Model model = base_model();
    add_node(model, 1, 0.0, 0.0);
    add_node(model, 2, 4.0, 0.0);
    add_member(model, 1, 1, 2);
    // With loads 1 and 2, the pieces of load 1 become 3 and 4, then those of load 2 become 5 and
    // 6. With load 1 alone, removing it leaves no ids in use, so numbering begins at 1 again.
    for (const core::Id id : row.loads) add_member_load(model, id, 1, 1, core::UniformLoad{0.0, -1000.0});
    const auto refined = refine_model(model, 2);
    ASSERT_TRUE(refined.has_value());
    std::vector<core::Id> ids;
    for (const auto& [id, load] : refined->model.member_loads) ids.push_back(id);
    EXPECT_EQ(ids, row.expected_ids);
    const auto& loads = refined->model.member_loads;
    EXPECT_EQ(loads.at(row.expected_ids[0]).member_id, 1u);
    // The pieces of a load are numbered along the member, so the second id belongs to the second
    // part.
    EXPECT_EQ(loads.at(row.expected_ids[1]).member_id, refined->parts.at(1)[1]);
  }
}

TEST(Refine, LoadsOfInterleavedMembersSplitMemberByMemberInIdOrder) {
  core::Model model = ten_nodes_two_members();
  // Loads 1 and 3 act on member 2 and load 2 on member 1, so the order of load ids differs from
  // the order of members.
  add_member_load(model, 1, 1, 2, core::UniformLoad{0.0, -1000.0});
  add_member_load(model, 2, 1, 1, core::UniformLoad{0.0, -2000.0});
  add_member_load(model, 3, 1, 2, core::UniformLoad{0.0, -3000.0});
  const auto refined = refine_model(model, 2);
  ASSERT_TRUE(refined.has_value());
  ASSERT_EQ(refined->parts, (PartMap{{1, {1, 3}}, {2, {2, 4}}}));
  std::vector<std::tuple<core::Id, core::Id, double>> loads;
  for (const auto& [id, load] : refined->model.member_loads) {
    loads.emplace_back(id, load.member_id, std::get<core::UniformLoad>(load.load).qy);
  }
  // Member 1 goes first, so load 2 yields ids 4 and 5 although load 1 has the smaller id. Member 2
  // follows with load 1 as 6 and 7, then load 3 as 8 and 9. Each piece keeps the full intensity,
  // because a uniform load is per length and is not shared out.
  const std::vector<std::tuple<core::Id, core::Id, double>> expected{{4, 1, -2000.0}, {5, 3, -2000.0}, {6, 2, -1000.0},
                                                                     {7, 4, -1000.0}, {8, 2, -3000.0}, {9, 4, -3000.0}};
  EXPECT_EQ(loads, expected);
}

TEST(Refine, ConcentratedLoadGoesToOnePartAtItsOwnPosition) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  add_node(model, 2, 8.0, 0.0);
  add_member(model, 1, 1, 2);
  add_member_load(model, 1, 1, 1, core::ConcentratedForceLoad{5.0, 0.0, -1.0}, core::CoordinateSystem::Local);
  const auto refined = refine_model(model, 4);
  ASSERT_TRUE(refined.has_value());
  ASSERT_EQ(refined->model.member_loads.size(), 1u);
  const core::MemberLoad& load = refined->model.member_loads.begin()->second;
  // Four parts of length 2 put position 5 in the third part, which covers 4 to 6. Its position is
  // then counted from that part's start: 5 - 4 = 1.
  EXPECT_EQ(load.member_id, refined->parts.at(1)[2]);
  EXPECT_EQ(load.coordinate_system, core::CoordinateSystem::Local);
  EXPECT_DOUBLE_EQ(std::get<core::ConcentratedForceLoad>(load.load).position, 1.0);
}

TEST(Refine, NoFreeNodeIdFails) {
  core::Model model = base_model();
  add_node(model, 1, 0.0, 0.0);
  // The largest 64-bit id is taken, so one more would wrap round to 0. The refinement has to
  // return an error that names this node instead of numbering on from zero.
  add_node(model, 18446744073709551615u, 4.0, 0.0);
  add_member(model, 1, 1, 18446744073709551615u);
  const auto refined = refine_model(model, 2);
  ASSERT_FALSE(refined.has_value());
  EXPECT_EQ(refined.error(),
            (core::ModelError{core::ModelErrorKind::AlreadyExists, {core::EntityKind::Node, 18446744073709551615u}}));
}

}  // namespace
}  // namespace corvalith::analysis
