// The edit operations, labels and member geometry: ids, revisions, look-ups, removals and their texts.

#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/labels.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/core/white_space.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "corvalith/testing/model_builder.hpp"
#include "model_geometry_internal.hpp"

namespace corvalith::core {
namespace {

// All fields but the id keep their defaults, so an insert that accepts such a record has not
// checked its references or its values.
template <class Record>
Record with_id(Id id) {
  Record record;
  record.id = id;
  return record;
}

LoadCase load_case_named(Id id, std::string name) {
  LoadCase load_case = with_id<LoadCase>(id);
  load_case.name = std::move(name);
  return load_case;
}

NodalLoad nodal_load_at(Id id, Id node_id) {
  NodalLoad load = with_id<NodalLoad>(id);
  load.node_id = node_id;
  return load;
}

MemberLoad member_load_on(Id id, Id member_id) {
  MemberLoad load = with_id<MemberLoad>(id);
  load.member_id = member_id;
  return load;
}

using corvalith::testing::support;

Node node(Id id, double x = 0.0, double y = 0.0) {
  Node n = with_id<Node>(id);
  n.x = x;
  n.y = y;
  return n;
}

// The end nodes need not exist: insert_member accepts ids that no node has, and several tests
// below rely on that.
Member member(Id id, Id start, Id end) {
  Member m;
  m.id = id;
  m.start_node = start;
  m.end_node = end;
  return m;
}

// Goes through insert_node rather than the map, so the revision starts at the number of nodes
// given. A refused node is reported, but the remaining ones are still inserted.
Model model_with_nodes(std::vector<Node> nodes) {
  Model model;
  for (Node& n : nodes) EXPECT_TRUE(insert_node(model, std::move(n)));
  return model;
}

TEST(ModelError, Texts) {
  struct Case {
    ModelError error;
    std::string text;
  };
  // A support has no id of its own and is named by its node, as in "support at node 7". For InUse
  // the second entity is the user that blocks the removal.
  const std::vector<Case> cases = {
      {{ModelErrorKind::AlreadyExists, {EntityKind::Node, 5}}, "node 5 already exists"},
      {{ModelErrorKind::DoesNotExist, {EntityKind::MemberProfile, 2}}, "member profile 2 does not exist"},
      {{ModelErrorKind::DoesNotExist, {EntityKind::Support, 7}}, "support at node 7 does not exist"},
      {{ModelErrorKind::InUse, {EntityKind::Node, 4}, {EntityKind::Support, 4}},
       "node 4 cannot be removed: it is used by support at node 4"},
      {{ModelErrorKind::InUse, {EntityKind::Member, 3}, {EntityKind::MemberLoad, 8}},
       "member 3 cannot be removed: it is used by member load 8"},
      {{ModelErrorKind::ZeroLengthMember, {EntityKind::Member, 2}}, "member 2 has zero or non-finite length"},
      {{ModelErrorKind::InvalidId, {EntityKind::Node, 0}}, "node 0 has invalid ID 0; IDs must be positive integers"},
      {{ModelErrorKind::InvalidId, {EntityKind::LoadCombination, 0}},
       "load combination 0 has invalid ID 0; IDs must be positive integers"},
  };
  for (const Case& c : cases) EXPECT_EQ(model_error_text(c.error), c.text);
}

// The next id is one above the highest in use, not the first gap: 3 and 9 give 10, and an empty
// table gives 1. Once 9 is removed the answer falls to 4, so an id freed at the top is handed out
// again.
TEST(ModelEdit, NextIds) {
  Model model = model_with_nodes({node(3), node(9)});
  EXPECT_EQ(next_node_id(model), 10u);
  EXPECT_EQ(next_member_id(model), 1u);
  ASSERT_TRUE(remove_node(model, 9));
  EXPECT_EQ(next_node_id(model), 4u);

  // One above the largest id would wrap to 0, which is an invalid id. The function returns the
  // largest id itself instead, and the insert that follows fails because that id is taken.
  const Id max = std::numeric_limits<Id>::max();
  ASSERT_TRUE(insert_load_case(model, with_id<LoadCase>(max)));
  EXPECT_EQ(next_load_case_id(model), max);
  const auto again = insert_load_case(model, with_id<LoadCase>(next_load_case_id(model)));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), (ModelError{ModelErrorKind::AlreadyExists, {EntityKind::LoadCase, max}}));
}

