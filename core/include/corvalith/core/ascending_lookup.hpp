// Lookups in a model's ordered maps for ids that mostly ascend: the walks over element
// records, unknowns and loads ask for members and nodes in id order, and a step on from the
// last place costs less than a descent of the tree.
#pragma once

#include <cstddef>
#include <map>

namespace corvalith::core {

/// Finds the values of a map by key, walking a few steps on from the last place while the keys
/// asked for ascend and searching for any other, from where the walk then goes on; the map must
/// outlive it and stay unchanged.
template <typename Key, typename Value>
class AscendingLookup {
 public:
  explicit AscendingLookup(const std::map<Key, Value>& map) : map_(map), next_(map.begin()) {}

  /// The value of key, or null.
  const Value* find(const Key& key) {
    // A key far ahead, or behind, costs one search instead of a walk over all between.
    constexpr std::size_t kSteps = 8;
    for (std::size_t step = 0; step < kSteps && next_ != map_.end() && next_->first < key; ++step) ++next_;
    if (next_ == map_.end() || !(next_->first == key)) next_ = map_.lower_bound(key);
    return next_ != map_.end() && next_->first == key ? &next_->second : nullptr;
  }

 private:
  const std::map<Key, Value>& map_;
  typename std::map<Key, Value>::const_iterator next_;
};

}  // namespace corvalith::core
