#pragma once
// Values by id without a tree node per entry: the member records of a result
// are built in id order, a million of them in a few large blocks. The entries
// never move once made, so a reference to a value stays valid while others are
// added, as with an ordered map. A map filled in ascending id into one block,
// as every result is, is walked and searched in that block itself; only one
// filled otherwise keeps a list of its entries in id order.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/huge_pages.hpp"

namespace corvalith::analysis {

/// A map from id to value with the ordered-map operations callers use, ascending id.
template <typename Value>
class IdMap {
 public:
  using key_type = core::Id;
  using mapped_type = Value;
  using value_type = std::pair<core::Id, Value>;
  using size_type = std::size_t;

  /// Walks the entries in ascending id.
  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = IdMap::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;

    Iterator() = default;
    /// The const iterator of a mutable one.
    template <bool Other, typename = std::enable_if_t<Const && !Other>>
    Iterator(const Iterator<Other>& other)  // NOLINT(google-explicit-constructor)
        : slot_(other.slot_), entry_(other.entry_) {}

    reference operator*() const { return slot_ != nullptr ? **slot_ : *entry_; }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      step(1);
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      step(1);
      return before;
    }
    Iterator& operator--() {
      step(-1);
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      step(-1);
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.slot_ == b.slot_ && a.entry_ == b.entry_; }