TEST(ModelEdit, EveryInsertRefusesZeroAndTakenIds) {
  struct Case {
    EntityKind kind;
    std::function<Expected<void, ModelError>(Model&, Id)> insert;
  };
  // The inserts differ in record type, so each is wrapped to take just the model and an id. A new
  // kind of entity needs its own row to be held to the same rules.
  const std::vector<Case> cases = {
      {EntityKind::Node, [](Model& m, Id id) { return insert_node(m, node(id)); }},
      {EntityKind::Member, [](Model& m, Id id) { return insert_member(m, member(id, 1, 2)); }},
      {EntityKind::Material, [](Model& m, Id id) { return insert_material(m, with_id<Material>(id)); }},
      {EntityKind::Section, [](Model& m, Id id) { return insert_section(m, with_id<Section>(id)); }},
      {EntityKind::MemberProfile, [](Model& m, Id id) { return insert_member_profile(m, with_id<MemberProfile>(id)); }},
      {EntityKind::LoadCase, [](Model& m, Id id) { return insert_load_case(m, with_id<LoadCase>(id)); }},
      {EntityKind::NodalLoad, [](Model& m, Id id) { return insert_nodal_load(m, with_id<NodalLoad>(id)); }},
      {EntityKind::MemberLoad, [](Model& m, Id id) { return insert_member_load(m, with_id<MemberLoad>(id)); }},
      {EntityKind::LoadCombination,
       [](Model& m, Id id) { return insert_load_combination(m, with_id<LoadCombination>(id)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(entity_kind_name(c.kind)));
    // Each kind starts from an empty model, so the revision counts just its own inserts. Member 5
    // is accepted here although nodes 1 and 2 do not exist.
    Model model;
    const auto zero = c.insert(model, 0);
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error(), (ModelError{ModelErrorKind::InvalidId, {c.kind, 0}}));
    EXPECT_EQ(model.revision, 0u);
    ASSERT_TRUE(c.insert(model, 5));
    EXPECT_EQ(model.revision, 1u);
    const auto taken = c.insert(model, 5);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), (ModelError{ModelErrorKind::AlreadyExists, {c.kind, 5}}));
    EXPECT_EQ(model.revision, 1u);
    // Below the last id, above it, then each taken one again: out of order as in order.
    ASSERT_TRUE(c.insert(model, 3));
    ASSERT_TRUE(c.insert(model, 9));
    for (const Id id : {Id{3}, Id{5}, Id{9}}) EXPECT_FALSE(c.insert(model, id)) << id;
    EXPECT_EQ(model.revision, 3u);
  }
}

TEST(ModelEdit, TakenIdKeepsTheFirstRecord) {
  Model model = model_with_nodes({node(5, 1.0, 2.0)});
  const auto result = insert_node(model, node(5, 7.0, 8.0));
  ASSERT_FALSE(result);
  EXPECT_EQ(model_error_text(result.error()), "node 5 already exists");
  // The refused insert must leave the stored record as it was: x stays 1.0 and does not become
  // 7.0.
  EXPECT_EQ(model.nodes.at(5).x, 1.0);
}

