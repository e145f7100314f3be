#pragma once
// Lookups in a model's ordered maps for ids that mostly ascend: the walks over element
// records and unknowns ask for members and nodes in id order, and a step on from the last
// place costs less than a descent of the tree.

#include <map>

namespace corvalith::analysis {

/// Finds the values of a map by key, walking on from the last place while the keys asked for
/// ascend and searching for any other; the map must outlive it and stay unchanged.
template <typename Key, typename Value>
class AscendingLookup {
 public:
  explicit AscendingLookup(const std::map<Key, Value>& map) : map_(map), next_(map.begin()) {}

  /// The value of key, or null.
  const Value* find(const Key& key) {
    while (next_ != map_.end() && next_->first < key) ++next_;
    if (next_ != map_.end() && next_->first == key) return &next_->second;
    const auto found = map_.find(key);
    return found == map_.end() ? nullptr : &found->second;
  }

 private:
  const std::map<Key, Value>& map_;
  typename std::map<Key, Value>::const_iterator next_;
};

}  // namespace corvalith::analysis
