// The node lookup finds every node of a model and no id that it does not hold.

#include "validation/node_lookup.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace corvalith::core::validation {
namespace {

std::map<Id, Node> nodes_with_ids(const std::vector<Id>& ids) {
  std::map<Id, Node> nodes;
  for (const Id id : ids) nodes[id] = Node{id, static_cast<double>(id), 0.0, std::nullopt, {}};
  return nodes;
}

struct LookupCase {
  const char* name;
  std::vector<Id> ids;
  std::vector<Id> absent;
};

TEST(NodeLookup, FindsEveryNodeAndNothingElse) {
  const std::vector<LookupCase> cases{
      {"no nodes", {}, {0, 1, 7}},
      {"one node", {4}, {0, 3, 5}},
      {"ids without a gap", {1, 2, 3, 4, 5}, {0, 6, 100}},
      {"ids without a gap from 3", {3, 4, 5}, {0, 1, 2, 6}},
      // As many ids as a run from the first would have, but with a gap: not dense.
      {"gaps", {2, 5, 9}, {0, 1, 3, 4, 6, 8, 10}},
      {"a gap at the end", {1, 2, 4}, {0, 3, 5}},
  };
  for (const LookupCase& c : cases) {
    const std::map<Id, Node> nodes = nodes_with_ids(c.ids);
    const NodeLookup lookup(nodes);
    ASSERT_EQ(lookup.size(), c.ids.size()) << c.name;
    for (std::size_t place = 0; place < c.ids.size(); ++place) {
      const Id id = c.ids[place];
      const Node* node = lookup.find(id);
      ASSERT_NE(node, nullptr) << c.name << ": node " << id;
      EXPECT_EQ(node, &nodes.at(id)) << c.name << ": node " << id;
      EXPECT_EQ(lookup.position(id), place) << c.name << ": node " << id;
      EXPECT_EQ(lookup.id_at(place), id) << c.name << ": place " << place;
    }
    for (const Id id : c.absent) {
      EXPECT_EQ(lookup.find(id), nullptr) << c.name << ": id " << id;
      EXPECT_EQ(lookup.position(id), std::nullopt) << c.name << ": id " << id;
    }
  }
}

}  // namespace
}  // namespace corvalith::core::validation