TEST(ModelEdit, RevisionCountsOnlySuccessfulEdits) {
  Model model;
  // The steps run in this order on one model, and each depends on the state left by those before
  // it. Node 1, for instance, cannot be removed while member 1 uses it.
  const std::vector<std::pair<bool, bool>> steps = [&] {
    std::vector<std::pair<bool, bool>> s;  // (succeeded, expected to succeed)
    s.emplace_back(bool(insert_node(model, node(1))), true);
    s.emplace_back(bool(insert_node(model, node(1))), false);
    s.emplace_back(bool(insert_node(model, node(0))), false);
    s.emplace_back(bool(insert_node(model, node(2, 3.0))), true);
    s.emplace_back(bool(insert_member(model, member(1, 1, 2))), true);
    s.emplace_back(bool(remove_node(model, 1)), false);
    s.emplace_back(bool(remove_node(model, 42)), false);
    // put_support returns the support it replaced. No value means there was none before, not a
    // failure, so both this call and the next count as successful edits.
    s.emplace_back(!put_support(model, 0, Support{}).has_value(), true);
    s.emplace_back(put_support(model, 0, support(true, false, false)).has_value(), true);
    s.emplace_back(bool(replace_member(model, member(1, 2, 1))), true);
    s.emplace_back(bool(replace_member(model, member(9, 2, 1))), false);
    s.emplace_back(bool(replace_load_case(model, with_id<LoadCase>(1))), false);
    s.emplace_back(bool(remove_support(model, 0)), true);
    s.emplace_back(bool(remove_support(model, 0)), false);
    s.emplace_back(bool(remove_member(model, 1)), true);
    s.emplace_back(bool(remove_member_load(model, 1)), false);
    return s;
  }();
  std::uint64_t successes = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, steps[i].second) << "step " << i;
    // Counted from the expected outcomes rather than the actual ones, so a step that wrongly
    // succeeds cannot raise both sides of the comparison together.
    successes += steps[i].second ? 1 : 0;
  }
  EXPECT_EQ(model.revision, successes);
  EXPECT_EQ(model.revision, 8u);
  // Look-ups, labels and geometry leave the revision alone.
  (void)get_node(model, 1);
  (void)node_label(model, 1);
  (void)model_bounding_box(model);
  EXPECT_EQ(model.revision, 8u);
}

TEST(ModelEdit, LookUpsNameTheMissingEntity) {
  Model model = model_with_nodes({node(1, 2.0, 3.0)});
  ASSERT_TRUE(get_node(model, 1));
  // The look-up succeeds with a pointer to the stored record, hence the two dereferences.
  EXPECT_EQ((*get_node(model, 1))->x, 2.0);
  EXPECT_EQ(get_node(model, 2).error(), (ModelError{ModelErrorKind::DoesNotExist, {EntityKind::Node, 2}}));
  EXPECT_EQ(get_member(model, 3).error().entity, (EntityRef{EntityKind::Member, 3}));
  EXPECT_EQ(get_material(model, 3).error().entity, (EntityRef{EntityKind::Material, 3}));
  EXPECT_EQ(get_section(model, 3).error().entity, (EntityRef{EntityKind::Section, 3}));
  EXPECT_EQ(get_member_profile(model, 3).error().entity, (EntityRef{EntityKind::MemberProfile, 3}));
  EXPECT_EQ(get_load_case(model, 3).error().entity, (EntityRef{EntityKind::LoadCase, 3}));
  EXPECT_EQ(get_load_combination(model, 3).error().entity, (EntityRef{EntityKind::LoadCombination, 3}));
  // A node without a support is an ordinary state, so this look-up answers with a null pointer
  // where the others return an error.
  EXPECT_EQ(get_support(model, 1), nullptr);
  put_support(model, 1, support(false, false, true));
  ASSERT_NE(get_support(model, 1), nullptr);
  EXPECT_TRUE(get_support(model, 1)->rz);
}