   private:
    friend class IdMap;
    friend class Iterator<true>;
    explicit Iterator(value_type* const* slot) : slot_(slot) {}
    explicit Iterator(value_type* entry) : entry_(entry) {}
    void step(std::ptrdiff_t by) {
      if (slot_ != nullptr) {
        slot_ += by;
      } else {
        entry_ += by;
      }
    }
    value_type* const* slot_ = nullptr;  ///< in the order list, where the map keeps one
    value_type* entry_ = nullptr;        ///< in the single block otherwise
  };

  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  IdMap() = default;

  /// The entries given, a later one of an id replacing an earlier one.
  IdMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
  }

  IdMap(const IdMap& other) { copy_from(other); }
  IdMap(IdMap&& other) noexcept
      : blocks_(std::move(other.blocks_)), order_(std::move(other.order_)), in_sequence_(other.in_sequence_) {
    other.clear();
  }
  IdMap& operator=(const IdMap& other) {
    if (this != &other) {
      clear();
      copy_from(other);
    }
    return *this;
  }
  IdMap& operator=(IdMap&& other) noexcept {
    if (this != &other) {
      blocks_ = std::move(other.blocks_);
      order_ = std::move(other.order_);
      in_sequence_ = other.in_sequence_;
      other.clear();
    }
    return *this;
  }
  ~IdMap() = default;

  [[nodiscard]] size_type size() const noexcept {
    if (!in_sequence_) return order_.size();
    return blocks_.empty() ? 0 : blocks_.front().size();
  }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }
  iterator begin() noexcept { return at_position(0); }
  iterator end() noexcept { return at_position(size()); }
  const_iterator begin() const noexcept { return const_cast<IdMap*>(this)->at_position(0); }
  const_iterator end() const noexcept { return const_cast<IdMap*>(this)->at_position(size()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  /// Room for count more entries in one block.
  void reserve(size_type count) {
    if (count == 0) return;
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < count) {
      if (!blocks_.empty() && blocks_.back().empty()) {
        blocks_.pop_back();
      } else if (!blocks_.empty()) {
        keep_order();
      }
      // A result's member records come in one block of this size: fresh memory, written once.
      core::reserve_huge(blocks_.emplace_back(), count);
    }
    if (!in_sequence_) order_.reserve(order_.size() + count);
  }

  /// Removes every entry.
  void clear() noexcept {
    order_.clear();
    blocks_.clear();
    in_sequence_ = true;
  }

  /// The entry of id, or end().
  iterator find(core::Id id) { return found(id); }

  /// The entry of id, or end().
  const_iterator find(core::Id id) const { return const_cast<IdMap*>(this)->found(id); }

  [[nodiscard]] bool contains(core::Id id) const { return find(id) != end(); }
  [[nodiscard]] size_type count(core::Id id) const { return contains(id) ? 1 : 0; }

  /// The value of id; throws std::out_of_range when absent, as the ordered map does.
  Value& at(core::Id id) {
    const iterator it = found(id);
    if (it == end()) throw std::out_of_range("IdMap::at");
    return it->second;
  }

  /// The value of id; throws std::out_of_range when absent, as the ordered map does.
  const Value& at(core::Id id) const {
    const const_iterator it = find(id);
    if (it == end()) throw std::out_of_range("IdMap::at");
    return it->second;
  }

  /// The value of id, value-initialised when new.
  Value& operator[](core::Id id) { return try_emplace(id).first->second; }

  /// Adds (id, value made from args) unless id is present; the entry and whether it was added.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(core::Id id, Args&&... args) {
    // An entry after the last one, in the room of the single block, keeps the map in sequence: most are made so.
    if (in_sequence_ && !blocks_.empty()) {
      std::vector<value_type>& block = blocks_.front();
      if (block.size() < block.capacity() && (block.empty() || block.back().first < id)) {
        value_type& entry = block.emplace_back(std::piecewise_construct, std::forward_as_tuple(id),
                                               std::forward_as_tuple(std::forward<Args>(args)...));
        return {iterator(&entry), true};
      }
    }
    return try_emplace_elsewhere(id, std::forward<Args>(args)...);
  }

  /// Adds (id, value) unless id is present; the entry and whether it was added.
  template <typename V>
  std::pair<iterator, bool> emplace(core::Id id, V&& value) {
    return try_emplace(id, std::forward<V>(value));
  }

  /// Sets the value of id, adding the entry when new.
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(core::Id id, V&& value) {
    auto [it, added] = try_emplace(id, std::forward<V>(value));
    if (!added) it->second = std::forward<V>(value);
    return {it, added};
  }

  friend bool operator==(const IdMap& a, const IdMap& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

 private:
  // try_emplace of an entry that does not follow the last one in the single block's room.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace_elsewhere(core::Id id, Args&&... args) {
    const size_type n = size();
    size_type position = n;
    if (n > 0 && !(entry_at(n - 1).first < id)) {
      position = lower(id);
      if (entry_at(position).first == id) return {at_position(position), false};
    }
    if (in_sequence_ && !(blocks_.empty() && position == 0)) keep_order();
    value_type* entry =
        &make(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(std::forward<Args>(args)...));
    if (in_sequence_) return {iterator(entry), true};
    const auto slot = order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position), entry);
    return {iterator(order_.data() + (slot - order_.begin())), true};
  }

  value_type& entry_at(size_type position) { return in_sequence_ ? blocks_.front()[position] : *order_[position]; }

  iterator at_position(size_type position) {
    if (!in_sequence_) return iterator(order_.data() + position);
    return iterator(blocks_.empty() ? nullptr : blocks_.front().data() + position);
  }

  // The position of the first entry whose id is not below id.
  size_type lower(core::Id id) const {
    if (in_sequence_) {
      if (blocks_.empty()) return 0;
      const std::vector<value_type>& block = blocks_.front();
      const auto it = std::lower_bound(block.begin(), block.end(), id,
                                       [](const value_type& entry, core::Id key) { return entry.first < key; });
      return static_cast<size_type>(it - block.begin());
    }
    const auto it = std::lower_bound(order_.begin(), order_.end(), id,
                                     [](const value_type* entry, core::Id key) { return entry->first < key; });
    return static_cast<size_type>(it - order_.begin());
  }

  iterator found(core::Id id) {
    const size_type position = lower(id);
    return position < size() && entry_at(position).first == id ? at_position(position) : end();
  }

  // From here on the entries are listed in id order apart from the blocks they lie in.
  void keep_order() {
    if (!in_sequence_) return;
    if (!blocks_.empty()) {
      order_.reserve(blocks_.front().size() + 1);
      for (value_type& entry : blocks_.front()) order_.push_back(&entry);
    }
    in_sequence_ = false;
  }

  // A new entry in the last block, or in a new one when it is full: no entry ever moves.
  template <typename... Args>
  value_type& make(Args&&... args) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const size_type room = blocks_.empty() ? 8 : std::min<size_type>(2 * blocks_.back().capacity(), 4096);
      blocks_.emplace_back().reserve(room);
    }
    return blocks_.back().emplace_back(std::forward<Args>(args)...);
  }

  void copy_from(const IdMap& other) {
    reserve(other.size());
    for (const value_type& entry : other) try_emplace(entry.first, entry.second);
  }

  std::vector<std::vector<value_type>> blocks_;  ///< each filled up to its reserved room only
  std::vector<value_type*> order_;               ///< ascending id; empty while in sequence
  bool in_sequence_ = true;                      ///< every entry lies in the one block, in ascending id
};

}  // namespace corvalith::analysis
