// The nodes of a model by id in one contiguous list, for the checks that look up both
// ends of every member: a search of the node tree misses the cache at almost every step.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "corvalith/core/model.hpp"

namespace corvalith::core::validation {

class NodeLookup {
 public:
  /// The nodes as they are now; the map must outlive the lookup and stay unchanged.
  explicit NodeLookup(const std::map<Id, Node>& nodes);

  /// The node with this id, or null.
  const Node* find(Id id) const;

  /// The place of the node with this id among the ascending ids, or none.
  std::optional<std::size_t> position(Id id) const;

  /// The number of nodes.
  std::size_t size() const { return ids_.size(); }

  /// The id at a place among the ascending ids.
  Id id_at(std::size_t place) const { return ids_[place]; }

 private:
  std::vector<Id> ids_;
  std::vector<const Node*> nodes_;
  bool dense_ = false;  ///< the ids run without a gap from the first
};

}  // namespace corvalith::core::validation