TEST(ModelEdit, ReplacementsSwapAndReturnTheOldRecord) {
  Model model;
  ASSERT_TRUE(insert_member(model, member(1, 1, 2)));
  // The id inside the new record selects the one to replace. Nodes 3 and 4 do not exist, and the
  // replacement goes through all the same: references are not checked here either.
  const auto old = replace_member(model, member(1, 3, 4));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->start_node, 1u);
  EXPECT_EQ(model.members.at(1).start_node, 3u);
  ASSERT_TRUE(insert_load_case(model, load_case_named(2, "a")));
  const auto old_case = replace_load_case(model, load_case_named(2, "b"));
  ASSERT_TRUE(old_case);
  EXPECT_EQ(old_case->name, "a");
  EXPECT_EQ(model.load_cases.at(2).name, "b");
  // Replacing an unknown id fails and does not insert the record.
  EXPECT_EQ(replace_load_case(model, with_id<LoadCase>(3)).error(),
            (ModelError{ModelErrorKind::DoesNotExist, {EntityKind::LoadCase, 3}}));
  // Two inserts and two replacements make 4. The refused replacement adds nothing.
  EXPECT_EQ(model.revision, 4u);
}

// A node used in every way; removing the users one at a time shows the order of the checks.
TEST(ModelEdit, RemoveNodeNamesTheFirstUserInOrder) {
  // Users of the same kind are added with the higher id first: member 7 before 2, nodal load 9
  // before 3, load case 5 before 3. An answer by insertion order would then differ from the
  // expected answer by id. Node 4 is the start of member 7 and the end of member 2, so both ends
  // must be looked at.
  Model model = model_with_nodes({node(4), node(5), node(6)});
  ASSERT_TRUE(insert_member(model, member(7, 4, 5)));
  ASSERT_TRUE(insert_member(model, member(2, 6, 4)));
  put_support(model, 4, support(true, false, false));
  ASSERT_TRUE(insert_nodal_load(model, nodal_load_at(9, 4)));
  ASSERT_TRUE(insert_nodal_load(model, nodal_load_at(3, 4)));
  LoadCase case5 = with_id<LoadCase>(5);
  case5.support_displacements[4] = {};
  LoadCase case3 = with_id<LoadCase>(3);
  case3.support_displacements[4] = {};
  ASSERT_TRUE(insert_load_case(model, case5));
  ASSERT_TRUE(insert_load_case(model, case3));

  // The list gives the order in which users are reported: members, support, nodal loads, load
  // cases, and the lowest id first within a kind. Each function takes away the user just reported
  // and so exposes the next. Nodal loads and displacements are removed directly in the model,
  // without an edit operation.
  const std::vector<std::pair<EntityRef, std::function<void()>>> users = {
      {{EntityKind::Member, 2}, [&] { ASSERT_TRUE(remove_member(model, 2)); }},
      {{EntityKind::Member, 7}, [&] { ASSERT_TRUE(remove_member(model, 7)); }},
      {{EntityKind::Support, 4}, [&] { ASSERT_TRUE(remove_support(model, 4)); }},
      {{EntityKind::NodalLoad, 3}, [&] { model.nodal_loads.erase(3); }},
      {{EntityKind::NodalLoad, 9}, [&] { model.nodal_loads.erase(9); }},
      {{EntityKind::LoadCase, 3}, [&] { model.load_cases.at(3).support_displacements.clear(); }},
      {{EntityKind::LoadCase, 5}, [&] { model.load_cases.at(5).support_displacements.clear(); }},
  };
  for (const auto& [user, remove_user] : users) {
    // Read again on every pass, since the removals through edit operations raise the revision
    // between attempts. A refused remove_node must leave it and the node untouched.
    const std::uint64_t revision = model.revision;
    const auto result = remove_node(model, 4);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), (ModelError{ModelErrorKind::InUse, {EntityKind::Node, 4}, user}));
    EXPECT_EQ(model.revision, revision);
    EXPECT_TRUE(model.nodes.contains(4));
    remove_user();
  }
  const auto removed = remove_node(model, 4);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id, 4u);
  EXPECT_FALSE(model.nodes.contains(4));
  EXPECT_EQ(remove_node(model, 4).error(), (ModelError{ModelErrorKind::DoesNotExist, {EntityKind::Node, 4}}));
}

