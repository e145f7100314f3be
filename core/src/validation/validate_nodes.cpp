// Nodes, supports and the connectivity of the structure, and the support
// displacements that load cases prescribe.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "corvalith/core/number_text.hpp"
#include "number_text_internal.hpp"
#include "validation/checks.hpp"
#include "validation/node_lookup.hpp"

namespace corvalith::core::validation {

namespace {

std::string p(double x) {
  return plain_number(x);
}

// One rigid restraint or one usable spring in any direction is enough. A negative or non-finite
// spring does not count as holding; check_support_values reports it separately.
bool holds_node(const Support& s) {
  const auto holding = [](double k) { return std::isfinite(k) && k > 0.0; };
  return s.ux || s.uy || s.rz || holding(s.springs.kx) || holding(s.springs.ky) || holding(s.springs.krz);
}

// Supports are keyed by their node, so the node id also identifies the support in the finding.
void check_support_values(Id node_id, const Support& support, Diagnostics& out) {
  const EntityRef subject{EntityKind::Support, node_id};
  if (!std::isfinite(support.angle)) {
    report(out, subject, DiagnosticCode::Fem005,
           fmt::format("The support at node {} has a non-finite rotation angle ({}).", node_id, p(support.angle)));
  }
  struct Spring {
    const char* name;
    double value;
    bool restrained;
  };
  // Each spring is paired with the rigid restraint of the same degree of freedom, because the loop
  // below looks for the two being used together.
  const Spring springs[] = {{"kx", support.springs.kx, support.ux},
                            {"ky", support.springs.ky, support.uy},
                            {"krz", support.springs.krz, support.rz}};
  for (const Spring& spring : springs) {
    const char* problem = nullptr;
    DiagnosticCode code = DiagnosticCode::Fem004;
    // Finiteness comes first because NaN fails both comparisons below and would pass unnoticed.
    // The branches exclude each other, so a spring gets one finding at most; a zero spring simply
    // means none and passes.
    if (!std::isfinite(spring.value)) {
      problem = "is not finite";
      code = DiagnosticCode::Fem005;
    } else if (spring.value < 0.0) {
      problem = "is negative";
    } else if (spring.value > 0.0 && spring.restrained) {
      problem = "acts on a rigidly restrained DOF; use either the restraint or the spring";
    }
    if (problem) {
      report(out, subject, code,
             fmt::format("The spring {} = {} of the support at node {} {}.", spring.name, p(spring.value), node_id,
                         problem));
    }
  }
}

// Every connected part of the structure needs a support that holds one of its nodes.
// The nodes are numbered by their place among the ascending ids and their neighbours
// kept in one list: a model of a hundred thousand nodes would otherwise build a tree
// node and a vector for each.
void check_structure(const Model& model, Diagnostics& out) {
  // With no members there is no single entity to blame, so the finding carries no subject. Loose
  // nodes are already reported one by one by the caller.
  if (model.members.empty()) {
    report(out, std::nullopt, DiagnosticCode::Fem007, "The model has no members, so there is no structure to analyse.");
    return;
  }
  const NodeLookup nodes(model.nodes);
  // Both ends of each member whose nodes exist, in ascending member id.
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  edges.reserve(model.members.size());
  for (const auto& [id, m] : model.members) {
    const auto a = nodes.position(m.start_node);
    const auto b = nodes.position(m.end_node);
    // A member with a missing end adds no edge; its bad reference is reported by the member
    // checks.
    if (a && b) edges.emplace_back(*a, *b);
  }
  // Each node's neighbours in the order its members come, as a push onto a list per node gives.
  std::vector<std::size_t> first_neighbour(nodes.size() + 1, 0);
  // Counts are stored one place to the right so that the running sum below turns them into start
  // offsets. Edges (0, 1) and (1, 2) on three nodes give 0, 1, 2, 1.
  for (const auto& [a, b] : edges) {
    ++first_neighbour[a + 1];
    ++first_neighbour[b + 1];
  }
  // The sum turns 0, 1, 2, 1 into 0, 1, 3, 4: the neighbours of node i lie from entry i up to, but
  // not including, entry i + 1. Node 1 therefore owns places 1 and 2.
  for (std::size_t i = 0; i < nodes.size(); ++i) first_neighbour[i + 1] += first_neighbour[i];
  // The last offset is the total, two entries for each edge.
  std::vector<std::size_t> neighbours(first_neighbour.back());
  // These are the next free places for each node, kept apart so the offsets stay intact for the
  // search. The final offset is a total rather than a start and is left out.
  std::vector<std::size_t> filled(first_neighbour.begin(), first_neighbour.end() - 1);
  for (const auto& [a, b] : edges) {
    // Each edge is entered from both ends so the search can cross it either way. The example above
    // fills the list with 1, 0, 2, 1.
    neighbours[filled[a]++] = b;
    neighbours[filled[b]++] = a;
  }
  std::vector<char> visited(nodes.size(), 0);
  std::vector<std::size_t> stack;
  for (std::size_t first = 0; first < nodes.size(); ++first) {
    // Equal offsets mean the node has no edges, so it is no structure of its own here. A node that
    // no member names gets Fem101 from check_nodes_and_supports.
    if (first_neighbour[first] == first_neighbour[first + 1] || visited[first]) continue;
    // Nodes are marked when pushed, not when popped. Otherwise a node reached from two neighbours
    // could be stacked and counted twice.
    visited[first] = 1;
    stack.assign(1, first);
    std::size_t component_size = 0;
    bool held = false;
    // An explicit stack keeps a long chain of members from exhausting the call stack, as a
    // recursive walk could.
    while (!stack.empty()) {
      const std::size_t node = stack.back();
      stack.pop_back();
      ++component_size;
      if (const auto support = model.supports.find(nodes.id_at(node));
          support != model.supports.end() && holds_node(support->second)) {
        // The walk goes on after a support is found: the rest of the part must still be marked as
        // visited, or it would be taken for a separate structure.
        held = true;
      }
      for (std::size_t k = first_neighbour[node]; k < first_neighbour[node + 1]; ++k) {
        const std::size_t next = neighbours[k];
        if (!visited[next]) {
          visited[next] = 1;
          stack.push_back(next);
        }
      }
    }
    if (!held) {
      // Starting nodes are tried in ascending id, so the one named here is the lowest id in its
      // part.
      report(out, EntityRef{EntityKind::Node, nodes.id_at(first)}, DiagnosticCode::Fem007,
             fmt::format("The structure containing node {} ({} nodes) has no restrained degree of "
                         "freedom and can move freely.",
                         nodes.id_at(first), component_size));
    }
  }
}

// Components 0, 1 and 2 stand for ux, uy and rz. Only rigid restraints count, so a spring support
// does not make a prescribed displacement valid.
bool restrained(const Support* support, int component) {
  if (!support) return false;
  return component == 0 ? support->ux : component == 1 ? support->uy : support->rz;
}

// Translations need any member at the node; a rotation needs a frame member
// whose moment is not released at that end.
bool provided_by_structure(const Model& model, Id node, int component) {
  for (const auto& [id, m] : model.members) {
    if (component < 2) {
      // The kind of member and its releases do not matter for a translation.
      if (m.start_node == node || m.end_node == node) return true;
      continue;
    }
    if (m.member_type != MemberKind::Frame2d) continue;
    // Each end is judged by its own moment release. A member released at this node does not rule
    // out another that is rigidly joined to it.
    if ((m.start_node == node && !m.releases.start_moment) || (m.end_node == node && !m.releases.end_moment)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Gives two entries per member in member order, with repeats and with ids that may have no node. A
// caller that needs order or unique ids must see to that itself.
std::vector<Id> member_end_node_ids(const Model& model) {
  std::vector<Id> ids;
  ids.reserve(model.members.size() * 2);
  for (const auto& [id, m] : model.members) {
    ids.push_back(m.start_node);
    ids.push_back(m.end_node);
  }
  return ids;
}

// The set removes the repeats and sorts the ids, but can still hold ids of nodes that do not
// exist.
std::set<Id> connected_node_ids(const Model& model) {
  const std::vector<Id> ends = member_end_node_ids(model);
  return std::set<Id>(ends.begin(), ends.end());
}

void check_nodes_and_supports(const Model& model, Diagnostics& out) {
  for (const auto& [id, node] : model.nodes) {
    if (!std::isfinite(node.x) || !std::isfinite(node.y)) {
      report(out, EntityRef{EntityKind::Node, id}, DiagnosticCode::Fem005,
             fmt::format("Node {} has a non-finite coordinate (x = {}, y = {}).", id, p(node.x), p(node.y)));
    }
  }
  for (const auto& [node_id, support] : model.supports) {
    if (!model.nodes.contains(node_id)) {
      report(out, EntityRef{EntityKind::Support, node_id}, DiagnosticCode::Fem003,
             fmt::format("A support is attached to node {}, which does not exist.", node_id));
    }
  }
  // Values are checked even for a support on a missing node, so both kinds of problem show up in
  // one run.
  for (const auto& [node_id, support] : model.supports) check_support_values(node_id, support, out);
  // Sorted once and searched: a set would make a tree node for every node of the model.
  std::vector<Id> connected = member_end_node_ids(model);
  // The binary search below requires sorted ids; repeated ones do no harm.
  std::sort(connected.begin(), connected.end());
  for (const auto& [id, node] : model.nodes) {
    if (!std::binary_search(connected.begin(), connected.end(), id)) {
      report(out, EntityRef{EntityKind::Node, id}, DiagnosticCode::Fem101,
             fmt::format("Node {} is not connected to any member.", id));
    }
  }
  check_structure(model, out);
}

void check_support_displacements(const Model& model, Diagnostics& out) {
  // The names, the values array and the component numbers share one order: x, y, rotation.
  static constexpr const char* kNames[] = {"Δx", "Δy", "Δθ"};
  for (const auto& [case_id, load_case] : model.load_cases) {
    const EntityRef subject{EntityKind::LoadCase, case_id};
    for (const auto& [node_id, d] : load_case.support_displacements) {
      if (!model.nodes.contains(node_id)) {
        report(
            out, subject, DiagnosticCode::Fem003,
            fmt::format("Load case {} prescribes a displacement of node {}, which does not exist.", case_id, node_id));
        // Without the node, the restraint checks below would only repeat the same problem three
        // times.
        continue;
      }
      const double values[] = {d.ux, d.uy, d.rz};
      // One finding covers all three values, and the rest is skipped because a non-finite value
      // cannot be judged by component.
      if (!std::isfinite(d.ux) || !std::isfinite(d.uy) || !std::isfinite(d.rz)) {
        report(out, subject, DiagnosticCode::Fem005,
               fmt::format("Load case {} prescribes a non-finite displacement of node {} ({}).", case_id, node_id,
                           number_list(values)));
        continue;
      }
      // Stays null when the node has no support; restrained() then answers false for each
      // component.
      const Support* support = nullptr;
      if (const auto it = model.supports.find(node_id); it != model.supports.end()) {
        support = &it->second;
      }
      for (int component = 0; component < 3; ++component) {
        const double value = values[component];
        // A zero prescribes no movement, so it needs neither a restraint nor a member.
        if (value == 0.0) continue;
        const char* reason = nullptr;
        // The restraint is tested first because it is cheap; provided_by_structure walks the
        // members and runs only for a restrained component with a nonzero value.
        if (!restrained(support, component)) {
          reason = "that degree of freedom is not rigidly restrained there";
        } else if (!provided_by_structure(model, node_id, component)) {
          reason = "no connected member provides that degree of freedom there";
        }
        if (reason) {
          report(out, subject, DiagnosticCode::Fem010,
                 fmt::format("Load case {} prescribes {} = {} at node {}, but {}.", case_id, kNames[component],
                             p(value), node_id, reason));
        }
      }
    }
  }
}

}  // namespace corvalith::core::validation
