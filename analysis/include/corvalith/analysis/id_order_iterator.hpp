// The iterator of the maps that hold results by id: a position in the map, whose entry is made anew
// at each reading, so that a map can keep its values in any form it likes.
#pragma once

#include <cstddef>
#include <iterator>

#include "corvalith/core/entity_ref.hpp"

namespace corvalith::analysis {

/// Walks the entries of `Map` in ascending id. `Map` has `value_type` (id, value), `entry(position)`
/// and `id_at(position)`, readable by this iterator, and is the only maker of one.
template <typename Map>
class IdOrderIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using iterator_concept = std::bidirectional_iterator_tag;
  using value_type = typename Map::value_type;
  using difference_type = std::ptrdiff_t;
  using reference = value_type;
  using pointer = void;

  IdOrderIterator() = default;
  value_type operator*() const { return map_->entry(position_); }
  IdOrderIterator& operator++() {
    ++position_;
    return *this;
  }
  IdOrderIterator operator++(int) {
    IdOrderIterator before = *this;
    ++position_;
    return before;
  }
  IdOrderIterator& operator--() {
    --position_;
    return *this;
  }
  IdOrderIterator operator--(int) {
    IdOrderIterator before = *this;
    --position_;
    return before;
  }
  /// The id of the entry, without making its value.
  [[nodiscard]] core::Id id() const { return map_->id_at(position_); }
  friend bool operator==(const IdOrderIterator& a, const IdOrderIterator& b) {
    return a.map_ == b.map_ && a.position_ == b.position_;
  }

 private:
  friend Map;
  IdOrderIterator(const Map* map, std::size_t position) : map_(map), position_(position) {}
  const Map* map_ = nullptr;
  std::size_t position_ = 0;
};

}  // namespace corvalith::analysis