TEST(ModelEdit, RemoveNodeTexts) {
  Model model = model_with_nodes({node(1), node(2)});
  // A support that restrains nothing still keeps its node from being removed. For node 2 a default
  // entry among a load case's displacements is enough, even without a support there.
  put_support(model, 1, Support{});
  LoadCase load_case = with_id<LoadCase>(3);
  load_case.support_displacements[2] = {};
  ASSERT_TRUE(insert_load_case(model, load_case));
  EXPECT_EQ(model_error_text(remove_node(model, 1).error()),
            "node 1 cannot be removed: it is used by support at node 1");
  EXPECT_EQ(model_error_text(remove_node(model, 2).error()), "node 2 cannot be removed: it is used by load case 3");
}

TEST(ModelEdit, RemoveMemberWaitsForItsLoads) {
  Model model;
  ASSERT_TRUE(insert_member(model, member(1, 1, 2)));
  ASSERT_TRUE(insert_member_load(model, member_load_on(8, 1)));
  ASSERT_TRUE(insert_member_load(model, member_load_on(4, 1)));
  // Load 4 is named although load 8 was inserted first: the lowest id wins here too.
  EXPECT_EQ(remove_member(model, 1).error(),
            (ModelError{ModelErrorKind::InUse, {EntityKind::Member, 1}, {EntityKind::MemberLoad, 4}}));
  ASSERT_TRUE(remove_member_load(model, 4));
  ASSERT_TRUE(remove_member_load(model, 8));
  ASSERT_TRUE(remove_member(model, 1));
  EXPECT_EQ(remove_member(model, 1).error(), (ModelError{ModelErrorKind::DoesNotExist, {EntityKind::Member, 1}}));
  EXPECT_EQ(remove_member_load(model, 8).error(),
            (ModelError{ModelErrorKind::DoesNotExist, {EntityKind::MemberLoad, 8}}));
}

TEST(ModelEdit, SupportPutAndRemove) {
  Model model;
  // The model has no nodes, so a support is stored under whatever node id it is given, even 0,
  // which insert_node would refuse. The missing value says that nothing was replaced; both calls
  // raise the revision.
  EXPECT_FALSE(put_support(model, 0, support(true, false, false)).has_value());
  EXPECT_FALSE(put_support(model, 99, Support{}).has_value());
  EXPECT_EQ(model.revision, 2u);
  const auto replaced = put_support(model, 0, support(false, true, false));
  ASSERT_TRUE(replaced.has_value());
  // The returned support is the earlier one, with ux set. The removal below must then return its
  // replacement, with uy set.
  EXPECT_TRUE(replaced->ux);
  EXPECT_EQ(model.revision, 3u);
  EXPECT_EQ(model_error_text(remove_support(model, 5).error()), "support at node 5 does not exist");
  const auto removed = remove_support(model, 0);
  ASSERT_TRUE(removed);
  EXPECT_TRUE(removed->uy);
  EXPECT_EQ(model.revision, 4u);
}

// Removing a support does not clean up the load cases. The entry left behind still counts as a use
// of the node, so remove_node would name load case 1 until it is cleared.
TEST(ModelEdit, RemoveSupportKeepsPrescribedDisplacements) {
  Model model = model_with_nodes({node(1)});
  put_support(model, 1, support(true, false, false));
  LoadCase load_case = with_id<LoadCase>(1);
  load_case.support_displacements[1].ux = 0.01;
  ASSERT_TRUE(insert_load_case(model, load_case));
  ASSERT_TRUE(remove_support(model, 1));
  EXPECT_TRUE(model.load_cases.at(1).support_displacements.contains(1));
}

