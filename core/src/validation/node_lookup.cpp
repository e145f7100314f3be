// The node lookup: an offset where the ids run without a gap, a binary search where they do not.

#include "validation/node_lookup.hpp"

#include <algorithm>
#include <cstddef>

namespace corvalith::core::validation {

NodeLookup::NodeLookup(const std::map<Id, Node>& nodes) {
  ids_.reserve(nodes.size());
  nodes_.reserve(nodes.size());
  for (const auto& [id, node] : nodes) {
    ids_.push_back(id);
    nodes_.push_back(&node);
  }
  dense_ = !ids_.empty() && ids_.back() - ids_.front() == ids_.size() - 1;
}

const Node* NodeLookup::find(Id id) const {
  const std::optional<std::size_t> place = position(id);
  return place ? nodes_[*place] : nullptr;
}

std::optional<std::size_t> NodeLookup::position(Id id) const {
  if (ids_.empty() || id < ids_.front() || id > ids_.back()) return std::nullopt;
  if (dense_) return static_cast<std::size_t>(id - ids_.front());
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (*at != id) return std::nullopt;
  return static_cast<std::size_t>(at - ids_.begin());
}

}  // namespace corvalith::core::validation