TEST(Labels, TrimWhiteSpace) {
  // White space is recognised by whole UTF-8 characters at both ends, and blanks inside the text
  // stay. A byte sequence that is broken or cut counts as text, so the blank after the lone byte
  // C2 is an inner one and is kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" A1 ", "A1"},
      {"\t\n\r\v\fB\x20", "B"},
      {"\u00A0\u3000C D\u2003\u0085", "C D"},  // no-break, ideographic, em space, next line
      {"\u2028\u2029\u1680x\u202F\u205F", "x"},
      {"   ", ""},
      {"", ""},
      {"\u200Bz\u200B", "\u200Bz\u200B"},  // zero-width space is not White_Space
      {"\xC2 q", "\xC2 q"},                // a broken sequence is kept as it is
      {" \xE3\x80", "\xE3\x80"},           // truncated ideographic space stays
      {"é ", "é"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << in;
}

TEST(Labels, NodeAndMemberLabels) {
  Model model = model_with_nodes({node(1), node(2), node(3)});
  model.nodes.at(1).label = " A1 ";
  model.nodes.at(2).label = "   ";
  Member m = member(4, 1, 2);
  m.label = "\u3000Beam\u3000";
  ASSERT_TRUE(insert_member(model, m));
  ASSERT_TRUE(insert_member(model, member(5, 1, 2)));

  EXPECT_EQ(node_display_label(model.nodes.at(1)), "A1");
  // A label of blanks alone counts as no label, so the default made of N and the id takes its
  // place.
  EXPECT_EQ(node_display_label(model.nodes.at(2)), "N2");
  EXPECT_EQ(node_label(model, 3), "N3");
  // Asking for the label of a node that does not exist is no failure: the default text for its id
  // is returned, and members behave the same way.
  EXPECT_EQ(node_label(model, 77), "N77");
  EXPECT_EQ(member_display_label(model.members.at(4)), "Beam");
  EXPECT_EQ(member_label(model, 5), "M5");
  EXPECT_EQ(member_label(model, 6), "M6");
}

TEST(Labels, DefaultProfileName) {
  struct Case {
    std::string section, material, name;
  };
  // Both names are trimmed before they are tested for being empty, and the separator appears just
  // when both remain. A no-break space is trimmed too, so the last row falls back to "Profile".
  const std::vector<Case> cases = {
      {"IPE 200", "S355", "IPE 200 · S355"},
      {" IPE 200 ", "\tS355\n", "IPE 200 · S355"},
      {"   ", "S355", "S355"},
      {"HEA 100", "", "HEA 100"},
      {"", "", "Profile"},
      {" ", "\u00A0", "Profile"},
  };
  for (const Case& c : cases) EXPECT_EQ(default_profile_name(c.section, c.material), c.name);
}

TEST(Geometry, LengthDirectionAndEndPoints) {
  // Nodes 2 and 3 share a point, which gives member 2 zero length. Member 1 is a 3-4-5 triangle,
  // with direction 3/5 and 4/5.
  Model model = model_with_nodes({node(1, 0.0, 0.0), node(2, 3.0, 4.0), node(3, 3.0, 4.0)});
  ASSERT_TRUE(insert_member(model, member(1, 1, 2)));
  ASSERT_TRUE(insert_member(model, member(2, 2, 3)));
  EXPECT_EQ(*member_length(model, 1), 5.0);
  const auto [c, s] = *member_direction(model, 1);
  EXPECT_EQ(c, 0.6);
  EXPECT_EQ(s, 0.8);
  const auto [a, b] = *member_end_points(model, 1);
  EXPECT_EQ(a, (Point2{0.0, 0.0}));
  EXPECT_EQ(b, (Point2{3.0, 4.0}));

  // A length of zero is a valid answer, but a direction would need a division by it and is
  // refused. The end points need no length and remain available.
  EXPECT_EQ(*member_length(model, 2), 0.0);
  EXPECT_EQ(model_error_text(member_direction(model, 2).error()), "member 2 has zero or non-finite length");
  EXPECT_TRUE(member_end_points(model, 2));
}

TEST(Geometry, HypotAvoidsOverflow) {
  Model model =
      model_with_nodes({node(1, 0.0, 0.0), node(2, 3e200, 4e200), node(3, 1.7e308, 0.0), node(4, -1.7e308, 0.0)});
  ASSERT_TRUE(insert_member(model, member(1, 1, 2)));
  ASSERT_TRUE(insert_member(model, member(2, 4, 3)));
  EXPECT_EQ(*member_length(model, 1), std::hypot(3e200, 4e200));
  EXPECT_EQ(member_length(model, 2).error().kind, ModelErrorKind::ZeroLengthMember);
  EXPECT_EQ(member_direction(model, 2).error().kind, ModelErrorKind::ZeroLengthMember);
}

TEST(Geometry, FailuresInLookUpOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Model model = model_with_nodes({node(1), node(2, nan, 0.0)});
  ASSERT_TRUE(insert_member(model, member(1, 8, 9)));
  ASSERT_TRUE(insert_member(model, member(2, 1, 9)));
  ASSERT_TRUE(insert_member(model, member(3, 1, 2)));
  struct Case {
    Id member;
    ModelError error;
  };
  // The member is looked up first, then its start node, then its end node, and the length is
  // judged last. Member 1 lacks both nodes, and the start node 8 is the one named.
  const std::vector<Case> cases = {
      {5, {ModelErrorKind::DoesNotExist, {EntityKind::Member, 5}}},
      {1, {ModelErrorKind::DoesNotExist, {EntityKind::Node, 8}}},
      {2, {ModelErrorKind::DoesNotExist, {EntityKind::Node, 9}}},
      {3, {ModelErrorKind::ZeroLengthMember, {EntityKind::Member, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(member_length(model, c.member).error(), c.error);
    EXPECT_EQ(member_direction(model, c.member).error(), c.error);
    // Member 3 has both of its nodes and fails on its NaN length alone. The end points are
    // therefore compared in the cases where a look-up fails.
    if (c.error.kind == ModelErrorKind::DoesNotExist) {
      EXPECT_EQ(member_end_points(model, c.member).error(), c.error);
    }
  }
}

TEST(Geometry, BoundingBox) {
  Model model;
  // No nodes means no box, rather than a box of zero size at the origin.
  EXPECT_FALSE(model_bounding_box(model).has_value());
  model = model_with_nodes({node(1, 0.0, 0.0), node(2, 4.0, 3.0), node(3, -1.0, 1.0)});
  EXPECT_EQ(model_bounding_box(model), (BoundingBox{-1.0, 0.0, 4.0, 3.0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One coordinate that is not finite voids the whole box. Comparisons with NaN are false, so a
  // plain minimum and maximum could pass over it unnoticed. Ids 0, 5 and 9 put the bad node before
  // or after the good ones in the map's order.
  for (const Node& bad : {node(9, 0.0, nan), node(0, inf, 0.0), node(5, 1.0, -inf)}) {
    std::map<Id, Node> nodes = model.nodes;
    // Written into a copy of the map because insert_node refuses id 0, and so that each bad node
    // is tried alone.
    nodes[bad.id] = bad;
    EXPECT_FALSE(node_bounding_box(nodes).has_value()) << bad.id;
  }
}

TEST(ModelEdit, ReleasesAndRestraints) {
  EXPECT_FALSE(releases_any(EndReleases{}));
  // Each flag is set by itself on a fresh record, so a flag left out of the check cannot hide
  // behind another one.
  for (bool EndReleases::*flag : {&EndReleases::start_axial, &EndReleases::start_shear, &EndReleases::start_moment,
                                  &EndReleases::end_axial, &EndReleases::end_shear, &EndReleases::end_moment}) {
    EndReleases releases;
    releases.*flag = true;
    EXPECT_TRUE(releases_any(releases));
  }
  EXPECT_EQ(support_restraint_count(Support{}), 0);
  // The helper's arguments are ux, uy and rz, so this support restrains ux and rz and counts 2.
  EXPECT_EQ(support_restraint_count(support(true, false, true)), 2);
  EXPECT_EQ(support_restraint_count(support(true, true, true)), 3);
}

}  // namespace
}  // namespace corvalith::core
